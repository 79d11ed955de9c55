#pragma once
// The address space a limit (ulimit -v) leaves this process. Under such a
// limit glibc's malloc would give each thread that allocates an arena of
// its own, each reserving 64 MiB: the window's dozen threads alone would
// take some 700 MiB of a limit that the window and its cards fit in many
// times over. And the window must have room to come up: Qt's painting does
// not check every allocation, and a failed one there ends in a crash, not
// in std::bad_alloc.

#include <cstdint>
#include <optional>

namespace qnd {

// The bytes still free under the address-space limit; none without one.
std::optional<std::uint64_t> AddressSpaceLeft();

// Under a limit, every thread shares the few malloc arenas set here. Call it
// first in main(), before any thread exists.
void ShareMallocArenasUnderLimit();

} // namespace qnd
