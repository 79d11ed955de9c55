// The store and the settings save in a data folder whose file system keeps
// no locks: flock fails with ENOLCK, through a library preloaded into this
// program. Both go on as a single copy would, so the data files and DataVer
// never part; once the store renamed the files and then refused to save the
// settings, every later start gave the same error.
#include <update/update_recovery.h>
#include <update/update_store.h>

#include <settings/settings.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qnd::test::ReadFileBytes;
using qnd::test::TempDir;
using qnd::test::WriteFileBytes;

constexpr int kStopped = 17;

class NoLocksTest : public ::testing::Test {
protected:
    NoLocksTest()
    {
        for (std::size_t i = 0; i < kNew.size(); ++i)
            WriteFileBytes(appDir_ + qnd::kUpdateDataFiles[i].storedName, "old\r\n");
        qnd::Settings settings;
        settings.dataVer = "1";
        qnd::SaveSettings(settings, appDir_);
    }

    void SetUp() override
    {
        // The shim is in place, or nothing here means anything.
        const int fd = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(locked, -1);
        ASSERT_EQ(error, ENOLCK);
    }

    void ExpectNewSet() const
    {
        for (std::size_t i = 0; i < kNew.size(); ++i)
            EXPECT_EQ(ReadFileBytes(appDir_ + qnd::kUpdateDataFiles[i].storedName), kNew[i]);
        EXPECT_EQ(qnd::LoadSettings(appDir_).dataVer, "2");
        EXPECT_FALSE(fs::exists(appDir_ + qnd::kUpdateJournalName));
    }

    const qnd::UpdateFileBytes kNew{"cards 2\r\n", "explanations 2\r\n", "revisions 2\r\n",
                                    "history 2\r\n"};
    TempDir dir_{"qnd_no_locks_"};
    std::string appDir_ = dir_.Path().string() + "/";
};

TEST_F(NoLocksTest, SettingsAreSavedWithoutALock)
{
    EXPECT_EQ(qnd::SettingsLock(appDir_).State(), qnd::LockState::Unsupported);
    qnd::Settings settings = qnd::LoadSettings(appDir_);
    settings.stayOnTop = true;
    qnd::SaveSettings(settings, appDir_);
    EXPECT_TRUE(qnd::LoadSettings(appDir_).stayOnTop);
}

TEST_F(NoLocksTest, AStoreRecordsDataVerWithItsFiles)
{
    qnd::Settings settings = qnd::LoadSettings(appDir_);
    qnd::StoreUpdateFiles(appDir_, kNew, "2", settings);
    EXPECT_EQ(settings.dataVer, "2");
    ExpectNewSet();
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), qnd::Recovery::NothingLeft);
}

// Killed between its renames: the next start finishes it without a lock.
TEST_F(NoLocksTest, AStoppedStoreIsFinishedAtTheNextStart)
{
    const pid_t child = ::fork();
    if (child == 0) {
        qnd::Settings settings = qnd::LoadSettings(appDir_);
        int renamed = 0;
        try {
            qnd::StoreUpdateFiles(appDir_, kNew, "2", settings, [&](qnd::StoreStep step) {
                if (step == qnd::StoreStep::Renamed && ++renamed == 2)
                    ::_exit(kStopped);
            });
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kStopped);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDir_), qnd::Recovery::Finished);
    ExpectNewSet();
}

} // namespace

// Runs the tests with the shim preloaded: the program starts itself again
// with it when it is not in place yet.
int main(int argc, char** argv)
{
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (preloaded == nullptr ||
        std::string(preloaded).find(QUENDLE_FLOCK_SHIM) == std::string::npos) {
        ::setenv("LD_PRELOAD", QUENDLE_FLOCK_SHIM, 1);
        // A sanitizer's runtime would otherwise insist on coming first.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        return 127;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
