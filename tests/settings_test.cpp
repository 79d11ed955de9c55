#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <settings/settings.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using qnd::test::FileSizeLimit;

const std::string kIniName = "qnd.ini";

class SettingsTest : public ::testing::Test {
protected:
    std::string IniPath() const { return appDir_ + kIniName; }
    std::optional<std::string> IniBytes() const { return qnd::ReadWholeFile(IniPath()); }

    void WriteIni(const std::string& bytes) const { qnd::test::WriteFileBytes(IniPath(), bytes); }

    qnd::Settings LoadFrom(const std::string& bytes) const
    {
        WriteIni(bytes);
        return qnd::LoadSettings(appDir_);
    }

    // Saves and expects the write error; its text must name the file.
    void ExpectSaveFails(const qnd::Settings& settings) const
    {
        try {
            qnd::SaveSettings(settings, appDir_);
            ADD_FAILURE() << "no FileError";
        } catch (const qnd::FileError& error) {
            EXPECT_EQ(error.what(), IniPath() + " に書き込めません");
        }
    }

    // The folder's entries but the lock file, which saves leave in place:
    // a failed save leaves no temporary file behind.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            if (entry.path().filename() != kIniName + ".lock")
                names.push_back(entry.path().filename().string());
        return names;
    }

    const qnd::test::TempDir dir_{"qnd_settings_"};
    std::string appDir_ = dir_.Path().string() + "/";
};

const qnd::Settings kDefaults{.online = false,
                              .stayOnTop = false,
                              .onlineUpdate = true,
                              .autoImeControl = true,
                              .autoFocus = true,
                              .noScrollBar = false,
                              .dataVer = "0"};

// Every field differs from its neighbours, so a swapped key shows.
const qnd::Settings kMixed{.online = true,
                           .stayOnTop = false,
                           .onlineUpdate = false,
                           .autoImeControl = true,
                           .autoFocus = false,
                           .noScrollBar = true,
                           .dataVer = "20240101"};

} // namespace

TEST_F(SettingsTest, MissingFileOrSectionGivesDefaults)
{
    EXPECT_EQ(qnd::LoadSettings(appDir_), kDefaults);
    EXPECT_EQ(LoadFrom("[other]\r\nOnline=1\r\nDataVer=7\r\n"), kDefaults);
}

TEST_F(SettingsTest, KeysAreFoundInAnyLetterCase)
{
    qnd::Settings expected{.online = true,
                           .stayOnTop = true,
                           .onlineUpdate = false,
                           .autoImeControl = false,
                           .autoFocus = false,
                           .noScrollBar = true,
                           .dataVer = "x"};
    EXPECT_EQ(LoadFrom("[QND]\r\nONLINE=1\r\nSTAYONTOP=1\r\nONLINEUPDATE=0\r\n"
                       "AUTOIMECONTROL=0\r\nAUTOFOCUS=0\r\nNOSCROLLBAR=1\r\nDATAVER=x\r\n"),
              expected);
}

TEST_F(SettingsTest, BooleanValuesFollowTheWholeNumberRule)
{
    struct Case {
        const char* text;
        std::optional<bool> value; // nothing: the key's default
    };
    const Case cases[] = {
        {"1", true},
        {"2", true},
        {"-1", true},
        {"0x10", true},
        {"$ff", true},
        {"0XFFFFFFFF", true},
        {"-2147483648", true},
        {"0", false},
        {"$0", false},
        {"0x0", false},
        {"-0", false},
        {"\"0\"", false},
        {"yes", {}},
        {"true", {}},
        {"on", {}},
        {"", {}},
        {"1a", {}},
        {"99999999999", {}},
        {"0x100000000", {}},
        {"2147483648", {}},
        {"0x", {}},
    };
    for (const Case& c : cases) {
        // Online defaults to false and OnlineUpdate to true, so a default
        // taken for a number (or the reverse) shows in one of them.
        qnd::Settings loaded = LoadFrom("[qnd]\r\nOnline=" + std::string(c.text) +
                                        "\r\nOnlineUpdate=" + c.text + "\r\n");
        EXPECT_EQ(loaded.online, c.value.value_or(false)) << c.text;
        EXPECT_EQ(loaded.onlineUpdate, c.value.value_or(true)) << c.text;
    }
}

TEST(ParseWholeNumber, AcceptsOnlyWhole32BitNumbers)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"  42", 42},
        {"\t-7", -7},
        {"+15", 15},
        {"000000000000000000001", 1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$ff", 255},
        {"0x7FFFFFFF", 2147483647},
        {"0XFFFFFFFF", -1},
        {"0x00000000000000000010", 16},
        {"-0x10", -16},
        {"+$A", 10},
        {"", {}},
        {"   ", {}},
        {"+", {}},
        {"-", {}},
        {"$", {}},
        {"0x", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"0x100000000", {}},
        {"99999999999", {}},
        {"1 ", {}},
        {"1a", {}},
        {"0x1g", {}},
        {"- 1", {}},
        {"1.0", {}},
        {"x10", {}},
        {"0x-1", {}},
        {"$$1", {}},
        {"--1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnd::ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(SettingsTest, DataVerDefaultsOnlyWhenMissing)
{
    struct Case {
        const char* file;
        const char* dataVer;
    };
    const Case cases[] = {
        {"[qnd]\r\nOnline=1\r\n", "0"},
        {"[qnd]\r\nDataVer=\r\n", ""},
        {"[qnd]\r\nDataVer = \"20240101\" \r\n", "20240101"},
        {"[qnd]\r\nDataVer=\x83\x5d\x83\x41\r\n", "\x83\x5d\x83\x41"}, // ゾア
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFrom(c.file).dataVer, c.dataVer) << c.file;
}

TEST_F(SettingsTest, FirstSaveWritesTheKeysInOrder)
{
    struct Case {
        qnd::Settings settings;
        const char* file;
    };
    const Case cases[] = {
        {kDefaults, "[qnd]\r\nver=1.0.0.4\r\nOnline=0\r\nStayOnTop=0\r\nOnlineUpdate=1\r\n"
                    "AutoIMEControl=1\r\nAutoFocus=1\r\nnoScrollBar=0\r\nDataVer=0\r\n"},
        {kMixed, "[qnd]\r\nver=1.0.0.4\r\nOnline=1\r\nStayOnTop=0\r\nOnlineUpdate=0\r\n"
                 "AutoIMEControl=1\r\nAutoFocus=0\r\nnoScrollBar=1\r\nDataVer=20240101\r\n"},
    };
    for (const Case& c : cases) {
        fs::remove(IniPath());
        qnd::SaveSettings(c.settings, appDir_);
        EXPECT_EQ(IniBytes(), c.file);
    }
}

TEST_F(SettingsTest, SaveKeepsTheRestOfTheFile)
{
    qnd::Settings loaded = LoadFrom("; written by hand\r\n"
                                    "[window]\r\n"
                                    "left=10\r\n"
                                    "\r\n"
                                    "[QND]\r\n"
                                    "DataVer = \"5\"\r\n"
                                    "Ver=0.9\r\n"
                                    "noScrollBar=1\r\n"
                                    "; a note\r\n"
                                    "custom=keep me\r\n"
                                    "ONLINE=yes\r\n"
                                    "\r\n"
                                    "[tail]\r\n"
                                    "Online=1\r\n");
    qnd::Settings expectedLoad = kDefaults;
    expectedLoad.noScrollBar = true;
    expectedLoad.dataVer = "5";
    EXPECT_EQ(loaded, expectedLoad);

    qnd::SaveSettings(kMixed, appDir_);

    EXPECT_EQ(IniBytes(), "; written by hand\r\n"
                          "[window]\r\n"
                          "left=10\r\n"
                          "\r\n"
                          "[QND]\r\n"
                          "DataVer=20240101\r\n"
                          "Ver=1.0.0.4\r\n"
                          "noScrollBar=1\r\n"
                          "; a note\r\n"
                          "custom=keep me\r\n"
                          "ONLINE=1\r\n"
                          "StayOnTop=0\r\n"
                          "OnlineUpdate=0\r\n"
                          "AutoIMEControl=1\r\n"
                          "AutoFocus=0\r\n"
                          "\r\n"
                          "[tail]\r\n"
                          "Online=1\r\n");
    EXPECT_EQ(qnd::LoadSettings(appDir_), kMixed);
}

TEST_F(SettingsTest, SavedFileReadsBackTheSameSettings)
{
    qnd::Settings allOn{true, true, true, true, true, true, "\x83\x5d\x83\x41 2"}; // ゾア 2
    qnd::Settings allOff{false, false, false, false, false, false, ""};
    // Values that reading would trim or unquote are written inside quotes.
    qnd::Settings blanks{false, false, true, true, true, false, " 2026.1 "};
    qnd::Settings quoted{false, false, true, true, true, false, "'v2'"};
    for (const qnd::Settings& settings : {kDefaults, kMixed, allOn, allOff, blanks, quoted}) {
        qnd::SaveSettings(settings, appDir_);
        EXPECT_EQ(qnd::LoadSettings(appDir_), settings) << settings.dataVer;
    }
}

// The save is one replacement of the file, so a save that does not fit
// leaves the previous file whole, not a mix of old and new keys.
TEST_F(SettingsTest, FailedSaveLeavesThePreviousFileAsItWas)
{
    const struct {
        const char* what;
        std::string previous;
    } cases[] = {
        // Any new content is longer than the old file.
        {"a first write over a short file", "[qnd]\r\nOnline=1\r\n"},
        // Room for a file of the previous size: every boolean key alone
        // would fit, the save with its longer DataVer does not.
        {"a save over a complete file", "[qnd]\r\nver=1.0.0.4\r\nOnline=0\r\nStayOnTop=1\r\n"
                                        "OnlineUpdate=1\r\nAutoIMEControl=1\r\nAutoFocus=1\r\n"
                                        "noScrollBar=0\r\nDataVer=3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.previous);
        {
            FileSizeLimit limit(c.previous.size());
            ExpectSaveFails(kMixed);
        }
        EXPECT_EQ(IniBytes(), c.previous);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{kIniName});
    }
}

TEST_F(SettingsTest, ReadOnlySettingsFileIsLeftAsTheUserFrozeIt)
{
    if (qnd::test::RanAsOrdinaryUser())
        return;
    const std::string frozen = "[qnd]\r\nOnline=1\r\n";
    WriteIni(frozen);
    fs::permissions(IniPath(), fs::perms::owner_read | fs::perms::group_read);

    ExpectSaveFails(kMixed);

    EXPECT_EQ(IniBytes(), frozen);
    EXPECT_EQ(fs::status(IniPath()).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{kIniName});
}

// A settings file kept elsewhere (a dotfiles folder, say) and linked into
// AppDir stays linked and gets the new settings.
TEST_F(SettingsTest, LinkedSettingsFileIsWrittenThroughTheLink)
{
    fs::create_directory(dir_.Path() / "kept");
    const std::string target = (dir_.Path() / "kept" / "my.ini").string();
    qnd::test::WriteFileBytes(target, "[other]\r\nx=1\r\n");
    fs::create_symlink("kept/my.ini", IniPath());

    qnd::SaveSettings(kMixed, appDir_);

    EXPECT_TRUE(fs::is_symlink(IniPath()));
    EXPECT_EQ(qnd::LoadSettings(appDir_), kMixed);
    EXPECT_TRUE(qnd::test::ReadFileBytes(target).starts_with("[other]\r\nx=1\r\n[qnd]\r\n"));
}

TEST_F(SettingsTest, MissingFolderFailsWithItsPath)
{
    appDir_ += "missing/";
    ExpectSaveFails(kDefaults);
    EXPECT_FALSE(fs::exists(appDir_));
}

// Two copies of the program on one AppDir, as two processes: each save
// writes what that copy changed over the file as the other left it.
class TwoCopies : public SettingsTest {
protected:
    // Runs body in a child process; it passes when body returns true.
    static pid_t Start(const std::function<bool()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            bool passed = false;
            try {
                passed = body();
            } catch (...) {
            }
            ::_exit(passed ? 0 : 1);
        }
        return child;
    }
    static bool Passed(pid_t child)
    {
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
};

// The case that offered one update twice: copy A updates to version 3,
// then copy B, started before that, switches ONLINE.
TEST_F(TwoCopies, ASaveKeepsTheOtherCopysDataVerAndOptions)
{
    qnd::SaveSettings(kDefaults, appDir_);
    qnd::Settings b = qnd::LoadSettings(appDir_);
    qnd::Settings bSaved = b;

    ASSERT_TRUE(Passed(Start([this] {
        qnd::Settings a = qnd::LoadSettings(appDir_);
        qnd::Settings aSaved = a;
        a.dataVer = "3";
        a.noScrollBar = true;
        qnd::SaveSettings(a, appDir_, &aSaved);
        return aSaved == a;
    })));

    b.online = true;
    qnd::SaveSettings(b, appDir_, &bSaved);
    qnd::Settings expected = kDefaults;
    expected.dataVer = "3";
    expected.noScrollBar = true;
    expected.online = true;
    EXPECT_EQ(qnd::LoadSettings(appDir_), expected);
    EXPECT_EQ(bSaved, b);
}

// Saves at the same time take turns under the lock: neither copy's last
// value is lost to the other's read and write of the whole file. The first
// copy saves all the time, so that the second one's saves, its last among
// them, fall while the first has read the file and not yet replaced it.
TEST_F(TwoCopies, SavesAtTheSameTimeLoseNothing)
{
    qnd::SaveSettings(kDefaults, appDir_);
    constexpr int kSaves = 30;
    constexpr int kBusySaves = 300;
    const auto copy = [this](bool first) {
        return [this, first] {
            qnd::Settings mine = qnd::LoadSettings(appDir_);
            qnd::Settings saved = mine;
            for (int i = 1; i <= (first ? kBusySaves : kSaves); ++i) {
                if (first)
                    mine.stayOnTop = i % 2 == 1;
                else
                    mine.dataVer = std::to_string(i);
                qnd::SaveSettings(mine, appDir_, &saved);
            }
            return true;
        };
    };
    const pid_t a = Start(copy(true));
    const pid_t b = Start(copy(false));
    EXPECT_TRUE(Passed(a));
    EXPECT_TRUE(Passed(b));
    const qnd::Settings stored = qnd::LoadSettings(appDir_);
    EXPECT_FALSE(stored.stayOnTop); // the last save of the first copy
    EXPECT_EQ(stored.dataVer, std::to_string(kSaves));
}

// Without what it saved last, a save writes every key, as one copy alone
// always has.
TEST_F(TwoCopies, ASaveWithoutItsLastSavedSettingsWritesThemAll)
{
    WriteIni("[qnd]\r\nDataVer=7\r\nOnline=1\r\n");
    qnd::SaveSettings(kDefaults, appDir_);
    EXPECT_EQ(qnd::LoadSettings(appDir_), kDefaults);
}
