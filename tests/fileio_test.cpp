#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kErrorText = "could not write the test file";

// A fresh folder per test: ctest runs the cases in parallel.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qnd_fileio_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    void WriteRaw(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(PathOf(name), std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Makes writes past a file size fail with EFBIG while it lives. Unlike
// permission bits this also stops root, so the tests of write failures run
// the same in CI.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Runs a replacement that must fail and checks the error's text.
void ExpectReplaceFails(const std::string& path, const std::string& bytes)
{
    try {
        qnd::ReplaceFileAtomically(path, bytes, kErrorText);
        ADD_FAILURE() << "no FileError for " << path;
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(error.what(), kErrorText);
    }
}

} // namespace

TEST_F(FileIoTest, ReadWholeFileGivesEveryByteOrNothing)
{
    const std::string bytes("a\r\nb\0c\rd\n\x83\x41\xff", 12);
    WriteRaw("data.bin", bytes);
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("data.bin")), bytes);

    WriteRaw("empty", "");
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("empty")), "");

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("missing")), std::nullopt);
    EXPECT_EQ(qnd::ReadWholeFile(dir_.string()), std::nullopt); // a folder
}

TEST_F(FileIoTest, ReplaceCreatesFileWithUmaskPermissions)
{
    // Large enough to take more than one read chunk on the way back.
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    qnd::ReplaceFileAtomically(PathOf("new.ini"), bytes, kErrorText);

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("new.ini")), bytes);
    EXPECT_EQ(ModeOf(PathOf("new.ini")), 0666 & ~CurrentUmask());
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
}

TEST_F(FileIoTest, ReplaceKeepsOldPermissionBits)
{
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
        WriteRaw("old.ini", "old content, longer than the new");
        ASSERT_EQ(::chmod(PathOf("old.ini").c_str(), mode), 0);

        qnd::ReplaceFileAtomically(PathOf("old.ini"), "new", kErrorText);

        EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "new");
        EXPECT_EQ(ModeOf(PathOf("old.ini")), mode) << std::oct << mode;
        EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
    }
}

TEST_F(FileIoTest, FailedWriteLeavesOldFileAndNoTempFile)
{
    WriteRaw("old.ini", "old");
    {
        FileSizeLimit limit(16);
        ExpectReplaceFails(PathOf("old.ini"), std::string(100, 'x'));
    }
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}

TEST_F(FileIoTest, FailedRenameLeavesTargetAndNoTempFile)
{
    // A non-empty folder where the file should go: the temporary file is
    // written, the rename over the folder fails.
    fs::create_directory(dir_ / "target");
    WriteRaw("target/inside", "kept");

    ExpectReplaceFails(PathOf("target"), "new");

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("target/inside")), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
}

TEST_F(FileIoTest, MissingFolderFails)
{
    ExpectReplaceFails(PathOf("no/such/folder/file.ini"), "new");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileIoTest, ReadOnlyFolderFailsForOrdinaryUser)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    WriteRaw("old.ini", "old");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);

    ExpectReplaceFails(PathOf("old.ini"), "new");

    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}
