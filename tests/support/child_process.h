// A test's body in a child process of its own, for what a test cannot undo
// in the test program: an address-space limit, a limit of processes, another
// user. The child is the test program started again (gtest's "threadsafe"
// death-test style), so it runs the test from its beginning up to the call,
// with a QApplication and threads of its own, and then the body alone; it
// passes when the body's checks pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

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

// Runs body in a child process and expects it to pass: to end with no
// failed check, no signal and no exception.
inline void ExpectPassesInChild(const std::function<void()>& body)
{
    const auto child = [&] {
        // Only the child's stderr reaches the parent's report of it.
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        try {
            body();
        } catch (...) {
            ADD_FAILURE() << "the child's body threw";
        }
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

} // namespace qnd::test
