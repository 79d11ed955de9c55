// Helpers shared by the test programs: Shift-JIS text from UTF-8 literals,
// a private temporary folder per test, a file size limit that makes writes
// fail, a test run again as an ordinary user, and raw file access that does
// not go through the code under test.
#pragma once

#include <text/cp932.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds whose allocator ends the process when an address space limit
// refuses it memory, instead of failing the allocation: the tests of running
// out of memory do not run there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUENDLE_TEST_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUENDLE_TEST_NO_MEMORY_LIMIT 1
#endif
#endif

namespace qnd::test {

// Code page text of a UTF-8 literal, through iconv: tables checked with it
// are checked against iconv's CP932 mapping, not against themselves.
inline std::string Sjis(std::string_view utf8)
{
    auto converted = FromUtf8(utf8);
    if (!converted) {
        ADD_FAILURE() << "not in CP932: " << utf8;
        return "";
    }
    return *converted;
}

// A fresh folder per test, since ctest runs the cases in parallel. Throws
// when the folder cannot be made, which fails the test before its body runs.
class TempDir {
public:
    explicit TempDir(std::string_view prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder " + pattern);
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        // A test may have left the folder read-only; removal needs it writable.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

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

// Permission bits do not stop root, and the suite runs as root in CI. A test
// about them starts with
//     if (qnd::test::RanAsOrdinaryUser()) return;
// As root, this runs the same test again in a child process as the user
// nobody (through setpriv), expects it to pass, and returns true: the body is
// then skipped here. As any other user it returns false and the body runs.
// The child must report exactly one passed test, so a filter that selects
// nothing cannot pass for a run.
inline bool RanAsOrdinaryUser()
{
    if (::geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::array<char, 4096> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        ADD_FAILURE() << "cannot find the test program";
        return true;
    }
    const std::string command = "setpriv --reuid=nobody --regid=nogroup --clear-groups '" +
                                std::string(self.data(), static_cast<std::size_t>(length)) +
                                "' --gtest_filter='" + name + "' 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return true;
    }
    std::string output;
    std::array<char, 4096> chunk{};
    while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), child))
        output.append(chunk.data(), got);
    const int status = ::pclose(child);
    std::cout << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << command;
    return true;
}

// Makes a FIFO at path; the test fails when it cannot.
inline void MakeFifo(const std::string& path)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << "could not make the FIFO " << path;
}

// A watch on code that must not wait on FIFOs. Should the time pass before
// the watch ends, each FIFO is opened for writing and closed: a reader
// stuck in open or read gets its end of file, so a failing test ends instead
// of hanging, and TimedOut() says so.
class FifoWatch {
public:
    FifoWatch(std::vector<std::string> fifos, std::chrono::milliseconds limit)
        : fifos_(std::move(fifos))
        , thread_([this, limit] { Watch(limit); })
    {
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    ~FifoWatch() { Stop(); }

    // Ends the watch; true when the time had passed.
    bool TimedOut()
    {
        Stop();
        return timedOut_;
    }

private:
    void Watch(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, limit, [this] { return stop_; }))
            return;
        timedOut_ = true;
        // Until a reader is there, a non-blocking open for writing fails.
        while (!stop_) {
            for (const std::string& fifo : fifos_) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            stopped_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; });
        }
    }
    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    std::vector<std::string> fifos_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    bool timedOut_ = false;
    std::thread thread_; // last: it starts when the rest exists
};

// Makes a sparse file of this many bytes (all zero): a file larger than a
// reader's limit without the disk space.
inline void MakeSparseFile(const std::string& path, off_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << "could not create " << path;
    const int truncated = ::ftruncate(fd, bytes);
    ::close(fd);
    ASSERT_EQ(truncated, 0) << "could not size " << path;
}

// Replaces the file with exactly these bytes.
inline void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << "could not write " << path;
}

// The file's bytes; a file that cannot be opened fails the test.
inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "could not open " << path;
        return "";
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace qnd::test
