#pragma once
// Keyword search over card lines. A line matches when it contains the keyword
// ignoring letter case, starting on a character boundary; a keyword with
// hiragana also matches where its katakana form stands.
//
// SearchIndex scans one folded copy of all lines (see search_copy.h) with a
// vector filter, and its results are views of the card lines themselves: a
// keystroke copies no line. The copy can be built on a worker thread right
// after a load, so that the first keystroke does not pay for it.

#include <carddata/candidate_scan.h>
#include <carddata/search_copy.h>
#include <text/keyword_match.h>
#include <text/linelist.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace qnd {

class SearchIndex {
public:
    explicit SearchIndex(Scanner scanner = Scanner::Fastest);
    ~SearchIndex();
    SearchIndex(SearchIndex&&) noexcept;
    SearchIndex& operator=(SearchIndex&&) noexcept;

    // Starts building the copy of lines on a worker thread, unless a copy is
    // built or being built already. lines must stay as they are until
    // Invalidate.
    void StartBuilding(const LineList& lines);
    // Stops a build in progress and forgets the copy; the next Search or
    // StartBuilding makes it again. The owner of the lines calls it before
    // they change: until then Search must be given the same lines.
    void Invalidate();
    // Replaces results with the lines that match keyword, exactly as
    // ContainsIgnoringCase(line, keyword) || ContainsIgnoringCase(line,
    // ToKatakana(keyword)) would decide, in the order of lines. Waits for a
    // build in progress, or builds the copy itself when there is none.
    void Search(const LineList& lines, std::string_view keyword, LineList& results);

private:
    class Background;

    const SearchCopy& Copy(const LineList& lines);

    CandidateFinder finder_;
    std::unique_ptr<SearchCopy> copy_;
    std::unique_ptr<Background> background_;
};

} // namespace qnd
