// The store of an update's four files as one set, stopped as kill -9 would
// stop it after each of its steps, and the start-up recovery that follows.
#include <update/update_store.h>

#include <fileio/file_error.h>
#include <settings/settings.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qnd::Recovery;
using qnd::StoreStep;
using qnd::test::ReadFileBytes;
using qnd::test::TempDir;
using qnd::test::WriteFileBytes;

const std::map<std::string, std::string> kOldFiles{
    {"cardlist_off.csv", "1,a,b,c,OldCard,100\r\n"},
    {"ex_list.csv", "e,OldAbility,old explanation\r\n"},
    {"revlist.csv", "r,OldCard,5,110\r\n"},
    {"card_history.txt", "old history\r\n"},
};
// In the order of the update's file table.
const qnd::UpdateFileBytes kNewBytes{
    "1,a,b,c,NewCard,100\r\n2,a,b,c,Other,200\r\n",
    "e,NewAbility,new explanation\r\n",
    "r,NewCard,5,150\r\n",
    "history 1\r\nhistory 2\r\n",
};
// Shift-JIS bytes, and a blank: the version is written to the journal as it is.
const std::string kNewVersion = "2 \x83\x4a";

// What the child reports by its exit status.
constexpr int kStopped = 17;
constexpr int kCompleted = 0;
constexpr int kThrew = 3;

class UpdateStoreTest : public ::testing::Test {
protected:
    UpdateStoreTest() { PutOldSet(); }

    void PutOldSet() const
    {
        for (const auto& [name, bytes] : kOldFiles)
            WriteFileBytes(dir_.File(name), bytes);
        qnd::Settings settings;
        settings.dataVer = "1";
        qnd::SaveSettings(settings, appDir_);
    }

    // Runs the store in a child process that ends with _exit right after
    // its step number stopAfter (from 1), as a kill -9 there would: no
    // destructor runs and nothing is cleaned up.
    int StoreInAChildStoppingAfter(std::size_t stopAfter) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            qnd::Settings settings = qnd::LoadSettings(appDir_);
            std::size_t steps = 0;
            try {
                qnd::StoreUpdateFiles(appDir_, kNewBytes, kNewVersion, settings, [&](StoreStep) {
                    if (++steps == stopAfter)
                        ::_exit(kStopped);
                });
            } catch (...) {
                ::_exit(kThrew);
            }
            ::_exit(kCompleted);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The data files are either the old set with DataVer 1 or the new set
    // with the new DataVer, and nothing else is in the folder.
    void ExpectOneSet(bool wantNew) const
    {
        std::size_t i = 0;
        for (const qnd::UpdateFile& file : qnd::kUpdateDataFiles) {
            const std::string want = wantNew ? kNewBytes[i++] : kOldFiles.at(file.storedName);
            EXPECT_EQ(ReadFileBytes(dir_.File(file.storedName)), want) << file.storedName;
        }
        EXPECT_EQ(qnd::LoadSettings(appDir_).dataVer, wantNew ? kNewVersion : "1");
        std::vector<std::string> names = Entries();
        std::vector<std::string> wanted{"qnd.ini"};
        for (const auto& [name, bytes] : kOldFiles)
            wanted.push_back(name);
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(names, wanted);
    }

    // The settings' lock file, which every save leaves beside qnd.ini, aside.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            if (entry.path().filename() != "qnd.ini.lock")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (const std::string& name : Entries())
            if (name.starts_with("."))
                names.push_back(name);
        return names;
    }

    TempDir dir_{"qnd_update_store_"};
    std::string appDir_ = dir_.Path().string() + "/";
};

TEST_F(UpdateStoreTest, AStoreStoppedAfterAnyStepIsAllOldOrAllNewAfterTheNextStart)
{
    // The steps of a store that runs to the end.
    std::vector<StoreStep> steps;
    {
        const TempDir scratch("qnd_update_store_steps_");
        qnd::Settings settings;
        qnd::StoreUpdateFiles(scratch.Path().string() + "/", kNewBytes, kNewVersion, settings,
                              [&](StoreStep step) { steps.push_back(step); });
    }
    // Every new file is on the disk before the journal, and the journal
    // before the first rename.
    const std::vector<StoreStep> expected{
        StoreStep::TemporaryWritten, StoreStep::TemporaryWritten, StoreStep::TemporaryWritten,
        StoreStep::TemporaryWritten, StoreStep::JournalWritten,   StoreStep::Renamed,
        StoreStep::Renamed,          StoreStep::Renamed,          StoreStep::Renamed,
        StoreStep::VersionRecorded,  StoreStep::JournalRemoved,
    };
    ASSERT_EQ(steps, expected);

    bool journalWritten = false;
    for (std::size_t k = 1; k <= steps.size(); ++k) {
        SCOPED_TRACE("stopped after step " + std::to_string(k));
        PutOldSet();
        ASSERT_EQ(StoreInAChildStoppingAfter(k), kStopped);
        journalWritten = journalWritten || steps[k - 1] == StoreStep::JournalWritten;
        const bool finished = steps[k - 1] == StoreStep::JournalRemoved;
        const Recovery want = finished         ? Recovery::NothingLeft
                              : journalWritten ? Recovery::Finished
                                               : Recovery::ClearedAway;
        EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), want);
        ExpectOneSet(journalWritten);
        EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::NothingLeft);
    }
}

TEST_F(UpdateStoreTest, AJournalThatIsNotWholeOrCannotBeFinishedIsClearedAway)
{
    const std::string journalPath = dir_.File(qnd::kUpdateJournalName);
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages{
        {"cut to nothing", [](std::string& journal) { journal.clear(); }},
        {"cut in its middle", [](std::string& journal) { journal.resize(journal.size() / 2); }},
        {"without its last line end", [](std::string& journal) { journal.pop_back(); }},
        {"one byte changed", [](std::string& journal) { journal[30] ^= 1; }},
        {"a line more after its end", [](std::string& journal) { journal += "end\n"; }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        PutOldSet();
        ASSERT_EQ(StoreInAChildStoppingAfter(5), kStopped); // right after the journal
        std::string journal = ReadFileBytes(journalPath);
        damage(journal);
        WriteFileBytes(journalPath, journal);
        EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
        ExpectOneSet(false);
    }

    // A complete journal, but one of its new files is gone before any was
    // renamed: the old set stays whole.
    PutOldSet();
    ASSERT_EQ(StoreInAChildStoppingAfter(5), kStopped);
    const std::vector<std::string> temporaries = TemporaryFiles();
    ASSERT_EQ(temporaries.size(), kOldFiles.size());
    fs::remove(dir_.Path() / temporaries[0]);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
    ExpectOneSet(false);
}

TEST_F(UpdateStoreTest, AFullDiskAtTheJournalLeavesTheOldSetAndNoTemporaryFile)
{
    // Every new file fits under the limit, the journal does not.
    for (const std::string& bytes : kNewBytes)
        ASSERT_LT(bytes.size(), 300u);
    qnd::Settings settings = qnd::LoadSettings(appDir_);
    try {
        const qnd::test::FileSizeLimit limit(300);
        qnd::StoreUpdateFiles(appDir_, kNewBytes, kNewVersion, settings);
        ADD_FAILURE() << "no FileError";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ファイル " + appDir_ + qnd::kUpdateJournalName + " を作成できません");
    }
    EXPECT_EQ(settings.dataVer, "1");
    ExpectOneSet(false);
}

TEST_F(UpdateStoreTest, OnlyTheStoresOwnStaleTemporaryFilesAreRemoved)
{
    const std::vector<std::string> ours{".cardlist_off.csv.Ab3dEf", ".card_history.txt.000000",
                                        ".qnd_update.journal.zZ9yY8"};
    // Names close to ours that are not: a user's own files.
    const std::vector<std::string> theirs{
        ".cardlist_off.csv.bak",        "cardlist_off.csv.Ab3dEf",
        ".cardlist_off.csv.Ab3dEf.old", ".cardlist_off.csv.Ab3dE",
        ".cardlist_off.csv.Ab-dEf",     ".mycards.csv.Ab3dEf",
        ".cardlist_off.csvxAb3dEf",     "notes.txt",
    };
    for (const std::string& name : ours)
        WriteFileBytes(dir_.File(name), std::string(100, 'x'));
    for (const std::string& name : theirs)
        WriteFileBytes(dir_.File(name), name);
    // Of our pattern, but a folder and a link: not files the store makes.
    fs::create_directory(dir_.Path() / ".ex_list.csv.Qwerty");
    fs::create_symlink("notes.txt", dir_.Path() / ".revlist.csv.Link00");

    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
    for (const std::string& name : ours)
        EXPECT_FALSE(fs::exists(dir_.Path() / name)) << name;
    for (const std::string& name : theirs)
        EXPECT_EQ(ReadFileBytes(dir_.File(name)), name);
    EXPECT_TRUE(fs::is_directory(dir_.Path() / ".ex_list.csv.Qwerty"));
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / ".revlist.csv.Link00"));
    for (const auto& [name, bytes] : kOldFiles)
        EXPECT_EQ(ReadFileBytes(dir_.File(name)), bytes) << name;
    EXPECT_EQ(qnd::LoadSettings(appDir_).dataVer, "1");
}

TEST_F(UpdateStoreTest, RecoveryLeavesAStoreOfAnotherCopyAlone)
{
    WriteFileBytes(dir_.File(".cardlist_off.csv.Ab3dEf"), "being written");
    const int folder = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::OtherCopyBusy);
    EXPECT_TRUE(fs::exists(dir_.Path() / ".cardlist_off.csv.Ab3dEf"));
    ::close(folder);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
}

TEST_F(UpdateStoreTest, ALinkedDataFileStaysALinkToTheNewBytes)
{
    fs::create_directory(dir_.Path() / "mine");
    fs::rename(dir_.Path() / "ex_list.csv", dir_.Path() / "mine" / "explanations.csv");
    fs::create_symlink("mine/explanations.csv", dir_.Path() / "ex_list.csv");
    qnd::Settings settings = qnd::LoadSettings(appDir_);

    qnd::StoreUpdateFiles(appDir_, kNewBytes, kNewVersion, settings);
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / "ex_list.csv"));
    EXPECT_EQ(ReadFileBytes(dir_.File("mine/explanations.csv")), kNewBytes[1]);
    EXPECT_EQ(ReadFileBytes(dir_.File("cardlist_off.csv")), kNewBytes[0]);
    EXPECT_EQ(settings.dataVer, kNewVersion);
    EXPECT_EQ(qnd::LoadSettings(appDir_).dataVer, kNewVersion);
    EXPECT_FALSE(fs::exists(dir_.Path() / qnd::kUpdateJournalName));
}

} // namespace
