// The input-method switch and the keyword box that asks it, against a
// stand-in for fcitx5's controller on a private bus that the test starts:
// which calls reach the controller and in what order, nothing when the mode
// is off, nothing and no message when there is no controller or no bus, and
// a controller that never answers does not hold up the user-interface
// thread.
#include <main_window/keyword_box.h>
#include <platform/input_method_switch.h>

#include <support/test_support.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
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
    // Whether a call was left open and, while it was, the caller's thread
    // ran an event the controller sent it.
    bool CallerRanWhileCallOpen() const { return callerRan_; }
    bool SilentCallSeen() const { return silentCallSeen_; }

public slots:
    void Activate(const QDBusMessage& message) { Answer("Activate", message); }
    void Deactivate(const QDBusMessage& message) { Answer("Deactivate", message); }
    int State(const QDBusMessage& message) { return Answer("State", message), 2; }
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

// A shown window with the keyword box and a second box to move the focus to.
class KeywordBoxOnBus : public InputMethodBus {
protected:
    void SetUp() override
    {
        InputMethodBus::SetUp();
        StartController();
        switch_ = std::make_unique<InputMethodSwitch>(bus_.Connect());
        window_ = std::make_unique<QWidget>();
        keyword_ = new KeywordBox(window_.get());
        other_ = new QLineEdit(window_.get());
        other_->move(0, 30);
        keyword_->setInputMethodSwitch(switch_.get());
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        other_->setFocus();
    }

    void FocusKeyword()
    {
        keyword_->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(keyword_->hasFocus());
    }

    std::unique_ptr<InputMethodSwitch> switch_;
    std::unique_ptr<QWidget> window_;
    KeywordBox* keyword_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST_F(KeywordBoxOnBus, EachFocusInSwitchesOnOnceAndFocusOutSendsNothing)
{
    FocusKeyword();
    EXPECT_EQ(WaitForCalls(1), Calls{"Activate"});

    other_->setFocus();
    FocusKeyword();
    EXPECT_EQ(WaitForCalls(2), (Calls{"Activate", "Activate"}));

    // Gone again before the switch was sent: it is dropped, since it would
    // reach whatever has the focus now. The next focus-in sends its own.
    other_->setFocus();
    FocusKeyword();
    other_->setFocus();
    ASSERT_FALSE(switch_->busy());
    FocusKeyword();
    EXPECT_EQ(WaitForCalls(3), (Calls{"Activate", "Activate", "Activate"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switch_->busy(); }, kWaitMs));
    EXPECT_EQ(controller_.Received().size(), 3u);
}

TEST_F(KeywordBoxOnBus, WithTheModeOffFocusSendsNothingUntilTheModeIsOnAgain)
{
    keyword_->setImeMode(ImeMode::AsUserLeft);
    for (int round = 0; round < 3; ++round) {
        other_->setFocus();
        FocusKeyword();
        // Nothing waits to be sent while the box keeps the focus.
        EXPECT_FALSE(switch_->busy());
    }
    other_->setFocus();

    // Taken up at the next focus. Had the rounds above sent anything, it
    // would have arrived first.
    keyword_->setImeMode(ImeMode::Hiragana);
    FocusKeyword();
    EXPECT_EQ(WaitForCalls(1), Calls{"Activate"});
}

struct AbsentCase {
    const char* what;
    // The switch the program makes, on the session bus: the tests' main()
    // gives them none.
    bool sessionBus;
};

TEST_F(InputMethodBus, WithoutControllerOrBusNothingHappensAndNothingIsPrinted)
{
    const AbsentCase cases[] = {
        {"a bus without the controller", false},
        {"no session bus", true},
    };
    for (const AbsentCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<InputMethodSwitch> sw =
            c.sessionBus ? std::make_unique<InputMethodSwitch>()
                         : std::make_unique<InputMethodSwitch>(bus_.Connect());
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
    WaitForCalls(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sw.busy(); }, kWaitMs));
    EXPECT_EQ(controller_.Received(), (Calls{"Activate", "Activate"}));
}

} // namespace
} // namespace qnd

#include "input_method_switch_test.moc"
