#include <startup/address_space.h>

#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>

namespace qnd {

namespace {

// Two: the main thread's and one for all the others.
constexpr int kArenasUnderLimit = 2;

std::optional<rlim_t> AddressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

// What this process has mapped, from the kernel's own account.
std::uint64_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmSize:"))
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

} // namespace

std::optional<std::uint64_t> AddressSpaceLeft()
{
    const std::optional<rlim_t> limit = AddressSpaceLimit();
    if (!limit)
        return std::nullopt;
    const std::uint64_t mapped = MappedBytes();
    return mapped < *limit ? *limit - mapped : 0;
}

void ShareMallocArenasUnderLimit()
{
    if (AddressSpaceLimit())
        ::mallopt(M_ARENA_MAX, kArenasUnderLimit);
}

} // namespace qnd
