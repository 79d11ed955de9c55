#pragma once
// The text the keyword search scans: every card line upper-cased and with
// hiragana folded to katakana, each followed by '\n', in one buffer; a bit
// for every byte that says whether a character begins there, and one that
// says whether a katakana character there stood as hiragana in the card
// line; where each line starts; and how often each byte value occurs. Built
// in one pass over the lines, so one copy serves every keyword, in hiragana
// or not, without a second look at the card bytes.

#include <search/page_buffer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qnd {

class WorkerPool;

// How often each byte value occurs in a text: the search filters on the
// rarest bytes of the keyword, and a byte that never occurs ends it at once.
using ByteCounts = std::array<std::size_t, 256>;

// Where a line starts in the copy. A copy is about as large as the card
// file it is made from, which the load limits to far below 4 GiB, so the
// offsets take 32 bits: the table of a million lines is 4 MB, not 8.
using LineStarts = std::vector<std::uint32_t>;
inline constexpr std::size_t kLargestCopy = UINT32_MAX;

struct SearchCopy {
    // Bytes readable past Size() in Text() and bytes past the last bit in
    // the bit maps, so that a scanner may load whole vectors near the end.
    static constexpr std::size_t kTextPadding = 64;
    static constexpr std::size_t kBitPadding = 16;

    const char* Text() const { return text.Data(); }
    const std::uint8_t* Boundaries() const { return Bits(boundaries); }
    const std::uint8_t* FromHiragana() const { return Bits(hiragana); }
    std::size_t Size() const { return size; }
    std::size_t LineCount() const { return starts.size() - 1; }
    bool BeginsCharacter(std::size_t pos) const { return Bit(boundaries, pos); }
    // True at the lead byte of a katakana character that was hiragana.
    bool WasHiragana(std::size_t pos) const { return Bit(hiragana, pos); }
    // Bytes of each bit map, padding included.
    std::size_t BitBytes() const { return size / 8 + kBitPadding; }

    PageBuffer text;       // folded lines, each followed by '\n', then padding
    PageBuffer boundaries; // bit pos % 8 of byte pos / 8: a character begins at pos
    PageBuffer hiragana;   // the same layout: the character at pos was hiragana
    std::size_t size = 0;
    LineStarts starts; // offset of each line; one more at the end (size)
    ByteCounts counts{};

private:
    static const std::uint8_t* Bits(const PageBuffer& buffer)
    {
        return reinterpret_cast<const std::uint8_t*>(buffer.Data());
    }
    static bool Bit(const PageBuffer& buffer, std::size_t pos)
    {
        return (Bits(buffer)[pos >> 3] >> (pos & 7)) & 1;
    }
};

// How many runs the fold of a text of this many bytes is worth splitting
// into: one for a small text, since a run must take longer than handing it
// to a thread.
std::size_t FoldRuns(std::size_t bytes, std::size_t threads);

// How each run of lines is folded; every path gives the same copy. Vector
// goes 64 bytes a step where the processor has AVX2 (Plain elsewhere).
enum class FoldPath {
    Plain,   // a character at a time through tables: the reference
    Vector,  // 64 bytes a step
    Fastest, // the fastest this processor runs
};

// The paths this build and this processor can run, Plain first.
std::vector<FoldPath> AvailableFoldPaths();

// Folds lines into copy, reusing its buffers where they are large enough;
// throws std::length_error for lines of more than kLargestCopy bytes.
// The lines are split into runs at line starts (runs 0: as many as
// FoldRuns says for the pool's threads), run on pool's threads, or on the
// calling thread without a pool; the copy is the same whatever the runs.
void FoldIntoSearchCopy(std::span<const std::string_view> lines, SearchCopy& copy,
                        WorkerPool* pool = nullptr, std::size_t runs = 0,
                        FoldPath path = FoldPath::Fastest);

// A new copy of lines, folded on the calling thread in runs runs.
std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            std::size_t runs = 1,
                                            FoldPath path = FoldPath::Fastest);

// Runs [first, last) of lines, starting at byte from and ending before byte
// to of a text laid out by starts; about the same number of bytes each, at
// most count of them, none empty.
struct LineRun {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t from = 0;
    std::size_t to = 0;
};
std::vector<LineRun> SplitIntoRuns(const LineStarts& starts, std::size_t count);

} // namespace qnd
