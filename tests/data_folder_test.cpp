// The data folder rule over real folders: which folder becomes AppDir, where
// an installed program's data lies, and how the user's folder is filled from
// it without ever replacing what the user has.
#include <fileio/data_folder.h>
#include <fileio/file_error.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qnd::test::ReadFileBytes;
using qnd::test::WriteFileBytes;

// The program's own lists: the four data files, and the settings besides
// as a sign of a portable folder.
constexpr std::array<const char*, 4> kDataFiles = {"cardlist_off.csv", "ex_list.csv", "revlist.csv",
                                                   "card_history.txt"};
constexpr std::array<const char*, 5> kPortableSigns = {
    "cardlist_off.csv", "ex_list.csv", "revlist.csv", "card_history.txt", "qnd.ini"};

std::string Folder(const fs::path& path)
{
    return path.string() + "/";
}

class DataFolderTest : public ::testing::Test {
protected:
    // <tmp>/<prefix>/bin/quendle and <tmp>/<prefix>/share/quendle/ holding
    // the three files an installation brings (no card_history.txt).
    std::string MakeInstall(const std::string& prefix)
    {
        const fs::path root = dir_.Path() / prefix;
        fs::create_directories(root / "bin");
        fs::create_directories(root / "share/quendle");
        WriteFileBytes((root / "bin/quendle").string(), "an executable");
        for (const char* name : {"cardlist_off.csv", "ex_list.csv", "revlist.csv"})
            WriteFileBytes((root / "share/quendle" / name).string(), InstalledBytes(name));
        return Folder(root / "bin");
    }

    static std::string InstalledBytes(const std::string& name)
    {
        return "installed " + name + "\r\n";
    }

    std::string UserDir() const { return Folder(dir_.Path() / "home/.local/share/quendle"); }

    const qnd::test::TempDir dir_{"qnd_datafolder_"};
};

TEST_F(DataFolderTest, PortableFolderIsOneHoldingAnyDataFileOrTheSettings)
{
    struct Case {
        std::vector<const char*> beside; // files beside the executable
        bool portable;
    };
    const Case cases[] = {
        {{}, false},
        {{"quendle"}, false},
        {{"quendle", "cardlist_off.csv"}, true},
        {{"quendle", "qnd.ini"}, true},
        {{"revlist.csv"}, true},
        {{"card_history.txt"}, true},
        {{"quendle", "cardlist_off.csv.bak", "QND.INI"}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path exe = dir_.Path() / ("case" + std::to_string(index++));
        fs::create_directories(exe);
        for (const char* name : c.beside)
            WriteFileBytes((exe / name).string(), "x");
        const std::string exeDir = Folder(exe);
        SCOPED_TRACE(exeDir);
        EXPECT_EQ(qnd::IsPortableFolder(exeDir, kPortableSigns), c.portable);
        EXPECT_EQ(qnd::ChooseAppDir(exeDir, dir_.File("user"), kPortableSigns),
                  c.portable ? exeDir : dir_.File("user") + "/");
    }
}

TEST_F(DataFolderTest, WithoutAUserFolderTheExecutablesFolderStays)
{
    const std::string exeDir = MakeInstall("usr");
    EXPECT_EQ(qnd::ChooseAppDir(exeDir, "", kPortableSigns), exeDir);
    EXPECT_EQ(qnd::ChooseAppDir(exeDir, UserDir(), kPortableSigns), UserDir());
}

TEST(InstalledDataDir, IsShareQuendleBesideTheExecutablesBinFolder)
{
    struct Case {
        const char* exeDir;
        const char* dataDir;
    };
    const Case cases[] = {
        {"/usr/bin/", "/usr/share/quendle/"},
        {"/usr/local/bin/", "/usr/local/share/quendle/"},
        {"/tmp/unpacked/usr/bin/", "/tmp/unpacked/usr/share/quendle/"},
        {"/opt/quendle/bin", "/opt/quendle/share/quendle/"},
        {"/opt/./quendle/bin//", "/opt/quendle/share/quendle/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnd::InstalledDataDir(c.exeDir), c.dataDir) << c.exeDir;
}

// An installation moved elsewhere after it was made still finds its data,
// and a first start fills a user folder that did not exist yet.
TEST_F(DataFolderTest, FirstStartOfAMovedInstallationCopiesItsData)
{
    const std::string exeDir = MakeInstall("moved/elsewhere");
    const std::string appDir = qnd::ChooseAppDir(exeDir, UserDir(), kPortableSigns);
    ASSERT_EQ(appDir, UserDir());

    qnd::SeedDataFolder(appDir, qnd::InstalledDataDir(exeDir), kDataFiles);

    for (const char* name : {"cardlist_off.csv", "ex_list.csv", "revlist.csv"})
        EXPECT_EQ(ReadFileBytes(appDir + name), InstalledBytes(name)) << name;
    EXPECT_FALSE(fs::exists(appDir + "card_history.txt")) << "not installed, so not made";
    EXPECT_FALSE(fs::exists(appDir + "qnd.ini"));
}

// What the user has (an update they downloaded, their settings) survives:
// only the missing files are copied.
TEST_F(DataFolderTest, SeedingNeverReplacesAFileTheUserHas)
{
    const std::string exeDir = MakeInstall("usr");
    fs::create_directories(UserDir());
    const std::string updatedCards = "downloaded cards\r\n";
    WriteFileBytes(UserDir() + "cardlist_off.csv", updatedCards);
    WriteFileBytes(UserDir() + "card_history.txt", "history\r\n");
    WriteFileBytes(UserDir() + "qnd.ini", "[qnd]\r\nOnline=1\r\n");

    qnd::SeedDataFolder(UserDir(), qnd::InstalledDataDir(exeDir), kDataFiles);
    qnd::SeedDataFolder(UserDir(), qnd::InstalledDataDir(exeDir), kDataFiles);

    EXPECT_EQ(ReadFileBytes(UserDir() + "cardlist_off.csv"), updatedCards);
    EXPECT_EQ(ReadFileBytes(UserDir() + "card_history.txt"), "history\r\n");
    EXPECT_EQ(ReadFileBytes(UserDir() + "qnd.ini"), "[qnd]\r\nOnline=1\r\n");
    EXPECT_EQ(ReadFileBytes(UserDir() + "ex_list.csv"), InstalledBytes("ex_list.csv"));
    EXPECT_EQ(ReadFileBytes(UserDir() + "revlist.csv"), InstalledBytes("revlist.csv"));
}

// A user folder that cannot be made (a file stands where its parent should
// be: this stops root too) fails at the first copy, with that file's path.
TEST_F(DataFolderTest, AFolderThatCannotBeMadeReportsTheFirstFile)
{
    const std::string exeDir = MakeInstall("usr");
    WriteFileBytes(dir_.File("blocked"), "a file, not a folder");
    const std::string appDir = dir_.File("blocked") + "/quendle/";
    try {
        qnd::SeedDataFolder(appDir, qnd::InstalledDataDir(exeDir), kDataFiles);
        FAIL() << "no error raised";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ファイル " + appDir + "cardlist_off.csv を作成できません");
    }
}

// A copy that fails half-way (the disk full, here a file size limit) leaves
// the files copied before it, no partial file of its own, and tries none
// after it.
TEST_F(DataFolderTest, ACopyThatFailsStopsSeedingWithItsPath)
{
    const std::string exeDir = MakeInstall("usr");
    const std::string dataDir = qnd::InstalledDataDir(exeDir);
    WriteFileBytes(dataDir + "ex_list.csv", std::string(64 * 1024, 'x'));
    std::string message;
    {
        const qnd::test::FileSizeLimit limit(1024);
        try {
            qnd::SeedDataFolder(UserDir(), dataDir, kDataFiles);
        } catch (const qnd::FileError& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "ファイル " + UserDir() + "ex_list.csv を作成できません");
    EXPECT_EQ(ReadFileBytes(UserDir() + "cardlist_off.csv"), InstalledBytes("cardlist_off.csv"));
    EXPECT_FALSE(fs::exists(UserDir() + "ex_list.csv"));
    EXPECT_FALSE(fs::exists(UserDir() + "revlist.csv"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(UserDir()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"cardlist_off.csv"}) << "no temporary file left";
}

} // namespace
