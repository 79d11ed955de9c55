#include <platform/fcitx5_route.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qnd {

Fcitx5Route::Fcitx5Route(QObject* parent) : InputMethodRoute(parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Fcitx5Route::AskState);
}

Fcitx5Route::Fcitx5Route(const QDBusConnection& bus, QObject* parent) : Fcitx5Route(parent)
{
    bus_.emplace(bus);
}

// Connecting is a short exchange with the local bus daemon, not with the
// input method, and Qt's own plugins have mostly connected already.
QDBusConnection& Fcitx5Route::Bus()
{
    if (!bus_)
        bus_.emplace(QDBusConnection::sessionBus());
    return *bus_;
}

void Fcitx5Route::SwitchOn()
{
    wanted_ = true;
    asking_.start();
    retry_.stop();
    AskState();
}

void Fcitx5Route::Drop()
{
    wanted_ = false;
    retry_.stop();
}

// One call at a time: a controller that does not answer is not sent another
// until the first is given up; the answer serves the newest exchange.
void Fcitx5Route::AskState()
{
    if (pending_ == nullptr && Bus().isConnected())
        Call(kFcitx5Controller.stateMethod, &Fcitx5Route::StateAnswered);
}

void Fcitx5Route::StateAnswered(QDBusPendingCallWatcher* answered)
{
    const QDBusPendingReply<int> state = *answered;
    Finished(answered);
    // An error (no fcitx5, or no answer in time) ends the exchange.
    if (!wanted_ || state.isError())
        return;
    if (state.value() != kNoFocusedContext) {
        Call(kFcitx5Controller.switchOnMethod, &Fcitx5Route::Finished);
        wanted_ = false;
    } else if (std::chrono::milliseconds(asking_.elapsed()) < kGiveUpAfter) {
        retry_.start(kRetryPause);
    }
}

void Fcitx5Route::Call(const char* method, void (Fcitx5Route::*answered)(QDBusPendingCallWatcher*))
{
    const InputMethodController& c = kFcitx5Controller;
    QDBusMessage call = QDBusMessage::createMethodCall(c.service, c.path, c.interface, method);
    // The bus could start fcitx5 for the call; the user who runs another
    // input method, or none, does not want it started.
    call.setAutoStartService(false);
    pending_ = new QDBusPendingCallWatcher(
        Bus().asyncCall(call, static_cast<int>(kReplyTimeout.count())), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this, answered);
}

void Fcitx5Route::Finished(QDBusPendingCallWatcher* answered)
{
    answered->deleteLater();
    if (pending_ == answered)
        pending_ = nullptr;
}

} // namespace qnd
