// The input-method switch and the keyword box that asks it, against
// stand-ins for fcitx5's controller and for IBus's daemon and engines on a
// private bus that the test starts: which calls reach them and in what
// order, nothing when the mode is off, nothing and no message when there is
// no input method or no bus, and an input method that never answers does not
// hold up the user-interface thread. Also where IBus's bus address is found.
#include <main_window/keyword_box.h>
#include <platform/fcitx5_route.h>
#include <platform/ibus_address.h>
#include <platform/ibus_route.h>
#include <platform/input_method_switch.h>

#include <support/test_support.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qnd {
namespace {

using Calls = std::vector<std::string>;

// A bus daemon of the test's own, with one activation file: a call that
// asked the bus to start the controller would run `touch` on StartedMark().
class PrivateBus {
public:
    PrivateBus()
    {
        std::filesystem::create_directory(dir_.Path() / "services");
        test::WriteFileBytes(dir_.File("services/org.fcitx.Fcitx5.service"),
                             "[D-BUS Service]\nName=org.fcitx.Fcitx5\nExec=/usr/bin/touch " +
                                 StartedMark() + "\n");
        test::WriteFileBytes(dir_.File("bus.conf"), Config());
        daemon_.start("dbus-daemon",
                      {"--nofork", "--print-address=1",
                       "--config-file=" + QString::fromStdString(dir_.File("bus.conf"))});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }

    const QString& Address() const { return address_; }
    std::string StartedMark() const { return dir_.File("started"); }

    // A connection of its own each time, as each program has.
    QDBusConnection Connect()
    {
        names_.push_back(QStringLiteral("test-%1").arg(names_.size()));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    std::string Config() const
    {
        const std::string dir = dir_.Path().string();
        return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" +
               dir +
               "</listen>\n"
               "  <servicedir>" +
               dir +
               "/services</servicedir>\n"
               "  <auth>EXTERNAL</auth>\n"
               // As a session bus allows: everything, receiving included.
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }

    test::TempDir dir_{"qnd_bus_"};
    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
};

// The controller's methods, recording each call. It lives in a thread of its
// own, as fcitx5 is a program of its own: a caller that waited for an answer
// would stop only its own thread. Silent, it answers nothing and checks
// instead that the caller's thread still handles events while the call is
// open.
class StandInController : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fcitx.Fcitx.Controller1")
public:
    Calls Received() const
    {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    void SetSilent(bool silent) { silent_ = silent; }
    // State answers that no input context has the focus this many times, as
    // fcitx5 does before Qt's plugin has made the window's context.
    void SetUnfocusedStates(int count) { unfocusedStates_ = count; }
    // Whether a call was left open and, while it was, the caller's thread
    // ran an event the controller sent it.
    bool CallerRanWhileCallOpen() const { return callerRan_; }
    bool SilentCallSeen() const { return silentCallSeen_; }

public slots:
    void Activate(const QDBusMessage& message) { Answer("Activate", message); }
    void Deactivate(const QDBusMessage& message) { Answer("Deactivate", message); }
    int State(const QDBusMessage& message)
    {
        Answer("State", message);
        return unfocusedStates_-- > 0 ? Fcitx5Route::kNoFocusedContext : 2;
    }
    QString CurrentInputMethod(const QDBusMessage& message)
    {
        return Answer("CurrentInputMethod", message), QStringLiteral("anthy");
    }

private:
    void Answer(const char* method, const QDBusMessage& message)
    {
        {
            QMutexLocker lock(&mutex_);
            calls_.push_back(method);
        }
        if (!silent_)
            return;
        message.setDelayedReply(true);
        QSemaphore ran;
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran.release(); }, Qt::QueuedConnection);
        // Far longer than the event takes on a loaded machine, far shorter
        // than the 25 s a blocking call waits by default.
        callerRan_ = ran.tryAcquire(1, 10000);
        silentCallSeen_ = true;
    }

    mutable QMutex mutex_;
    Calls calls_;
    std::atomic<bool> silent_ = false;
    std::atomic<int> unfocusedStates_ = 0;
    std::atomic<bool> callerRan_ = false;
    std::atomic<bool> silentCallSeen_ = false;
};

// Collects what Qt would print, so a test can say nothing was printed.
class CapturedMessages {
public:
    CapturedMessages() { previous_ = qInstallMessageHandler(&CapturedMessages::Handle); }
    ~CapturedMessages() { qInstallMessageHandler(previous_); }
    static std::vector<std::string> Taken()
    {
        QMutexLocker lock(&Mutex());
        return std::move(Messages());
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&Mutex());
        Messages().push_back(text.toStdString());
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }

    QtMessageHandler previous_ = nullptr;
};

constexpr int kWaitMs = 10000;

// A shown window with the keyword box asking the given switch, and a second
// box to move the focus to.
class FocusWindow {
public:
    void Show(InputMethodSwitch* imeSwitch)
    {
        keyword_ = new KeywordBox(&window_);
        other_ = new QLineEdit(&window_);
        other_->move(0, 30);
        keyword_->setInputMethodSwitch(imeSwitch);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        other_->setFocus();
    }
    void FocusKeyword()
    {
        keyword_->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(keyword_->hasFocus());
    }
    void FocusOther() { other_->setFocus(); }
    KeywordBox& Keyword() { return *keyword_; }

private:
    QWidget window_;
    KeywordBox* keyword_ = nullptr;
    QLineEdit* other_ = nullptr;
};

class InputMethodBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus_.Address().isEmpty()) << "dbus-daemon did not start"; }

    void TearDown() override
    {
        if (thread_.isRunning()) {
            controllerBus_->unregisterService(kFcitx5Controller.service);
            controllerBus_->unregisterObject(kFcitx5Controller.path);
            thread_.quit();
            thread_.wait();
        }
    }

    // Puts the stand-in controller on the bus under fcitx5's name.
    void StartController()
    {
        controllerBus_.emplace(bus_.Connect());
        controller_.moveToThread(&thread_);
        thread_.start();
        ASSERT_TRUE(controllerBus_->registerObject(kFcitx5Controller.path, &controller_,
                                                   QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(controllerBus_->registerService(kFcitx5Controller.service));
    }

    // The calls once this many have arrived. Calls sent over one connection
    // arrive in the order sent, so a call sent earlier than expected shows.
    Calls WaitForCalls(std::size_t count)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return controller_.Received().size() >= count; }, kWaitMs));
        return controller_.Received();
    }

    PrivateBus bus_;
    StandInController controller_;
    QThread thread_;
    std::optional<QDBusConnection> controllerBus_;
};

class KeywordBoxOnBus : public InputMethodBus {
protected:
    void SetUp() override
    {
        InputMethodBus::SetUp();
        StartController();
        switch_ = std::make_unique<InputMethodSwitch>(bus_.Connect());
        window_.Show(switch_.get());
    }

    std::unique_ptr<InputMethodSwitch> switch_;
    FocusWindow window_;
};

const Calls kOneSwitch{"State", "Activate"};

TEST_F(KeywordBoxOnBus, EachFocusInSwitchesOnOnceAndFocusOutSendsNothing)
{
    window_.FocusKeyword();
    EXPECT_EQ(WaitForCalls(2), kOneSwitch);

    window_.FocusOther();
    window_.FocusKeyword();
    EXPECT_EQ(WaitForCalls(4), (Calls{"State", "Activate", "State", "Activate"}));
    // Until the switch's answer is back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));

    // Gone again before the switch was sent: it is dropped, since it would
    // reach whatever has the focus now. The next focus-in sends its own.
    window_.FocusOther();
    window_.FocusKeyword();
    window_.FocusOther();
    ASSERT_FALSE(switch_->busy());
    window_.FocusKeyword();
    EXPECT_EQ(WaitForCalls(6),
              (Calls{"State", "Activate", "State", "Activate", "State", "Activate"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));
    EXPECT_EQ(controller_.Received().size(), 6u);
}

TEST_F(KeywordBoxOnBus, WithTheModeOffFocusSendsNothingUntilTheModeIsOnAgain)
{
    window_.Keyword().setImeMode(ImeMode::AsUserLeft);
    for (int round = 0; round < 3; ++round) {
        window_.FocusOther();
        window_.FocusKeyword();
        // Nothing waits to be sent while the box keeps the focus.
        EXPECT_FALSE(switch_->busy());
    }
    window_.FocusOther();

    // Taken up at the next focus. Had the rounds above sent anything, it
    // would have arrived first.
    window_.Keyword().setImeMode(ImeMode::Hiragana);
    window_.FocusKeyword();
    EXPECT_EQ(WaitForCalls(2), kOneSwitch);
}

// At start-up fcitx5 has no focused context until Qt's plugin has made the
// window's: a switch sent then would be lost, one sent at a fixed later time
// loses the keys typed before it.
TEST_F(KeywordBoxOnBus, TheSwitchGoesOutAsSoonAsFcitx5HasAFocusedContext)
{
    controller_.SetUnfocusedStates(3);
    QSignalSpy settled(switch_.get(), &InputMethodSwitch::settled);
    window_.FocusKeyword();
    EXPECT_EQ(WaitForCalls(5), (Calls{"State", "State", "State", "State", "Activate"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));
    // Once, at the switch's answer, not at the unfocused states before it:
    // the keys held for it go on then.
    EXPECT_EQ(settled.count(), 1);

    // The focus leaves while fcitx5 still has none: the asking stops and no
    // switch follows once it has one.
    window_.FocusOther();
    controller_.SetUnfocusedStates(1000);
    window_.FocusKeyword();
    WaitForCalls(7);
    window_.FocusOther();
    controller_.SetUnfocusedStates(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));
    const Calls calls = controller_.Received();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Activate"), 1);
}

// The engine objects of a stand-in IBus engine, recording the properties
// activated on each.
class StandInEngine : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.IBus.Engine")
public:
    StandInEngine(std::string path, Calls& activated, QMutex& mutex)
        : path_(std::move(path))
        , activated_(activated)
        , mutex_(mutex)
    {
    }

public slots:
    void PropertyActivate(const QString& name, uint state)
    {
        QMutexLocker lock(&mutex_);
        activated_.push_back(path_ + " " + name.toStdString() + " " + std::to_string(state));
    }

private:
    std::string path_;
    Calls& activated_;
    QMutex& mutex_;
};

// IBus's daemon: the engine in use, as the engine description IBus sends.
class StandInIBusDaemon : public QDBusVirtualObject {
public:
    void SetEngine(const QString& name)
    {
        QMutexLocker lock(&mutex_);
        engine_ = name;
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        QString engine;
        {
            QMutexLocker lock(&mutex_);
            engine = engine_;
        }
        if (engine.isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::Failed, "No global engine."));
            return true;
        }
        QDBusArgument desc;
        desc.beginStructure();
        desc << QStringLiteral("IBusEngineDesc") << QVariantMap() << engine
             << QStringLiteral("Stand-in");
        desc.endStructure();
        // A property of type variant, inside the variant Get answers.
        const QDBusVariant value(QVariant::fromValue(QDBusVariant(QVariant::fromValue(desc))));
        connection.send(message.createReply(QVariant::fromValue(value)));
        return true;
    }

private:
    QMutex mutex_;
    QString engine_;
};

// A private bus standing in for IBus's: the daemon, engine objects added by
// the test, and the window with its keyword box. The switch finds the bus's
// address as the program finds IBus's, and connects on its worker thread.
class IBusDesktop {
public:
    void Start(const QString& engineInUse)
    {
        ASSERT_FALSE(bus_.Address().isEmpty()) << "dbus-daemon did not start";
        ibus_.emplace(bus_.Connect());
        daemon_.SetEngine(engineInUse);
        ASSERT_TRUE(ibus_->registerVirtualObject(kIBus.path, &daemon_));
        ASSERT_TRUE(ibus_->registerService(kIBus.service));
        switch_ = std::make_unique<InputMethodSwitch>(
            std::make_unique<IBusRoute>([address = bus_.Address()] { return address; }));
        window_.Show(switch_.get());
    }

    void AddEngineObject(const IBusJapaneseEngine& engine, const std::string& number)
    {
        const std::string path = std::string(engine.objectFolder) + "/" + number;
        engines_.push_back(std::make_unique<StandInEngine>(path, activated_, mutex_));
        ASSERT_TRUE(ibus_->registerService(engine.busName));
        ASSERT_TRUE(ibus_->registerObject(QString::fromStdString(path), engines_.back().get(),
                                          QDBusConnection::ExportAllSlots));
    }
    void RemoveEngineObject(const IBusJapaneseEngine& engine, const std::string& number)
    {
        ibus_->unregisterObject(
            QString::fromStdString(std::string(engine.objectFolder) + "/" + number));
    }
    void SayEngineChanged(const QString& engineName)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kIBus.path, kIBus.interface, kIBus.engineChangedSignal);
        signal << engineName;
        ibus_->send(signal);
    }

    Calls Activated() const
    {
        QMutexLocker lock(&mutex_);
        return activated_;
    }
    Calls WaitForActivated(std::size_t count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Activated().size() >= count; }, kWaitMs));
        return Activated();
    }
    void WaitUntilDone()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));
    }
    FocusWindow& Window() { return window_; }

private:
    PrivateBus bus_;
    std::optional<QDBusConnection> ibus_;
    StandInIBusDaemon daemon_;
    std::vector<std::unique_ptr<StandInEngine>> engines_;
    mutable QMutex mutex_;
    Calls activated_;
    std::unique_ptr<InputMethodSwitch> switch_;
    FocusWindow window_;
};

const IBusJapaneseEngine& kMozc = kIBusJapaneseEngines[0];
const IBusJapaneseEngine& kAnthy = kIBusJapaneseEngines[1];

struct IBusCase {
    const char* what;
    const char* engineInUse;
    const IBusJapaneseEngine* engine;
    std::vector<std::string> objects;
    Calls activated;
};

TEST(IBusSwitch, FocusActivatesHiraganaOnTheEngineInUseAndOnlyThere)
{
    const IBusCase cases[] = {
        {"Mozc", "mozc-jp", &kMozc, {"1"}, {"/org/freedesktop/IBus/Engine/1 InputMode.Hiragana 1"}},
        {"Anthy",
         "anthy",
         &kAnthy,
         {"4"},
         {"/com/redhat/IBus/engines/Anthy/Engine/4 InputMode.Hiragana 1"}},
        // Mozc runs, but the user has a keyboard layout in use.
        {"another engine in use", "xkb:us::eng", &kMozc, {"1"}, {}},
        // An engine per program: which object is Quendle's cannot be told.
        {"two objects of the engine", "mozc-jp", &kMozc, {"1", "2"}, {}},
    };
    for (const IBusCase& c : cases) {
        SCOPED_TRACE(c.what);
        IBusDesktop desktop;
        desktop.Start(QString::fromLatin1(c.engineInUse));
        for (const std::string& number : c.objects)
            desktop.AddEngineObject(*c.engine, number);
        CapturedMessages messages;
        desktop.Window().FocusKeyword();
        desktop.WaitForActivated(c.activated.size());
        desktop.WaitUntilDone();
        EXPECT_EQ(desktop.Activated(), c.activated);
        EXPECT_EQ(CapturedMessages::Taken(), std::vector<std::string>{});
    }
}

// IBus makes the engine object for the first context that takes the focus,
// which at start-up can be after the switch has asked.
TEST(IBusSwitch, AnEngineMadeAfterTheFocusIsSwitchedOnceIBusNamesIt)
{
    IBusDesktop desktop;
    desktop.Start("mozc-jp");
    desktop.Window().FocusKeyword();
    desktop.WaitUntilDone();
    EXPECT_EQ(desktop.Activated(), Calls{});

    desktop.AddEngineObject(kMozc, "1");
    desktop.SayEngineChanged("mozc-jp");
    EXPECT_EQ(desktop.WaitForActivated(1),
              Calls{"/org/freedesktop/IBus/Engine/1 InputMode.Hiragana 1"});

    // Once the focus has left, the news of an engine switches nothing: had
    // it, its call would arrive before the one of the next focus.
    desktop.RemoveEngineObject(kMozc, "1");
    desktop.Window().FocusOther();
    desktop.Window().FocusKeyword();
    desktop.WaitUntilDone();
    desktop.Window().FocusOther();
    desktop.AddEngineObject(kMozc, "2");
    desktop.SayEngineChanged("mozc-jp");
    desktop.Window().FocusKeyword();
    EXPECT_EQ(desktop.WaitForActivated(2),
              (Calls{"/org/freedesktop/IBus/Engine/1 InputMode.Hiragana 1",
                     "/org/freedesktop/IBus/Engine/2 InputMode.Hiragana 1"}));
    desktop.WaitUntilDone();
    EXPECT_EQ(desktop.Activated().size(), 2u);
}

struct AbsentCase {
    const char* what;
    std::function<std::unique_ptr<InputMethodSwitch>(PrivateBus&)> make;
};

TEST_F(InputMethodBus, WithoutInputMethodOrBusNothingHappensAndNothingIsPrinted)
{
    const auto ibusAt = [](QString address) {
        return std::make_unique<InputMethodSwitch>(
            std::make_unique<IBusRoute>([address] { return address; }));
    };
    const AbsentCase cases[] = {
        {"a bus without the fcitx5 controller",
         [](PrivateBus& bus) { return std::make_unique<InputMethodSwitch>(bus.Connect()); }},
        // The switch the program makes, on the session bus: the tests' main()
        // gives them none.
        {"no session bus", [](PrivateBus&) { return std::make_unique<InputMethodSwitch>(); }},
        {"no IBus address", [&](PrivateBus&) { return ibusAt(QString()); }},
        {"an IBus address nobody listens at",
         [&](PrivateBus&) { return ibusAt("unix:path=/nonexistent/ibus-socket"); }},
        {"a bus without IBus", [&](PrivateBus& bus) { return ibusAt(bus.Address()); }},
    };
    for (const AbsentCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<InputMethodSwitch> sw = c.make(bus_);
        CapturedMessages messages;
        sw->switchOnSoon();
        EXPECT_TRUE(sw->busy());
        // Until the error of the absent name, or the missing bus, is back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sw->busy(); }, kWaitMs));
        EXPECT_EQ(CapturedMessages::Taken(), std::vector<std::string>{});
        // The bus was not asked to start the controller.
        EXPECT_FALSE(std::filesystem::exists(bus_.StartedMark()));
    }
}

TEST_F(InputMethodBus, AControllerThatNeverAnswersDoesNotHoldUpTheCaller)
{
    StartController();
    controller_.SetSilent(true);
    InputMethodSwitch sw(bus_.Connect());
    sw.switchOnSoon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller_.SilentCallSeen(); }, 3 * kWaitMs));
    EXPECT_TRUE(controller_.CallerRanWhileCallOpen());

    // A focus-in while the call is open sends nothing more; the open call is
    // given up after a while and the next focus-in is sent again.
    sw.switchOnSoon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sw.busy(); }, kWaitMs));
    controller_.SetSilent(false);
    sw.switchOnSoon();
    WaitForCalls(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sw.busy(); }, kWaitMs));
    EXPECT_EQ(controller_.Received(), (Calls{"State", "State", "Activate"}));
}

struct AddressFileCase {
    const char* what;
    IBusEnvironment environment;
    const char* file;
};

// The file IBus's daemon writes for the display the program is on.
TEST(IBusAddress, TheFileIsNamedForTheMachineAndTheDisplay)
{
    const auto env = [](const char* display, const char* wayland, const char* file = "") {
        IBusEnvironment e;
        e.display = QString::fromLatin1(display);
        e.waylandDisplay = QString::fromLatin1(wayland);
        e.ibusAddressFile = QString::fromLatin1(file);
        e.configHome = QStringLiteral("/home/u/.config");
        e.machineId = QStringLiteral("0123abcd");
        return e;
    };
    const AddressFileCase cases[] = {
        {"a local X display", env(":377", ""), "/home/u/.config/ibus/bus/0123abcd-unix-377"},
        {"a host and a screen", env("box:1.0", ""), "/home/u/.config/ibus/bus/0123abcd-box-1"},
        {"Wayland, by its name", env(":0", "wayland-1"),
         "/home/u/.config/ibus/bus/0123abcd-unix-wayland-1"},
        {"no display", env("", ""), "/home/u/.config/ibus/bus/0123abcd-unix-0"},
        {"IBUS_ADDRESS_FILE", env(":0", "", "/run/ibus-file"), "/run/ibus-file"},
    };
    for (const AddressFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IBusAddressFile(c.environment).toStdString(), c.file);
    }
}

TEST(IBusAddress, TheAddressIsTheVariableElseTheFilesLine)
{
    test::TempDir dir("qnd_ibus_");
    IBusEnvironment e;
    e.ibusAddressFile = QString::fromStdString(dir.File("address"));
    test::WriteFileBytes(dir.File("address"), "# This file is created by ibus-daemon.\n"
                                              "# IBUS_ADDRESS=unix:path=/commented\n"
                                              "IBUS_ADDRESS=unix:abstract=/tmp/ibus-x,guid=12ab\n"
                                              "IBUS_DAEMON_PID=4242\n");
    EXPECT_EQ(FindIBusAddress(e).toStdString(), "unix:abstract=/tmp/ibus-x,guid=12ab");
    e.ibusAddress = QStringLiteral("unix:path=/run/given");
    EXPECT_EQ(FindIBusAddress(e).toStdString(), "unix:path=/run/given");

    e.ibusAddress.clear();
    test::WriteFileBytes(dir.File("address"), "IBUS_DAEMON_PID=4242\n");
    EXPECT_EQ(FindIBusAddress(e).toStdString(), "");
    e.ibusAddressFile = QString::fromStdString(dir.File("missing"));
    EXPECT_EQ(FindIBusAddress(e).toStdString(), "");
}

} // namespace
} // namespace qnd

#include "input_method_switch_test.moc"
