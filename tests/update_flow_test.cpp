// The online update as the user meets it: the main window's activation, the
// real message dialog answered by keys, and a real HTTP server on 127.0.0.1
// serving an update folder.
#include <main_window/main_window.h>

#include <dialogs/message_dialog.h>
#include <dialogs/settings_dialog.h>
#include <main_window/keyword_box.h>
#include <main_window/result_grid.h>
#include <settings/settings.h>
#include <support/http_server.h>
#include <support/signing_keys.h>
#include <support/test_support.h>
#include <text/cp932.h>
#include <update/online_update.h>
#include <update/update_signing.h>
#include <update_progress/update_progress_dialog.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <platform/speed_button.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::ReadFileBytes;
using test::Sjis;
using test::WriteFileBytes;

const char* const kNewestVersion = "2";

// Answers each message dialog that opens: records its text, runs what the
// test wants done while it is open, then presses the next key of the list.
class DialogAnswers {
public:
    explicit DialogAnswers(std::vector<Qt::Key> keys) : keys_(std::move(keys))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    void WhileOpen(std::function<void()> action) { whileOpen_ = std::move(action); }
    const std::vector<QString>& Messages() const { return messages_; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || next_ >= keys_.size())
            return;
        messages_.push_back(dialog->messageLabel()->text());
        if (whileOpen_)
            std::exchange(whileOpen_, nullptr)();
        QTest::keyClick(dialog, keys_[next_++]);
    }

    std::vector<Qt::Key> keys_;
    std::size_t next_ = 0;
    std::vector<QString> messages_;
    std::function<void()> whileOpen_;
    QTimer timer_;
};

// Watches the window while the update's transfers run (the update runs and
// no modal dialog is open), from a timer of the window's own event loop:
// that the timer fires at all shows the loop is running. Each tick asks for
// a repaint, counts the paints the window handles, and keeps what the
// progress window says; onTick may act on it.
class TransferWatch : public QObject {
public:
    explicit TransferWatch(MainWindow& window) : window_(window)
    {
        window_.installEventFilter(this);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    ~TransferWatch() override { window_.removeEventFilter(this); }

    std::function<void(UpdateProgressDialog&)> onTick;
    int ticksWhileUpdating = 0;
    int paintsWhileUpdating = 0;
    int ticksWithProgressShown = 0;
    std::vector<QString> texts; // each change of the progress window's text

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint && Transferring())
            ++paintsWhileUpdating;
        return false;
    }

private:
    bool Transferring() const
    {
        return window_.isUpdating() && QApplication::activeModalWidget() == nullptr;
    }

    void Tick()
    {
        if (!Transferring())
            return;
        ++ticksWhileUpdating;
        window_.update();
        auto* progress = window_.findChild<UpdateProgressDialog*>();
        if (!progress || !progress->isVisible())
            return;
        ++ticksWithProgressShown;
        const QString text = progress->messageLabel()->text();
        if (texts.empty() || texts.back() != text)
            texts.push_back(text);
        if (onTick)
            onTick(*progress);
    }

    MainWindow& window_;
    QTimer timer_;
};

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}
const QString kQuestion = Utf8("最新のカードデータが存在します。\nアップデートを行いますか？");
const QString kDone = Utf8("オンラインアップデートが完了しました。");
const QString kNoAnswer = Utf8("サーバーからの応答がありません。");

class UpdateFlow : public ::testing::Test {
protected:
    UpdateFlow()
    {
        for (const char* name : {kCardFileName, kExplanationFileName, kRevisionFileName})
            std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + name, app_.File(name));
        std::filesystem::create_directory(site_.Path() / "qnd");
        ServeFile("qnd/newest.dat", std::string(kNewestVersion) + "\r\n");
        ServeFile("qnd/cardlist_off.csv",
                  Sjis("9001,3,,しんさく,新作の霧笛,MT9,8,2,r,r,r,5,5,5,5,人物,説明。\n"));
        ServeFile("qnd/ex_list.csv", Sjis("1,＋新作,新しい説明\n"));
        ServeFile("qnd/revlist.csv", "# none\n");
        ServeFile("qnd/card_history.txt", Sjis("第九弾\n"));
    }

    void ServeFile(const std::string& path, const std::string& bytes)
    {
        WriteFileBytes(site_.File(path), bytes);
    }

    MainWindow& Open(std::string_view settings = "", bool online = true)
    {
        if (!settings.empty())
            WriteFileBytes(app_.File(kSettingsFileName), "[qnd]\r\n" + std::string(settings));
        dlg_.reset(); // children of the window they were made for
        sub_.reset();
        window_ = std::make_unique<MainWindow>(app_.Path().string() + "/");
        window_->reporter().SetSink([this](const QString& text) { reports_.push_back(text); });
        window_->setUpdateSource(std::make_unique<StubbedClient>(online), server_.BaseUrl());
        sub_ = std::make_unique<SettingsDialog>(
            [this](const ConfigOptions& options) { window_->applyOptions(options); },
            window_->reporter(), window_.get());
        dlg_ = std::make_unique<MessageDialog>(window_.get());
        window_->setDialogs(sub_.get(), dlg_.get());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    // The files come from a folder of the server that spreads each one over
    // this many milliseconds.
    void ServeSlowly(MainWindow& window, int milliseconds)
    {
        window.setUpdateSource(std::make_unique<StubbedClient>(true),
                               server_.Url("/slow/" + std::to_string(milliseconds) + "/"));
    }

    // While an update runs, a second activation starts nothing, and search,
    // settings and minimise stay inert.
    void ExpectGuardedCommandsInert(MainWindow& window)
    {
        window.activate();
        window.keywordBox()->setText(Utf8("ランタン"));
        EXPECT_EQ(window.resultGrid()->cellText(0), "none");
        window.openSettingsDialog();
        EXPECT_FALSE(sub_->isVisible());
        window.minimize();
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    std::vector<std::string> Requests() const { return server_.Requests(); }
    std::string AppFile(const char* name) const { return ReadFileBytes(app_.File(name)); }

    // The machine running the tests may have no network, or may have one;
    // the server is local either way.
    class StubbedClient : public DownloadClient {
    public:
        explicit StubbedClient(bool online) : online_(online) {}
        bool IsOnline(std::string_view) const override { return online_; }

    private:
        bool online_;
    };

    test::TempDir app_{"qnd_flow_app_"};
    test::TempDir site_{"qnd_flow_site_"};
    test::HttpTestServer server_{site_.Path().string()};
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SettingsDialog> sub_;
    std::unique_ptr<MessageDialog> dlg_;
    std::vector<QString> reports_;
};

TEST_F(UpdateFlow, ConfirmedUpdateStoresRecordsReloadsAndReports)
{
    MainWindow& window = Open();
    window.keywordBox()->setText(Utf8("ランタン"));
    const int rowsBefore = window.resultGrid()->rowCount();
    DialogAnswers answers({Qt::Key_Return, Qt::Key_Return});

    window.activate();

    EXPECT_EQ(answers.Messages(), (std::vector<QString>{kQuestion, kDone}));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"/qnd/newest.dat", "/qnd/cardlist_off.csv",
                                                    "/qnd/ex_list.csv", "/qnd/revlist.csv",
                                                    "/qnd/card_history.txt"}));
    EXPECT_EQ(AppFile(kCardFileName),
              Sjis("9001,3,,しんさく,新作の霧笛,MT9,8,2,r,r,r,5,5,5,5,人物,説明。\r\n"));
    EXPECT_EQ(AppFile("card_history.txt"), Sjis("第九弾\r\n"));
    EXPECT_EQ(LoadSettings(window.appDir()).dataVer, kNewestVersion);
    EXPECT_EQ(window.data().CardList().Count(), 1u);
    // The grid keeps the rows of the last search until the keyword changes.
    EXPECT_EQ(window.resultGrid()->rowCount(), rowsBefore);
    EXPECT_FALSE(window.isUpdating());
    EXPECT_EQ(window.focusWidget(), window.keywordBox());
    EXPECT_TRUE(reports_.empty());

    // At most once per run.
    window.activate();
    EXPECT_EQ(Requests().size(), 5u);
}

// A card list of some size, so that its bytes arrive over many ticks.
std::string LargeCardList()
{
    std::string cards;
    for (int i = 0; i < 400; ++i)
        cards += std::to_string(9000 + i) +
                 Sjis(",3,,しんさく,新作の霧笛,MT9,8,2,r,r,r,5,5,5,5,人物,説明。\r\n");
    return cards;
}

TEST_F(UpdateFlow, ASlowUpdateKeepsTheWindowAliveAndShowsItsProgress)
{
    const std::string cards = LargeCardList();
    ServeFile("qnd/cardlist_off.csv", cards);
    MainWindow& window = Open();
    ServeSlowly(window, 1000);
    DialogAnswers answers({Qt::Key_Return, Qt::Key_Return});
    TransferWatch watch(window);
    bool triedCommands = false;
    watch.onTick = [&](UpdateProgressDialog&) {
        if (triedCommands)
            return;
        triedCommands = true;
        // While the files arrive, closing stays inert too.
        ExpectGuardedCommandsInert(window);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
    };
    QElapsedTimer elapsed;
    elapsed.start();

    window.activate();

    const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
    EXPECT_TRUE(triedCommands);
    EXPECT_EQ(answers.Messages(), (std::vector<QString>{kQuestion, kDone}));
    EXPECT_EQ(Requests().size(), 5u);
    EXPECT_EQ(AppFile(kCardFileName), cards);
    // The window's own loop ran all along: its timer fired and it painted.
    EXPECT_GT(watch.ticksWhileUpdating, 50);
    EXPECT_GT(watch.paintsWhileUpdating, 20);
    // The progress window named each file in turn with its bytes.
    const QString total = QString::number(cards.size());
    const auto shows = [&](const QString& part) {
        return std::any_of(watch.texts.begin(), watch.texts.end(),
                           [&](const QString& t) { return t.contains(part); });
    };
    EXPECT_TRUE(shows(Utf8("サーバーに問い合わせています\n")));
    EXPECT_TRUE(shows(Utf8("cardlist_off.csv を受信しています（1/4）\n")));
    EXPECT_TRUE(shows(Utf8("ex_list.csv を受信しています（2/4）\n")));
    EXPECT_TRUE(shows(Utf8("revlist.csv を受信しています（3/4）\n")));
    EXPECT_TRUE(shows(Utf8("card_history.txt を受信しています（4/4）\n")));
    QString grouped = total;
    for (auto at = grouped.size() - 3; at > 0; at -= 3)
        grouped.insert(at, QLatin1Char(','));
    EXPECT_TRUE(shows(QStringLiteral(" / ") + grouped + Utf8(" バイト"))) << grouped.toStdString();
    // Several changes a second while it shows; ten with a free machine.
    const double shownSeconds = watch.ticksWithProgressShown * 0.020;
    std::cout << "update took " << seconds << " s; progress shown for about " << shownSeconds
              << " s with " << watch.texts.size() << " different texts\n";
    EXPECT_GE(static_cast<double>(watch.texts.size()), 2 * shownSeconds);
    auto* progress = window.findChild<UpdateProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(window.isUpdating());
}

// CANCEL or Escape on the progress window while the second file arrives:
// the transfer stops at once, nothing is stored, nothing is said, and the
// next start offers the update again.
TEST_F(UpdateFlow, CancelDuringTheTransferStoresNothingAndSaysNothing)
{
    const std::pair<const char*, std::function<void(UpdateProgressDialog&)>> ways[] = {
        {"CANCEL",
         [](UpdateProgressDialog& p) { QTest::mouseClick(p.cancelButton(), Qt::LeftButton); }},
        {"Escape", [](UpdateProgressDialog& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
    };
    for (const auto& [what, stopWay] : ways) {
        SCOPED_TRACE(what);
        // A lambda may not capture a structured binding before clang 16.
        const auto& stop = stopWay;
        MainWindow& window = Open();
        const std::string oldCards = AppFile(kCardFileName);
        const std::size_t requestsBefore = Requests().size();
        ServeSlowly(window, 3000);
        DialogAnswers answers({Qt::Key_Return, Qt::Key_Return});
        TransferWatch watch(window);
        QElapsedTimer sinceStop;
        watch.onTick = [&](UpdateProgressDialog& progress) {
            if (!sinceStop.isValid() && progress.messageLabel()->text().contains(Utf8("（2/4）"))) {
                sinceStop.start();
                stop(progress);
            }
        };

        window.activate();

        ASSERT_TRUE(sinceStop.isValid());
        const qint64 stopMs = sinceStop.elapsed();
        std::cout << what << ": stop to the end of the update " << stopMs << " ms\n";
        EXPECT_LT(stopMs, 1000);
        EXPECT_EQ(answers.Messages(), std::vector<QString>{kQuestion});
        EXPECT_EQ(Requests().size() - requestsBefore, 3u);
        EXPECT_EQ(AppFile(kCardFileName), oldCards);
        EXPECT_FALSE(std::filesystem::exists(app_.File(kSettingsFileName)));
        EXPECT_FALSE(window.isUpdating());
        EXPECT_FALSE(window.findChild<UpdateProgressDialog*>()->isVisible());
    }
    MainWindow& window = Open();
    DialogAnswers answers({Qt::Key_Escape});
    window.activate();
    EXPECT_EQ(answers.Messages(), std::vector<QString>{kQuestion});
}

TEST_F(UpdateFlow, EscapeOnTheQuestionFetchesNothingMore)
{
    MainWindow& window = Open();
    const std::string oldCards = AppFile(kCardFileName);
    DialogAnswers answers({Qt::Key_Escape});
    window.activate();
    EXPECT_EQ(answers.Messages(), std::vector<QString>{kQuestion});
    EXPECT_EQ(Requests(), std::vector<std::string>{"/qnd/newest.dat"});
    EXPECT_EQ(AppFile(kCardFileName), oldCards);
    EXPECT_FALSE(std::filesystem::exists(app_.File(kSettingsFileName)));
}

TEST_F(UpdateFlow, WhileTheQuestionIsOpenActivationAndTheGuardedCommandsDoNothing)
{
    MainWindow& window = Open();
    DialogAnswers answers({Qt::Key_Escape});
    bool checked = false;
    answers.WhileOpen([&] {
        EXPECT_TRUE(window.isUpdating());
        EXPECT_FALSE(window.firstActivation());
        ExpectGuardedCommandsInert(window); // inside the question's modal loop
        checked = true;
    });
    window.activate();
    EXPECT_TRUE(checked);
    EXPECT_EQ(Requests(), std::vector<std::string>{"/qnd/newest.dat"});
    EXPECT_EQ(answers.Messages().size(), 1u);
    EXPECT_FALSE(window.isUpdating());
}

TEST_F(UpdateFlow, AVersionNotNewerAsksNothing)
{
    for (const char* stored : {"2", "20", "3"}) {
        SCOPED_TRACE(stored);
        MainWindow& window = Open(std::string("DataVer=") + stored + "\r\n");
        DialogAnswers answers({Qt::Key_Escape});
        window.activate();
        EXPECT_TRUE(answers.Messages().empty());
        EXPECT_FALSE(window.firstActivation());
    }
}

TEST_F(UpdateFlow, NoConnectionShowsNothingAndSendsNothing)
{
    MainWindow& window = Open("", false);
    DialogAnswers answers({Qt::Key_Return});
    window.activate();
    EXPECT_TRUE(answers.Messages().empty());
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(window.firstActivation());
    EXPECT_FALSE(window.isUpdating());
}

TEST_F(UpdateFlow, NoResponseIsReported)
{
    std::filesystem::remove(site_.File("qnd/newest.dat"));
    MainWindow& window = Open();
    DialogAnswers answers({Qt::Key_Return});
    window.activate();
    EXPECT_EQ(answers.Messages(), std::vector<QString>{kNoAnswer});
}

// A window given a key refuses the unsigned folder, and its message names
// the signature on a second line; nothing is asked.
TEST_F(UpdateFlow, AnUnsignedFolderIsRefusedWithItsCauseNamed)
{
    MainWindow& window = Open();
    const auto key = SigningKey::FromPem(test::NewEd25519Pem());
    ASSERT_TRUE(key.has_value());
    window.setUpdateSource(std::make_unique<StubbedClient>(true), server_.BaseUrl(),
                           UpdateChecks{key->PublicKey()});
    DialogAnswers answers({Qt::Key_Return});
    window.activate();
    EXPECT_EQ(answers.Messages(),
              std::vector<QString>{kNoAnswer + Utf8("\nnewest.dat の署名を確認できません。")});
    EXPECT_EQ(Requests(), std::vector<std::string>{"/qnd/newest.dat"});
}

TEST_F(UpdateFlow, OnlineUpdateOffSendsNothingUntilTheSettingsDialogTurnsItOn)
{
    MainWindow& window = Open("OnlineUpdate=0\r\n");
    window.activate();
    EXPECT_TRUE(Requests().empty());

    // The settings dialog: tick the first box and confirm.
    QTimer::singleShot(0, [this] {
        sub_->optionBoxes()[0]->setChecked(true); // OnlineUpdate
        sub_->okButton()->click();
    });
    window.openSettingsDialog();
    EXPECT_TRUE(window.currentSettings().onlineUpdate);

    DialogAnswers answers({Qt::Key_Escape});
    window.activate();
    EXPECT_EQ(Requests(), std::vector<std::string>{"/qnd/newest.dat"});
}

// A program built without an update server: the first activation with the
// online update on, as by default, fetches nothing and says nothing; the
// settings dialog's update box is unavailable, and OK keeps the setting.
TEST_F(UpdateFlow, WithoutAnUpdateAddressNothingIsFetchedOrSaidAndTheBoxIsUnavailable)
{
    MainWindow& window = Open();
    window.setUpdateSource(std::make_unique<StubbedClient>(true), "");
    DialogAnswers answers({Qt::Key_Escape, Qt::Key_Escape});
    window.activate();
    EXPECT_TRUE(answers.Messages().empty());
    EXPECT_TRUE(Requests().empty());

    bool answered = false;
    QTimer::singleShot(0, [&] {
        QCheckBox* update = sub_->optionBoxes()[0]; // the online update box
        EXPECT_FALSE(update->isEnabled());
        EXPECT_FALSE(update->isChecked());
        QTest::mouseClick(update, Qt::LeftButton);
        EXPECT_FALSE(update->isChecked());
        sub_->optionBoxes()[3]->setChecked(true); // the scroll bar box still applies
        sub_->okButton()->click();
        answered = true;
    });
    window.openSettingsDialog();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(window.currentSettings().onlineUpdate);
    EXPECT_TRUE(window.currentSettings().noScrollBar);
    EXPECT_NE(AppFile(kSettingsFileName).find("OnlineUpdate=1\r\n"), std::string::npos);
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(UpdateFlow, ADataFileThatCannotBeStoredIsReportedAndTheOldFilesStay)
{
    std::string cards;
    for (int i = 0; i < 100; ++i)
        cards += Sjis("9001,3,,しんさく,新作の霧笛,MT9,8,2,r,r,r,5,5,5,5,人物,説明。\n");
    ServeFile("qnd/cardlist_off.csv", cards);
    MainWindow& window = Open();
    const std::string oldCards = AppFile(kCardFileName);
    DialogAnswers answers({Qt::Key_Return, Qt::Key_Return});
    {
        // Room for the journal, not for the card list.
        test::FileSizeLimit noRoom(4096);
        window.activate();
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], Utf8("ファイル ") + QString::fromStdString(app_.File(kCardFileName)) +
                               Utf8(" を作成できません"));
    EXPECT_EQ(answers.Messages(), std::vector<QString>{kQuestion}); // no completion message
    EXPECT_EQ(AppFile(kCardFileName), oldCards);
    EXPECT_FALSE(window.isUpdating());
    EXPECT_FALSE(std::filesystem::exists(app_.File(kSettingsFileName)));
    // The settings' lock file aside, which the store took to record DataVer.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(app_.Path()))
        if (entry.path().filename() != std::string(kSettingsFileName) + ".lock")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{kCardFileName, kExplanationFileName, kRevisionFileName}));
}

} // namespace
} // namespace qnd
