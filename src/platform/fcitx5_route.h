#pragma once
// fcitx5's controller on the session bus turns on the input context that has
// the focus, and its Japanese engines start in hiragana.
//
// At start-up Qt's fcitx5 plugin makes the window's input context only some
// 100 ms after the window has the focus; until then fcitx5 has no focused
// context and a switch would be lost. So each exchange first asks the
// controller's state: "no context focused" (0) is asked again a moment
// later, any other state is followed by the switch itself.
#include <platform/input_method_route.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>

class QDBusPendingCallWatcher;

namespace qnd {

// Where the calls go.
struct InputMethodController {
    const char* service;
    const char* path;
    const char* interface;
    const char* stateMethod;
    const char* switchOnMethod;
};
inline constexpr InputMethodController kFcitx5Controller{
    "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "State", "Activate"};

class Fcitx5Route : public InputMethodRoute {
    Q_OBJECT
public:
    // The state the controller answers while no input context has the focus.
    static constexpr int kNoFocusedContext = 0;
    // The pause before the state is asked again, and how long it is asked
    // before the exchange is given up: a program that uses no fcitx5 context
    // while fcitx5 runs never gets one.
    static constexpr std::chrono::milliseconds kRetryPause{10};
    static constexpr std::chrono::milliseconds kGiveUpAfter{3000};

    // On the session bus, connected at the first exchange.
    explicit Fcitx5Route(QObject* parent = nullptr);
    // On the given bus.
    explicit Fcitx5Route(const QDBusConnection& bus, QObject* parent = nullptr);

    void switchOn() override;
    void drop() override;
    bool busy() const override { return retry_.isActive() || pending_ != nullptr; }

private:
    void askState();
    void stateAnswered(QDBusPendingCallWatcher* answered);
    void switchAnswered(QDBusPendingCallWatcher* answered);
    void sendCall(const char* method, void (Fcitx5Route::*answered)(QDBusPendingCallWatcher*));
    void forget(QDBusPendingCallWatcher* answered);
    QDBusConnection& bus();

    std::optional<QDBusConnection> bus_;
    QTimer retry_;
    QElapsedTimer asking_;
    bool wanted_ = false;
    QDBusPendingCallWatcher* pending_ = nullptr;
};

} // namespace qnd
