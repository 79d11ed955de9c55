#include <platform/fcitx5_route.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qnd {

Fcitx5Route::Fcitx5Route(QObject* parent) : InputMethodRoute(parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Fcitx5Route::askState);
}

Fcitx5Route::Fcitx5Route(const QDBusConnection& bus, QObject* parent) : Fcitx5Route(parent)
{
    bus_.emplace(bus);
}

// Connecting is a short exchange with the local bus daemon, not with the
// input method, and Qt's own plugins have mostly connected already.
QDBusConnection& Fcitx5Route::bus()
{
    if (!bus_)
        bus_.emplace(QDBusConnection::sessionBus());
    return *bus_;
}

void Fcitx5Route::switchOn()
{
    wanted_ = true;
    asking_.start();
    retry_.stop();
    askState();
}

void Fcitx5Route::drop()
{
    wanted_ = false;
    retry_.stop();
}

// One call at a time: a controller that does not answer is not sent another
// until the first is given up; the answer serves the newest exchange.
void Fcitx5Route::askState()
{
    if (pending_ != nullptr)
        return;
    if (bus().isConnected())
        sendCall(kFcitx5Controller.stateMethod, &Fcitx5Route::stateAnswered);
    else
        emit ended();
}

void Fcitx5Route::stateAnswered(QDBusPendingCallWatcher* answered)
{
    const QDBusPendingReply<int> state = *answered;
    forget(answered);
    // An error (no fcitx5, or no answer in time) ends the exchange.
    if (!wanted_ || state.isError()) {
        emit ended();
    } else if (state.value() != kNoFocusedContext) {
        sendCall(kFcitx5Controller.switchOnMethod, &Fcitx5Route::switchAnswered);
        wanted_ = false;
    } else if (std::chrono::milliseconds(asking_.elapsed()) < kGiveUpAfter) {
        retry_.start(kRetryPause);
    } else {
        emit ended();
    }
}

void Fcitx5Route::switchAnswered(QDBusPendingCallWatcher* answered)
{
    forget(answered);
    emit ended();
}

void Fcitx5Route::sendCall(const char* method,
                           void (Fcitx5Route::*answered)(QDBusPendingCallWatcher*))
{
    const InputMethodController& c = kFcitx5Controller;
    QDBusMessage call = QDBusMessage::createMethodCall(c.service, c.path, c.interface, method);
    // The bus could start fcitx5 for the call; the user who runs another
    // input method, or none, does not want it started.
    call.setAutoStartService(false);
    pending_ = new QDBusPendingCallWatcher(
        bus().asyncCall(call, static_cast<int>(kReplyTimeout.count())), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this, answered);
}

void Fcitx5Route::forget(QDBusPendingCallWatcher* answered)
{
    answered->deleteLater();
    if (pending_ == answered)
        pending_ = nullptr;
}

} // namespace qnd
