// AppDir at start-up: an update's store that a crash stopped is finished in
// the user's data folder before anything there is read.
#include <startup/app_dir.h>
#include <update/update_recovery.h>
#include <update/update_store.h>

#include <settings/settings.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qnd::test::ReadFileBytes;
using qnd::test::TempDir;
using qnd::test::WriteFileBytes;

constexpr int kStopped = 17;

// The test program's folder holds no data, so AppDir is the user's folder
// under XDG_DATA_HOME. Each test case runs in a process of its own.
TEST(SetUpAppDir, FinishesAStoppedUpdateAndClearsItsLeftoversFirst)
{
    const TempDir home("qnd_app_dir_home_");
    ASSERT_EQ(::setenv("XDG_DATA_HOME", home.Path().c_str(), 1), 0);
    const fs::path userDir = home.Path() / "quendle";
    fs::create_directory(userDir);
    const std::string appDir = userDir.string() + "/";
    qnd::UpdateFileBytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        WriteFileBytes(appDir + qnd::kUpdateDataFiles[i].storedName, "old\r\n");
        bytes[i] = "new " + std::to_string(i) + "\r\n";
    }
    // Stopped right after it recorded DataVer, before its first rename, as
    // by kill -9.
    const pid_t child = ::fork();
    if (child == 0) {
        qnd::Settings settings;
        qnd::StoreUpdateFiles(appDir, bytes, "7", settings, [](qnd::StoreStep step) {
            if (step == qnd::StoreStep::VersionRecorded)
                ::_exit(kStopped);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kStopped);
    WriteFileBytes(appDir + ".revlist.csv.Stale0", "an earlier stopped update");

    int argc = 1;
    char name[] = "app_dir_test";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    const qnd::AppDirSetup setup = qnd::SetUpAppDir();

    EXPECT_EQ(setup.appDir, appDir);
    EXPECT_TRUE(setup.error.isEmpty()) << setup.error.toStdString();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(ReadFileBytes(appDir + qnd::kUpdateDataFiles[i].storedName), bytes[i]);
    EXPECT_EQ(qnd::LoadSettings(appDir).dataVer, "7");
    EXPECT_FALSE(fs::exists(userDir / qnd::kUpdateJournalName));
    EXPECT_FALSE(fs::exists(userDir / ".revlist.csv.Stale0"));
}

} // namespace
