#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <settings/settings.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <filesystem>
#include <optional>
#include <string>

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

    const qnd::test::TempDir dir_{"qnd_settings_"};
    std::string appDir_ = dir_.Path().string() + "/";
};

const qnd::Settings kDefaults{.Online = false,
                              .StayOnTop = false,
                              .OnlineUpdate = true,
                              .AutoIMEControl = true,
                              .AutoFocus = true,
                              .noScrollBar = false,
                              .DataVer = "0"};

// Every field differs from its neighbours, so a swapped key shows.
const qnd::Settings kMixed{.Online = true,
                           .StayOnTop = false,
                           .OnlineUpdate = false,
                           .AutoIMEControl = true,
                           .AutoFocus = false,
                           .noScrollBar = true,
                           .DataVer = "20240101"};

} // namespace

TEST_F(SettingsTest, MissingFileOrSectionGivesDefaults)
{
    EXPECT_EQ(qnd::LoadSettings(appDir_), kDefaults);
    EXPECT_EQ(LoadFrom("[other]\r\nOnline=1\r\nDataVer=7\r\n"), kDefaults);
}

TEST_F(SettingsTest, KeysAreFoundInAnyLetterCase)
{
    qnd::Settings expected{.Online = true,
                           .StayOnTop = true,
                           .OnlineUpdate = false,
                           .AutoIMEControl = false,
                           .AutoFocus = false,
                           .noScrollBar = true,
                           .DataVer = "x"};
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
        EXPECT_EQ(loaded.Online, c.value.value_or(false)) << c.text;
        EXPECT_EQ(loaded.OnlineUpdate, c.value.value_or(true)) << c.text;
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
        EXPECT_EQ(LoadFrom(c.file).DataVer, c.dataVer) << c.file;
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
    expectedLoad.DataVer = "5";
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
        EXPECT_EQ(qnd::LoadSettings(appDir_), settings) << settings.DataVer;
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
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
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
