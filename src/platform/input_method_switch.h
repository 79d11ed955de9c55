#pragma once
// Switches the desktop input method on for the text box that has just gained
// the keyboard focus.
//
// Only fcitx5 can be switched from outside the application: its controller
// on the session bus turns on the input context that has the focus, and its
// Japanese engines start in hiragana. The request is sent a moment after
// the focus-in, once Qt's input-method plugin has told fcitx5 which context
// has the focus, and it is sent without waiting: the user-interface thread
// never waits on the bus. IBus answers no outside program, and with no input
// method or no session bus there is nobody to ask; in every such case the
// request goes unanswered or fails, and nothing is shown or logged.
#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QDBusPendingCallWatcher;

namespace qnd {

// Where the request goes.
struct InputMethodController {
    const char* service;
    const char* path;
    const char* interface;
    const char* switchOnMethod;
};
inline constexpr InputMethodController kFcitx5Controller{"org.fcitx.Fcitx5", "/controller",
                                                         "org.fcitx.Fcitx.Controller1", "Activate"};

class InputMethodSwitch : public QObject {
    Q_OBJECT
public:
    // How long after the focus-in the request is sent. Qt's plugin tells
    // fcitx5 about the focus over a connection of its own, within a few
    // milliseconds of the focus change; a request sent at once could reach
    // the input context that had the focus before, maybe another program's.
    static constexpr std::chrono::milliseconds kDelay{50};
    // The same for the first request, at start-up: the plugin makes the
    // window's input context only some 100 ms after it has found fcitx5.
    static constexpr std::chrono::milliseconds kFirstDelay{400};
    // How long an unanswered request is kept before it is given up.
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};

    // On the session bus, connected at the first request.
    explicit InputMethodSwitch(QObject* parent = nullptr);
    // On the given bus.
    explicit InputMethodSwitch(const QDBusConnection& bus, QObject* parent = nullptr);

    // Sends the request kDelay from now (kFirstDelay the first time); another
    // call before then starts the wait again, so a burst of focus changes
    // sends one request.
    void switchOnSoon();
    // Drops a request not yet sent: the focus has left, and the input method
    // of whatever takes it next is left alone.
    void cancel();
    // A request is waiting to be sent or has not been answered yet.
    bool busy() const { return timer_.isActive() || pending_ != nullptr; }

private:
    void send();
    QDBusConnection& bus();

    std::optional<QDBusConnection> bus_;
    QTimer timer_;
    bool triedBefore_ = false;
    QDBusPendingCallWatcher* pending_ = nullptr;
};

} // namespace qnd
