#pragma once
// Keyword search over card lines. A line matches when it contains the keyword
// ignoring letter case, starting on a character boundary; a keyword with
// hiragana also matches where its katakana form stands.
//
// SearchIndex keeps upper-cased copies of all lines in one buffer so that a
// keystroke costs one memmem pass over the card bytes, not a copy and a
// case conversion of every line.

#include <carddata/linelist.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// True when part occurs in text ignoring letter case, beginning on a
// character boundary of text. Empty text or part: false.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

class SearchIndex {
public:
    // Forgets the copies; the next Search rebuilds them from its lines. The
    // owner of the lines calls it whenever they change: until then Search
    // must be given the same lines.
    void Invalidate();
    // Replaces results with copies of the lines that match keyword, exactly as
    // ContainsIgnoringCase(line, keyword) || ContainsIgnoringCase(line,
    // ToKatakana(keyword)) would decide, in the order of lines.
    void Search(const LineList& lines, std::string_view keyword, LineList& results);

    // How often each byte value occurs in a text: the search looks for the
    // rarest byte of the keyword first.
    using ByteCounts = std::array<std::size_t, 256>;

private:
    class ResultFiller;

    void Build(const LineList& lines);
    void ScanForEither(std::string_view first, std::string_view second,
                       ResultFiller& results) const;
    void BuildKatakanaFold();
    template <typename Accept>
    void Scan(const std::string& haystack, const ByteCounts& counts, std::string_view needle,
              Accept&& accept) const;

    bool built_ = false;
    bool katakanaBuilt_ = false;
    std::string upper_;               // upper-cased lines, each followed by '\n'
    std::string upperKatakana_;       // the same with hiragana folded to katakana
    ByteCounts upperCounts_{};
    ByteCounts upperKatakanaCounts_{};
    std::vector<std::size_t> starts_; // offset of each line in upper_; one more at the end
};

} // namespace qnd
