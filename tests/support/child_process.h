// A test's body in a child process of its own, for what a test cannot undo
// in the test program: an address-space limit, a limit of processes, another
// user. The child is the test program started again (gtest's "threadsafe"
// death-test style), so it runs the test from its beginning up to the call,
// with a QApplication and threads of its own, and then the body alone; it
// passes when the body's checks pass.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qnd::test {

// The address space this process has mapped, in bytes.
inline rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmSize:"))
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Leaves this process headroom bytes of address space beyond what it has
// mapped now. For a child only.
inline bool LimitAddressSpace(rlim_t headroom)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = MappedBytes() + headroom;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// No thread or process more: the limit of processes at 0, as the user
// nobody when run as root, whom the limit does not bind. For a child only;
// what it reads must be readable by others.
inline bool RefuseThreads()
{
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        return false;
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}

using MallocSettings = std::array<std::pair<const char*, const char*>, 3>;

// Runs body in a child process and expects it to pass: to end with no
// failed check, no signal and no exception. gtest reports nothing from a
// death-test child, so the child writes its failed checks to stderr, which
// the parent shows.
inline void ExpectPassesInChild(const std::function<void()>& body)
{
    const auto child = [&] {
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            try {
                body();
            } catch (...) {
                ADD_FAILURE() << "the child's body threw";
            }
        }
        int failed = 0;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& result = results.GetTestPartResult(i);
            if (!result.failed())
                continue;
            ++failed;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.message());
        }
        std::fflush(nullptr);
        std::_Exit(failed == 0 ? 0 : 1);
    };
    // The child's malloc keeps one arena and hands freed memory back at
    // once, so that what an address-space limit leaves is what the child can
    // have: a thread's own arena reserves 64 MiB in advance, and freed
    // memory kept in the heap is room the limit does not see.
    const MallocSettings plain{{{"MALLOC_ARENA_MAX", "1"},
                                {"MALLOC_MMAP_THRESHOLD_", "131072"},
                                {"MALLOC_TRIM_THRESHOLD_", "131072"}}};
    for (const auto& [name, value] : plain)
        ::setenv(name, value, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    for (const auto& [name, value] : plain)
        ::unsetenv(name);
}

} // namespace qnd::test
