// The store of an update's four files as one set, stopped as kill -9 would
// stop it after each of its steps, and the start-up recovery that follows,
// also of journals planted by someone else.
#include <update/update_journal.h>
#include <update/update_manifest.h>
#include <update/update_recovery.h>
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
#include <sys/resource.h>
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

    // ex_list.csv as a link to a file in a folder of the user's, where the
    // store writes its temporary file.
    void LinkExplanations() const
    {
        fs::create_directory(dir_.Path() / kLinkFolder);
        fs::rename(dir_.Path() / "ex_list.csv", dir_.Path() / kLinkFolder / "explanations.csv");
        fs::create_symlink(std::string(kLinkFolder) + "/explanations.csv",
                           dir_.Path() / "ex_list.csv");
    }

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
        const fs::path linkFolder = dir_.Path() / kLinkFolder;
        if (fs::exists(linkFolder)) {
            wanted.push_back(kLinkFolder);
            std::vector<std::string> linked;
            for (const auto& entry : fs::directory_iterator(linkFolder))
                linked.push_back(entry.path().filename().string());
            EXPECT_EQ(linked, std::vector<std::string>{"explanations.csv"});
        }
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

    static constexpr const char* kLinkFolder = "mine";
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
    // The journal names every file before it is made; DataVer is on the
    // disk before the first rename.
    const std::vector<StoreStep> expected{
        StoreStep::JournalWritten,   StoreStep::TemporaryWritten, StoreStep::TemporaryWritten,
        StoreStep::TemporaryWritten, StoreStep::TemporaryWritten, StoreStep::VersionRecorded,
        StoreStep::Renamed,          StoreStep::Renamed,          StoreStep::Renamed,
        StoreStep::Renamed,          StoreStep::JournalRemoved,
    };
    ASSERT_EQ(steps, expected);

    // The same with a data file that is a link: its temporary file lies
    // beside the link's target, outside the data folder, and must be found
    // again after a crash at any step.
    for (const bool linked : {false, true}) {
        if (linked)
            LinkExplanations();
        std::size_t written = 0;
        for (std::size_t k = 1; k <= steps.size(); ++k) {
            SCOPED_TRACE((linked ? "linked, stopped after step " : "stopped after step ") +
                         std::to_string(k));
            PutOldSet();
            ASSERT_EQ(StoreInAChildStoppingAfter(k), kStopped);
            written += steps[k - 1] == StoreStep::TemporaryWritten;
            const bool allWritten = written == kNewBytes.size();
            const bool finished = steps[k - 1] == StoreStep::JournalRemoved;
            const Recovery want = finished     ? Recovery::NothingLeft
                                  : allWritten ? Recovery::Finished
                                               : Recovery::ClearedAway;
            EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), want);
            ExpectOneSet(allWritten);
            EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::NothingLeft);
        }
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
        ASSERT_EQ(StoreInAChildStoppingAfter(5), kStopped); // every new file written
        std::string journal = ReadFileBytes(journalPath);
        damage(journal);
        WriteFileBytes(journalPath, journal);
        EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
        ExpectOneSet(false);
    }

    // A whole journal, but one of its new files is gone before any was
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

// A planted journal, whole and with the right end line, that names other
// files than the four, or a version that is no version line. Recovery
// once renamed whatever such a journal named. Now it is no journal: it
// goes, and nothing it names is touched but the store's own temporary
// files in the data folder.
TEST_F(UpdateStoreTest, APlantedJournalNamingOtherFilesTouchesNone)
{
    const TempDir outside("qnd_update_store_outside_");
    const std::string victim = outside.File("victim.txt");
    struct Plant {
        const char* what;
        std::string target;    // of the first entry, as the journal gives it
        std::string temporary; // beside it
        std::string version = "5";
    };
    const std::string data = dir_.Path().string();
    const std::vector<Plant> plants{
        {"an absolute path", victim, outside.File(".victim.txt.Plant0")},
        {"a path above the data folder", "../" + outside.Path().filename().string() + "/victim.txt",
         "../" + outside.Path().filename().string() + "/.victim.txt.Plant0"},
        {"qnd.ini", appDir_ + "qnd.ini", appDir_ + ".qnd.ini.Plant0"},
        {"a user's notes", appDir_ + "notes.txt", appDir_ + ".notes.txt.Plant0"},
        {"a version that adds lines to qnd.ini", appDir_ + "cardlist_off.csv",
         appDir_ + ".cardlist_off.csv.Plant0", "5\r\nOnlineUpdate=0\r\n[evil]"},
        {"an empty version", appDir_ + "cardlist_off.csv", appDir_ + ".cardlist_off.csv.Plant0",
         ""},
    };
    const std::string planted = "[qnd]\r\nOnlineUpdate=0\r\n";
    // A relative path was once taken against the working folder.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(dir_.Path());
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        PutOldSet();
        WriteFileBytes(victim, "the user's own");
        WriteFileBytes(dir_.File("notes.txt"), "the user's own");
        qnd::Journal journal{plant.version, {}};
        for (std::size_t i = 0; i < journal.entries.size(); ++i) {
            const std::string name = qnd::kUpdateDataFiles[i].storedName;
            journal.entries[i] = {appDir_ + "." + name + ".Plant" + std::to_string(i),
                                  appDir_ + name, planted.size(), qnd::Sha256Hex(planted)};
        }
        journal.entries[0].target = plant.target;
        journal.entries[0].temporary = plant.temporary;
        for (const qnd::JournalEntry& entry : journal.entries)
            WriteFileBytes(entry.temporary, planted);
        WriteFileBytes(dir_.File(qnd::kUpdateJournalName), qnd::ComposeJournal(appDir_, journal));

        EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
        EXPECT_EQ(ReadFileBytes(victim), "the user's own");
        EXPECT_EQ(ReadFileBytes(dir_.File("notes.txt")), "the user's own");
        const qnd::Settings settings = qnd::LoadSettings(appDir_);
        EXPECT_TRUE(settings.onlineUpdate);
        EXPECT_EQ(ReadFileBytes(dir_.File("qnd.ini")).find("evil"), std::string::npos);
        fs::remove(dir_.File("notes.txt"));
        // Outside the data folder nothing is removed either; inside it,
        // only the store's and the settings' own temporary files go.
        if (!plant.temporary.starts_with(appDir_)) {
            EXPECT_EQ(ReadFileBytes(fs::absolute(plant.temporary).string()), planted);
            fs::remove(plant.temporary);
        }
        if (plant.temporary.ends_with(".notes.txt.Plant0")) {
            EXPECT_EQ(ReadFileBytes(plant.temporary), planted);
            fs::remove(plant.temporary);
        }
        ExpectOneSet(false);
    }
    fs::current_path(workingFolder);
}

// A real journal is under 1 KB; a huge one cost gigabytes and seconds at
// every start. Measured in a child, whose peak memory is its own.
TEST_F(UpdateStoreTest, AHugeJournalIsClearedUnread)
{
    qnd::test::MakeSparseFile(dir_.File(qnd::kUpdateJournalName), 100 << 20);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(qnd::RecoverUnfinishedUpdate(appDir_) == Recovery::ClearedAway ? 0 : 1);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak KB of the recovery";
    ExpectOneSet(false);
}

// A save killed between its temporary file and the rename leaves
// ".qnd.ini.XXXXXX"; it goes at the next start, but never while another
// copy holds the settings lock, whose save it may be.
TEST_F(UpdateStoreTest, ASettingsSaveLeftoverGoesWhenNoCopyIsSaving)
{
    const std::string leftover = dir_.File(".qnd.ini.Kill3d");
    WriteFileBytes(leftover, "[qnd]\r\nDataVer=half\r\n");
    WriteFileBytes(dir_.File(".qnd.ini.bak"), "a user's copy");
    {
        const qnd::FileLock saving(dir_.File("qnd.ini"), std::chrono::milliseconds(0));
        ASSERT_TRUE(saving.Held());
        const pid_t child = ::fork();
        if (child == 0) // another process: the lock is not its own
            ::_exit(qnd::RecoverUnfinishedUpdate(appDir_) == Recovery::OtherCopyBusy ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(fs::exists(leftover));
    }
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::ClearedAway);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(ReadFileBytes(dir_.File(".qnd.ini.bak")), "a user's copy");
    EXPECT_EQ(qnd::LoadSettings(appDir_).dataVer, "1");
}

// DataVer is written before the first rename, so settings that cannot be
// written leave the old set whole, with nothing of the store behind.
TEST_F(UpdateStoreTest, SettingsThatCannotBeWrittenLeaveTheOldSet)
{
    const qnd::Settings before = qnd::LoadSettings(appDir_);
    qnd::Settings settings = before;
    // The settings file grows past the limit, the data files do not.
    WriteFileBytes(dir_.File("qnd.ini"), qnd::test::ReadFileBytes(dir_.File("qnd.ini")) +
                                             std::string(2000, ';') + "\r\n");
    const std::string ini = ReadFileBytes(dir_.File("qnd.ini"));
    try {
        const qnd::test::FileSizeLimit limit(ini.size() + 1);
        qnd::StoreUpdateFiles(appDir_, kNewBytes, kNewVersion, settings);
        ADD_FAILURE() << "no FileError";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()), appDir_ + "qnd.ini に書き込めません");
    }
    EXPECT_EQ(settings, before);
    EXPECT_EQ(ReadFileBytes(dir_.File("qnd.ini")), ini);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), Recovery::NothingLeft);
    for (const auto& [name, bytes] : kOldFiles)
        EXPECT_EQ(ReadFileBytes(dir_.File(name)), bytes) << name;
}

} // namespace
