#include <platform/input_method_switch.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

namespace qnd {

InputMethodSwitch::InputMethodSwitch(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &InputMethodSwitch::send);
}

InputMethodSwitch::InputMethodSwitch(const QDBusConnection& bus, QObject* parent)
    : InputMethodSwitch(parent)
{
    bus_.emplace(bus);
}

void InputMethodSwitch::switchOnSoon()
{
    timer_.start(triedBefore_ ? kDelay : kFirstDelay);
}

void InputMethodSwitch::cancel()
{
    timer_.stop();
}

// Connecting is a short exchange with the local bus daemon, not with the
// input method, and Qt's own plugins have mostly connected already.
QDBusConnection& InputMethodSwitch::bus()
{
    if (!bus_)
        bus_.emplace(QDBusConnection::sessionBus());
    return *bus_;
}

// One request at a time: a controller that does not answer is not sent
// another until the first is given up.
void InputMethodSwitch::send()
{
    triedBefore_ = true;
    if (pending_ != nullptr || !bus().isConnected())
        return;
    const InputMethodController& c = kFcitx5Controller;
    QDBusMessage call =
        QDBusMessage::createMethodCall(c.service, c.path, c.interface, c.switchOnMethod);
    // The bus could start fcitx5 for the call; the user who runs another
    // input method, or none, does not want it started.
    call.setAutoStartService(false);
    pending_ = new QDBusPendingCallWatcher(
        bus().asyncCall(call, static_cast<int>(kReplyTimeout.count())), this);
    // The answer, or the error of an absent controller, needs nothing more.
    connect(pending_, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                pending_ = nullptr;
            });
}

} // namespace qnd
