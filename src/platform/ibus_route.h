#pragma once
// IBus: its Japanese engines keep their input mode as a property that the
// engine itself switches. The switch asks IBus's daemon, on IBus's own bus,
// which engine is in use, looks that engine's object up on the same bus and
// activates its hiragana property, as the engine's own menu does.
//
// Under IBus's default setting one engine serves every program, so the mode
// is the desktop's, as after the user's own toggle key. With an engine per
// program, the switch acts only when the engine has a single object, that is
// when Quendle is the only program using it; with several it cannot tell
// which is Quendle's and leaves them alone.
//
// Connecting to IBus's bus is a handshake with the input method's own daemon,
// so it runs on a worker thread; every call is asynchronous.
#include <platform/input_method_route.h>

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QString>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace qnd {

// An engine that keeps its input mode as properties, and where its objects
// live on IBus's bus.
struct IBusJapaneseEngine {
    const char* engineName;
    const char* busName;
    const char* objectFolder; // the engine objects are its numbered children
};
inline constexpr IBusJapaneseEngine kIBusJapaneseEngines[] = {
    {"mozc-jp", "com.google.IBus.Mozc", "/org/freedesktop/IBus/Engine"},
    {"anthy", "org.freedesktop.IBus.Anthy", "/com/redhat/IBus/engines/Anthy/Engine"},
};

// The daemon and the engine calls.
struct IBusNames {
    const char* service;
    const char* path;
    const char* interface;
    const char* engineProperty;
    const char* engineChangedSignal;
    const char* engineInterface;
    const char* propertyActivateMethod;
    const char* hiraganaProperty;
    unsigned checkedState;
};
inline constexpr IBusNames kIBus{
    "org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus",
    "GlobalEngine",         "GlobalEngineChanged",   "org.freedesktop.IBus.Engine",
    "PropertyActivate",     "InputMode.Hiragana",    1};

const IBusJapaneseEngine* FindIBusJapaneseEngine(const QString& engineName);

class IBusRoute : public InputMethodRoute {
    Q_OBJECT
public:
    // Gives the address of IBus's bus, or the empty text without one; it is
    // called on the worker thread.
    using AddressFinder = std::function<QString()>;

    // IBus's bus found as Qt's IBus plugin finds it, at the first exchange.
    explicit IBusRoute(QObject* parent = nullptr);
    explicit IBusRoute(AddressFinder findAddress, QObject* parent = nullptr);
    // On the given bus.
    explicit IBusRoute(const QDBusConnection& bus, QObject* parent = nullptr);
    ~IBusRoute() override;

    void switchOn() override;
    void drop() override;
    bool busy() const override { return connecting_.isRunning() || pending_ != nullptr; }

private slots:
    void engineChanged(const QString& engineName);

private:
    void connectToIBus();
    void connected();
    void useBus(const QDBusConnection& bus);
    void askEngine();
    void engineAnswered(QDBusPendingCallWatcher* answered);
    void objectsAnswered(QDBusPendingCallWatcher* answered);
    void switchAnswered(QDBusPendingCallWatcher* answered);
    void sendCall(QDBusMessage call, void (IBusRoute::*answered)(QDBusPendingCallWatcher*));
    void forget(QDBusPendingCallWatcher* answered);

    AddressFinder findAddress_;
    QFutureWatcher<QDBusConnection> connecting_;
    std::optional<QDBusConnection> bus_;
    bool ownConnection_ = false;
    bool wanted_ = false;
    // The engine was not there yet: IBus makes it for the first context that
    // takes the focus, and says so with the engine-changed signal.
    bool waitingForEngine_ = false;
    const IBusJapaneseEngine* engine_ = nullptr;
    QDBusPendingCallWatcher* pending_ = nullptr;
};

} // namespace qnd
