// Helpers shared by the test programs: Shift-JIS text from UTF-8 literals,
// a private temporary folder per test, a file size limit that makes writes
// fail, and raw file access that does not go through the code under test.
#pragma once

#include <carddata/cp932.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/resource.h>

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
