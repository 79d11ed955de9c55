#pragma once
// Folding one run of lines into its place in the search copy, the part of
// the load that each thread does on its own. Two ways give the same bytes,
// bits and counts: a character at a time through tables (every machine),
// and 64 bytes at a time with AVX2, where a character's bounds, the ASCII
// upper-casing and the bit maps come from vector compares and only the few
// two-byte characters the fold changes go through the tables.

#include <search/search_copy.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qnd {

inline constexpr unsigned char kFirstFoldedLead = 0x81; // every folded two-byte code has
inline constexpr unsigned char kLastFoldedLead = 0x84;  // a lead byte in this range

// A folded two-byte character: its code, and whether it was hiragana.
struct FoldedPair {
    std::uint16_t code;
    bool wasHiragana;
};

// The fold as tables, so that a character costs a look-up rather than a
// walk over the mapping runs.
struct FoldTables {
    FoldTables();

    std::array<bool, 256> lead{};
    std::array<char, 256> single{};
    std::array<std::array<FoldedPair, 256>, kLastFoldedLead - kFirstFoldedLead + 1> pair{};
};

const FoldTables& Tables(); // built once, read by every thread

// The bit maps are written a 64-bit word at a time, as the vector scanners
// read them: bit pos % 64 of word pos / 64, which on a little-endian machine
// is bit pos % 8 of byte pos / 8.
inline constexpr std::size_t kWordBits = 64;

// One word of each bit map that a run does not fill alone: its first when
// the run does not start at a multiple of 64, its last when it does not end
// at one. Such words are put together once every run is done.
struct PartialWord {
    std::size_t index = 0;
    std::uint64_t boundaries = 0;
    std::uint64_t hiragana = 0;
};

struct RunOutput {
    ByteCounts counts{};
    std::vector<PartialWord> partial;
};

// Folds the lines of run into their place in copy (laid out already): each
// character as UpperCase and ToKatakana would leave it (a lead byte with no
// byte after it stands alone and stays as it is), each line followed by
// '\n'; the run's bits, counts and shared words go to output.
using RunFold = void (*)(std::span<const std::string_view> lines, const LineRun& run,
                         SearchCopy& copy, RunOutput& output);

void FoldRunPlain(std::span<const std::string_view> lines, const LineRun& run, SearchCopy& copy,
                  RunOutput& output);
// The vector fold, or nullptr where this build or this processor lacks it.
RunFold VectorRunFold();

} // namespace qnd
