#pragma once
// Finding where a keyword may stand in the folded text of the search: a
// filter on two of its bytes at once and on the boundary bits, so that a
// candidate never begins on the second byte of a character. The vector
// scanners test 16 or 32 positions a step; the plain one is the reference,
// runs on every machine and is the one the others must agree with.

#include <search/search_copy.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace qnd {

// The keyword bytes a scan looks for, and the two positions in it that the
// filter compares: the rarest two, so that few false candidates pass.
struct Needle {
    std::string_view bytes; // not empty
    std::size_t first = 0;  // first <= second < bytes.size()
    std::size_t second = 0;
};

Needle MakeNeedle(std::string_view bytes, const ByteCounts& counts);

enum class Scanner {
    Plain,   // one position at a time (memchr on the first filter byte)
    Sse2,    // 16 positions a step; every x86-64 has it
    Avx2,    // 32 positions a step, where the processor has AVX2
    Fastest, // the widest this processor runs
};

// The scanners this build and this processor can run, Plain first.
std::vector<Scanner> AvailableScanners();

// Candidates are positions q where text[q + first] and text[q + second]
// equal the needle's bytes there and a character begins at q; the caller
// compares the rest of the needle. A finder writes the candidates of
// [from, resume), in order, to out (room for kCandidateRoom) and returns how
// many it wrote; resume > from unless from == to, and the range is done when
// resume == to. to + needle size - 1 must not exceed the text's size. A
// vector finder hands over the candidates of the first stretch of 64
// positions that holds any: a caller that then skips to the next line reads
// none of the bytes it skips, and a common byte costs no call per occurrence.
inline constexpr std::size_t kCandidateRoom = 128;
using CandidateFinder = std::size_t (*)(const SearchCopy& copy, const Needle& needle,
                                        std::size_t from, std::size_t to, std::size_t* out,
                                        std::size_t& resume);

// The finder of scanner, or of the plain scanner where this build or this
// processor lacks it.
CandidateFinder FinderFor(Scanner scanner);

} // namespace qnd
