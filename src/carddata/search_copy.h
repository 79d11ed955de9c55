#pragma once
// The text the keyword search scans: every card line upper-cased and with
// hiragana folded to katakana, each followed by '\n', in one buffer; a bit
// for every byte that says whether a character begins there; where each
// line starts; and how often each byte value occurs. Built in one pass over
// the lines, so one copy serves every keyword, in hiragana or not.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qnd {

// How often each byte value occurs in a text: the search filters on the
// rarest bytes of the keyword, and a byte that never occurs ends it at once.
using ByteCounts = std::array<std::size_t, 256>;

struct SearchCopy {
    // Bytes readable past Size() in Text() and bytes past the last bit in
    // Boundaries(), so that a scanner may load whole vectors near the end.
    static constexpr std::size_t kTextPadding = 64;
    static constexpr std::size_t kBoundaryPadding = 16;

    const char* Text() const { return text.get(); }
    const std::uint8_t* Boundaries() const { return boundaries.get(); }
    std::size_t Size() const { return size; }
    std::size_t LineCount() const { return starts.size() - 1; }
    bool BeginsCharacter(std::size_t pos) const { return (boundaries[pos >> 3] >> (pos & 7)) & 1; }

    std::unique_ptr<char[]> text; // folded lines, each followed by '\n', then padding
    // Bit pos % 8 of byte pos / 8: a character begins at pos.
    std::unique_ptr<std::uint8_t[]> boundaries;
    std::size_t size = 0;
    std::vector<std::size_t> starts; // offset of each line; one more at the end (size)
    ByteCounts counts{};
};

// How many threads build the copy of a text of this many bytes: one per
// core up to a few, fewer for a small text, at least one.
std::size_t CopyBuildWorkers(std::size_t bytes);

// The copy of lines, or nothing when cancel turned true while it was being
// built (every thread reads it every few hundred lines). The lines are split
// into runs at line starts, one for each of workers threads (0: as many as
// CopyBuildWorkers says); the copy is the same whatever their number.
std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            const std::atomic<bool>* cancel = nullptr,
                                            std::size_t workers = 0);

} // namespace qnd
