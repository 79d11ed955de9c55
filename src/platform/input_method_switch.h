#pragma once
// Switches the desktop input method on, in hiragana, for the text box that
// has just gained the keyboard focus.
//
// fcitx5 and IBus can both be switched from outside the application, each
// its own way (fcitx5_route.h, ibus_route.h); which one Qt talks to follows
// QT_IM_MODULE, as Qt's own choice of plugin does. The request is sent a
// moment after the focus-in, once Qt's input-method plugin has told the input
// method which context has the focus, and it is sent without waiting: the
// user-interface thread never waits on a bus. With no input method or no bus
// there is nobody to ask; the request goes unanswered or fails, and nothing
// is shown or logged.
#include <platform/input_method_route.h>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace qnd {

enum class InputMethodKind { Fcitx5, IBus };

// The input method Qt's plugin talks to, from the QT_IM_MODULE value: IBus
// for "ibus", fcitx5 for anything else (fcitx5 is Debian's default, and a
// Wayland compositor may hand Qt's text input to it with no variable set).
InputMethodKind InputMethodKindFor(const QString& qtImModule);

class InputMethodSwitch : public QObject {
    Q_OBJECT
public:
    // How long after the focus-in the request is sent. Qt's plugin tells the
    // input method about the focus over a connection of its own, within a
    // few milliseconds of the focus change; a request sent at once could
    // reach the input context that had the focus before, maybe another
    // program's.
    static constexpr std::chrono::milliseconds kDelay{50};

    // The input method of this process's QT_IM_MODULE, on its usual bus,
    // connected at the first request.
    explicit InputMethodSwitch(QObject* parent = nullptr);
    // The given input method on the given bus.
    explicit InputMethodSwitch(const QDBusConnection& bus,
                               InputMethodKind kind = InputMethodKind::Fcitx5,
                               QObject* parent = nullptr);
    // The given route.
    explicit InputMethodSwitch(std::unique_ptr<InputMethodRoute> route, QObject* parent = nullptr);
    ~InputMethodSwitch() override;

    // Sends the request kDelay from now; another call before then starts the
    // wait again, so a burst of focus changes sends one request.
    void switchOnSoon();
    // drops a request not yet sent or not yet done: the focus has left, and
    // the input method of whatever takes it next is left alone.
    void cancel();
    // A request is waiting to be sent or its exchange is under way.
    bool busy() const { return timer_.isActive() || route_->busy(); }

signals:
    // The request's exchange is over (see InputMethodRoute::ended): keys
    // typed from now on reach the input method as the switch left it.
    void settled();

private:
    std::unique_ptr<InputMethodRoute> route_;
    QTimer timer_;
};

} // namespace qnd
