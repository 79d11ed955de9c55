// The main window as a user meets it: start-up from AppDir, typing a
// keyword, moving through the results, the lamps and the settings they
// write, the settings applied to the controls, the activation steps and the
// report of a settings file that cannot be written.
#include <main_window/main_window.h>

#include <main_window/card_panel.h>
#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/result_grid.h>
#include <main_window/result_row.h>
#include <settings/settings.h>
#include <support/offline_client.h>
#include <support/pixels.h>
#include <support/test_support.h>
#include <text/cp932.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qnd {
namespace {

using test::OfflineClient;
using test::PixelAt;
using test::ReadFileBytes;
using test::Sjis;
using test::WriteFileBytes;

// Colours the window draws, 0xBBGGRR, written out rather than taken from the
// drawing code's own table, so that a wrong entry there shows.
constexpr Color kBoxFill = 0x747C7E;
constexpr Color kLampOnline = 0xF5AE98;
constexpr Color kLampStayOnTop = 0x98DFF5;
constexpr Color kLampOff = 0xD4E2E5; // the body colour: only the outline shows

// A main window over a copy of the sample data in a folder of its own.
class MainWindowTest : public ::testing::Test {
protected:
    void CopySampleData()
    {
        for (const char* name : {kCardFileName, kExplanationFileName, kRevisionFileName})
            std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + name, dir_.File(name));
    }

    void WriteSettings(std::string_view body)
    {
        WriteFileBytes(dir_.File(kSettingsFileName), "[qnd]\r\n" + std::string(body));
    }

    MainWindow& Open()
    {
        window_ = std::make_unique<MainWindow>(dir_.Path().string() + "/");
        window_->reporter().SetSink([this](const QString& text) { reports_.push_back(text); });
        window_->setUpdateSource(std::make_unique<OfflineClient>(), "http://127.0.0.1:9/");
        return *window_;
    }

    void Type(const char* utf8) { window_->keywordBox()->setText(QString::fromUtf8(utf8)); }

    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(window_.get(), button, {}, QPoint(x, y));
        QTest::mouseRelease(window_.get(), button, {}, QPoint(x, y));
    }

    // The first line of the card text view: the shown card's name.
    QString ShownName() const { return window_->cardTextView()->document()->firstBlock().text(); }

    std::string StoredSettings() const { return ReadFileBytes(dir_.File(kSettingsFileName)); }

    test::TempDir dir_{"qnd_main_"};
    std::unique_ptr<MainWindow> window_;
    std::vector<QString> reports_;
};

TEST_F(MainWindowTest, StartsWithTheNoneRowAndShowsNoCardUntilTheKeywordChanges)
{
    CopySampleData();
    MainWindow& window = Open();
    EXPECT_EQ(window.appDir(), dir_.Path().string() + "/");
    EXPECT_GT(window.data().CardList().Count(), 90u);
    EXPECT_GT(window.data().ExplanationList().Count(), 0u);
    EXPECT_EQ(window.resultGrid()->rowCount(), 1);
    EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);
    EXPECT_TRUE(ShownName().isEmpty());
    // The name box is still the empty dark box of the background.
    EXPECT_EQ(PixelAt(window.backBuffer(), 378, 75), kBoxFill);
    EXPECT_EQ(window.size(), QSize(492, 490));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quendle"));
}

TEST_F(MainWindowTest, MissingDataFilesLeaveEmptyListsAndTheWindowOpens)
{
    MainWindow& window = Open();
    EXPECT_EQ(window.data().CardList().Count(), 0u);
    Type("a");
    EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(MainWindowTest, TypingListsEveryMatchAndShowsTheFirst)
{
    CopySampleData();
    MainWindow& window = Open();
    Type("ランタン");
    const LineList& results = window.data().ResultList();
    ASSERT_GE(results.Count(), 2u);
    EXPECT_EQ(window.resultGrid()->rowCount(), static_cast<int>(results.Count()));
    EXPECT_EQ(window.resultGrid()->currentRow(), 0);
    EXPECT_EQ(window.resultGrid()->cellText(1), results.Get(1));
    const QString firstName =
        QString::fromStdString(ToUtf8(CardRecord::FromLine(results.Get(0)).Name()));
    EXPECT_EQ(ShownName(), firstName);
    // The name is drawn in the light box colour inside the name box.
    bool nameDrawn = false;
    for (int x = 300; x < 457 && !nameDrawn; ++x)
        for (int y = 70; y < 86 && !nameDrawn; ++y)
            nameDrawn = PixelAt(window.backBuffer(), x, y) != kBoxFill;
    EXPECT_TRUE(nameDrawn);
}

TEST_F(MainWindowTest, AHiraganaKeywordFindsTheKatakanaSpelling)
{
    CopySampleData();
    MainWindow& window = Open();
    Type("らんたん");
    EXPECT_NE(window.resultGrid()->cellText(0), kNoResultsRow);
    // The first match, card 1, spells the word in katakana only.
    const std::string_view first = window.resultGrid()->cellText(0);
    EXPECT_EQ(CardRecord::FromLine(first).No(), "1");
    EXPECT_EQ(first.find(Sjis("らんたん")), std::string_view::npos);
    EXPECT_NE(first.find(Sjis("ランタン")), std::string_view::npos);
}

TEST_F(MainWindowTest, AKeywordThatFindsNothingKeepsThePreviousCard)
{
    CopySampleData();
    MainWindow& window = Open();
    Type("ランタン");
    const QString shown = ShownName();
    const QImage panel = window.backBuffer().copy();
    for (const char* keyword :
         {"", "zzzzqqq", "\xF0\x9F\x98\x80" /* an emoji: not in Shift-JIS */}) {
        SCOPED_TRACE(keyword);
        Type(keyword);
        EXPECT_EQ(window.resultGrid()->rowCount(), 1);
        EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);
        EXPECT_EQ(ShownName(), shown);
        EXPECT_EQ(window.backBuffer(), panel);
    }
}

TEST_F(MainWindowTest, MovingThroughTheGridShowsEachRowsCard)
{
    CopySampleData();
    MainWindow& window = Open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Type("ランタン");
    const LineList& results = window.data().ResultList();
    ASSERT_GE(results.Count(), 3u);
    auto nameOf = [&](std::size_t row) {
        return QString::fromStdString(ToUtf8(CardRecord::FromLine(results.Get(row)).Name()));
    };
    window.resultGrid()->setFocus();
    QTest::keyClick(window.resultGrid(), Qt::Key_Down);
    EXPECT_EQ(ShownName(), nameOf(1));
    QTest::keyClick(window.resultGrid(), Qt::Key_Down);
    EXPECT_EQ(ShownName(), nameOf(2));
    QTest::keyClick(window.resultGrid(), Qt::Key_Up);
    EXPECT_EQ(ShownName(), nameOf(1));
    window.resultGrid()->setCurrentRow(0);
    EXPECT_EQ(ShownName(), nameOf(0));
}

struct LampPress {
    int x;
    int y;
    Qt::MouseButton button;
    bool toggles;
};

std::ostream& operator<<(std::ostream& out, const LampPress& press)
{
    return out << "button " << press.button << " at (" << press.x << ", " << press.y << ")";
}

class OnlineLampPress : public MainWindowTest, public ::testing::WithParamInterface<LampPress> {};

// The hit area reaches above the lamp's outline and includes all four bounds.
TEST_P(OnlineLampPress, TogglesExactlyInsideItsHitArea)
{
    const LampPress press = GetParam();
    MainWindow& window = Open();
    Press(press.x, press.y, press.button);
    EXPECT_EQ(window.currentSettings().online, press.toggles);
    EXPECT_EQ(PixelAt(window.backBuffer(), 15, 38), press.toggles ? kLampOnline : kLampOff);
    EXPECT_EQ(std::filesystem::exists(dir_.File(kSettingsFileName)), press.toggles);
}

INSTANTIATE_TEST_SUITE_P(Presses, OnlineLampPress,
                         ::testing::Values(LampPress{9, 29, Qt::LeftButton, true},
                                           LampPress{22, 41, Qt::LeftButton, true},
                                           LampPress{15, 30, Qt::LeftButton, true},
                                           LampPress{8, 35, Qt::LeftButton, false},
                                           LampPress{23, 35, Qt::LeftButton, false},
                                           LampPress{15, 38, Qt::RightButton, false},
                                           LampPress{15, 38, Qt::MiddleButton, false}));

TEST_F(MainWindowTest, LampsStartFromTheStoredSettingsAndEachToggleIsSaved)
{
    WriteSettings("Online=1\r\n");
    MainWindow& window = Open();
    EXPECT_EQ(PixelAt(window.backBuffer(), 15, 38), kLampOnline);
    EXPECT_EQ(PixelAt(window.backBuffer(), 68, 38), kLampOff);

    Press(68, 38);
    EXPECT_TRUE(window.currentSettings().stayOnTop);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(PixelAt(window.backBuffer(), 68, 38), kLampStayOnTop);
    EXPECT_NE(StoredSettings().find("StayOnTop=1"), std::string::npos);

    Press(68, 38);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_NE(StoredSettings().find("StayOnTop=0"), std::string::npos);

    Press(15, 38);
    EXPECT_EQ(PixelAt(window.backBuffer(), 15, 38), kLampOff);
    EXPECT_NE(StoredSettings().find("Online=0"), std::string::npos);
    EXPECT_EQ(LoadSettings(window.appDir()), window.currentSettings());
    EXPECT_FALSE(window.mask().isEmpty());
}

TEST_F(MainWindowTest, OnlineLampReloadsTheCardsAndRerunsTheSearchOverTheRevisions)
{
    CopySampleData();
    MainWindow& window = Open();
    Type("番犬・改"); // the revised name of a card
    EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);

    Press(15, 38);
    ASSERT_EQ(window.resultGrid()->rowCount(), 1);
    ASSERT_NE(window.resultGrid()->cellText(0), kNoResultsRow);
    EXPECT_EQ(ShownName(), QString::fromUtf8("錆鉄の番犬・改"));
    EXPECT_EQ(CardRecord::FromLine(window.data().ResultList().Get(0)).HP(), "18");

    Press(15, 38);
    EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);
}

TEST_F(MainWindowTest, OnlineLampWithAnEmptyKeywordLeavesTheNoneRow)
{
    CopySampleData();
    MainWindow& window = Open();
    Press(15, 38);
    EXPECT_EQ(window.resultGrid()->cellText(0), kNoResultsRow);
    EXPECT_TRUE(ShownName().isEmpty());
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndTheToggleStays)
{
    MainWindow& window = Open();
    {
        test::FileSizeLimit noRoom(8);
        Press(15, 38);
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], QString::fromStdString(dir_.File(kSettingsFileName)) +
                               QString::fromUtf8(" に書き込めません"));
    EXPECT_TRUE(window.currentSettings().online);
    EXPECT_EQ(PixelAt(window.backBuffer(), 15, 38), kLampOnline);
    // The program runs on: the next toggle works and is saved.
    Press(68, 38);
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_NE(StoredSettings().find("StayOnTop=1"), std::string::npos);
}

TEST_F(MainWindowTest, StoredSettingsReachTheControlsAtStartUp)
{
    WriteSettings("StayOnTop=1\r\nAutoIMEControl=0\r\nnoScrollBar=1\r\n");
    MainWindow& window = Open();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.keywordBox()->imeMode(), ImeMode::AsUserLeft);
    EXPECT_EQ(window.resultGrid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window.cardTextView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowTest, ApplyOptionsStoresAppliesAndSavesKeepingTheContents)
{
    CopySampleData();
    MainWindow& window = Open();
    EXPECT_EQ(window.keywordBox()->imeMode(), ImeMode::Hiragana);
    Type("ランタン");
    const int rows = window.resultGrid()->rowCount();
    const QString text = window.cardTextView()->toPlainText();

    window.applyOptions(
        {.onlineUpdate = false, .autoImeControl = false, .autoFocus = false, .noScrollBar = true});
    EXPECT_FALSE(window.currentSettings().onlineUpdate);
    EXPECT_FALSE(window.currentSettings().autoFocus);
    EXPECT_EQ(window.keywordBox()->imeMode(), ImeMode::AsUserLeft);
    EXPECT_EQ(window.resultGrid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window.cardTextView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window.resultGrid()->rowCount(), rows);
    EXPECT_EQ(window.cardTextView()->toPlainText(), text);
    EXPECT_EQ(LoadSettings(window.appDir()), window.currentSettings());

    window.applyOptions(
        {.onlineUpdate = true, .autoImeControl = true, .autoFocus = true, .noScrollBar = false});
    EXPECT_NE(window.resultGrid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_NE(window.cardTextView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(LoadSettings(window.appDir()), window.currentSettings());
}

TEST_F(MainWindowTest, ActivationWithOnlineUpdateOffLeavesTheUpdateForLaterAndFocusesTheKeyword)
{
    WriteSettings("OnlineUpdate=0\r\n");
    MainWindow& window = Open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.keywordBox()->setText(QStringLiteral("abc"));
    window.resultGrid()->setFocus();

    window.activate();
    EXPECT_TRUE(window.firstActivation());
    EXPECT_TRUE(window.keywordBox()->hasFocus());
    EXPECT_EQ(window.keywordBox()->selectedText(), QStringLiteral("abc"));

    // Switched on later in the run, the next activation tries the update
    // once (the offline client stops it at once).
    window.applyOptions(
        {.onlineUpdate = true, .autoImeControl = true, .autoFocus = true, .noScrollBar = false});
    window.activate();
    EXPECT_FALSE(window.firstActivation());
    EXPECT_FALSE(window.isUpdating());
    EXPECT_TRUE(reports_.empty());
}

TEST_F(MainWindowTest, WithoutAutoFocusActivationLeavesTheFocusWhereItIs)
{
    WriteSettings("AutoFocus=0\r\n");
    MainWindow& window = Open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resultGrid()->setFocus();
    window.activate();
    EXPECT_TRUE(window.resultGrid()->hasFocus());
}

TEST_F(MainWindowTest, MinimiseFramesTheWindowAndTheNextActivationTakesItBack)
{
    MainWindow& window = Open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.minimize();
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.mask().isEmpty());

    window.activate();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.mask().isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// A FIFO in place of a data file or of qnd.ini is never waited on: the
// window opens as without the file, and the ONLINE lamp reloads without it.
TEST_F(MainWindowTest, FifosInPlaceOfItsFilesHoldNeitherStartUpNorTheOnlineLamp)
{
    const std::vector<std::string> fifos = {
        dir_.File(kCardFileName), dir_.File(kExplanationFileName), dir_.File(kRevisionFileName),
        dir_.File(kSettingsFileName)};
    for (const std::string& fifo : fifos)
        test::MakeFifo(fifo);
    {
        test::FifoWatch watch(fifos, std::chrono::seconds(5));
        MainWindow& window = Open();
        EXPECT_FALSE(watch.TimedOut()) << "start-up waited on a FIFO";
        EXPECT_EQ(window.data().CardList().Count(), 0u);
        EXPECT_EQ(window.currentSettings(), Settings{});
    }

    // Real card files now, and then a FIFO put in place of the card file
    // while the window runs.
    std::filesystem::remove(dir_.File(kCardFileName));
    std::filesystem::remove(dir_.File(kSettingsFileName));
    std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + kCardFileName,
                               dir_.File(kCardFileName));
    window_.reset();
    MainWindow& window = Open();
    const std::size_t cards = window.data().CardList().Count();
    ASSERT_GT(cards, 90u);
    std::filesystem::remove(dir_.File(kCardFileName));
    test::MakeFifo(dir_.File(kCardFileName));
    test::FifoWatch watch(fifos, std::chrono::seconds(5));
    Press(15, 38);
    EXPECT_FALSE(watch.TimedOut()) << "the ONLINE lamp waited on a FIFO";
    EXPECT_TRUE(window.currentSettings().online);
    EXPECT_EQ(window.data().CardList().Count(), cards);
    EXPECT_NE(StoredSettings().find("Online=1"), std::string::npos);
    EXPECT_TRUE(reports_.empty());
}

// A data file past the size limit is not read and is named in one report,
// made once the window is up rather than inside its creation.
TEST_F(MainWindowTest, DataFilesTooLargeToReadAreNamedInOneReport)
{
    constexpr auto kPastLimit = static_cast<off_t>(kMaxLineFileBytes) + 1;
    test::MakeSparseFile(dir_.File(kCardFileName), kPastLimit);
    test::MakeSparseFile(dir_.File(kExplanationFileName), kPastLimit);
    MainWindow& window = Open();
    EXPECT_TRUE(reports_.empty());
    QCoreApplication::processEvents();
    const auto tooLarge = [this](const char* name) {
        return QString::fromUtf8("ファイル %1 が大きすぎます")
            .arg(QString::fromStdString(dir_.File(name)));
    };
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], tooLarge(kCardFileName) + "\n" + tooLarge(kExplanationFileName));
    EXPECT_EQ(window.data().CardList().Count(), 0u);

    // The revision file, read at the ONLINE lamp: the cards come unrevised.
    std::filesystem::remove(dir_.File(kCardFileName));
    std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + kCardFileName,
                               dir_.File(kCardFileName));
    test::MakeSparseFile(dir_.File(kRevisionFileName), kPastLimit);
    Press(15, 38);
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[1], tooLarge(kRevisionFileName));
    EXPECT_GT(window.data().CardList().Count(), 90u);
    EXPECT_TRUE(window.currentSettings().online);
}

// Out of memory, in a child process of this test program under an address
// space limit: the window
// must neither abort nor show the library's text, a failed reload must leave
// the card list and the lamp as they were and say so once, and the window
// must go on painting although no thread can be started any more.
[[maybe_unused]] constexpr const char* kOutOfMemoryChild = "QUENDLE_TEST_OUT_OF_MEMORY_DIR";

// The address space this process has mapped, in bytes.
[[maybe_unused]] rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmSize:"))
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

[[maybe_unused]] void OutOfMemoryChild(const std::string& appDir)
{
    MainWindow window(appDir);
    std::vector<QString> reports;
    window.reporter().SetSink([&](const QString& text) { reports.push_back(text); });
    window.show();
    QCoreApplication::processEvents();
    const std::size_t cards = window.data().CardList().Count();
    ASSERT_GT(cards, 90u);

    // A card file far larger than what is left, and room for neither it nor
    // one more thread's stack.
    test::MakeSparseFile(appDir + kCardFileName, off_t{256} << 20);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = MappedBytes() + (rlim_t{6} << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(15, 38));
    EXPECT_FALSE(window.currentSettings().online) << "the lamp must show the list it kept";
    EXPECT_EQ(PixelAt(window.backBuffer(), 15, 38), kLampOff);
    EXPECT_EQ(window.data().CardList().Count(), cards);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QString::fromUtf8("メモリが足りません。カードデータは元のままです。"));

    // The kept list is searched, and the window is painted.
    window.keywordBox()->setText(QString::fromUtf8("番犬"));
    EXPECT_NE(window.resultGrid()->cellText(0), kNoResultsRow);
    window.repaint();
    EXPECT_FALSE(window.grab().isNull());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MainWindowTest, OutOfMemoryIsOneClearMessageAndTheWindowGoesOn)
{
#ifdef QUENDLE_TEST_NO_MEMORY_LIMIT
    GTEST_SKIP() << "this build's allocator does not run under an address space limit";
#else
    if (const char* dir = std::getenv(kOutOfMemoryChild)) {
        OutOfMemoryChild(dir);
        return;
    }
    CopySampleData();
    WriteSettings("OnlineUpdate=0\r\n");
    std::array<char, 4096> self{};
    ASSERT_GT(::readlink("/proc/self/exe", self.data(), self.size() - 1), 0);
    const std::string command =
        "env " + std::string(kOutOfMemoryChild) + "='" + dir_.Path().string() + "/' timeout 60 '" +
        self.data() +
        "' --gtest_filter=MainWindowTest.OutOfMemoryIsOneClearMessageAndTheWindowGoesOn 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    std::array<char, 4096> chunk{};
    while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), child))
        output.append(chunk.data(), got);
    const int status = ::pclose(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
#endif
}

} // namespace
} // namespace qnd
