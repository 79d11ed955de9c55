#pragma once
// Keyword search over card lines. A line matches when it contains the keyword
// ignoring letter case, starting on a character boundary; a keyword with
// hiragana also matches where its katakana form stands.
//
// LineSearcher scans one folded copy of all lines (see search_copy.h) with a
// vector filter, split over a pool of threads, and its results are views of
// the card lines themselves: a keystroke copies no line. The copy is made
// by the load, so that no keystroke waits for it.

#include <search/candidate_scan.h>
#include <search/search_copy.h>
#include <text/keyword_match.h>
#include <text/linelist.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qnd {

class WorkerPool;

// How many runs a scan of a copy of this many bytes is split into on a pool
// of threads threads: about half a megabyte each at the least, and a few
// for each thread, so that a thread the system holds back leaves its share
// to the others.
std::size_t SearchRuns(std::size_t bytes, std::size_t threads);

class LineSearcher {
public:
    explicit LineSearcher(Scanner scanner = Scanner::Fastest);

    // Folds lines into the copy, on pool's threads when there is a pool,
    // unless the copy of these lines is made already, and makes the room a
    // search of them writes its hits into. lines must stay as they are until
    // Invalidate.
    void Build(const LineList& lines, WorkerPool* pool = nullptr);
    // Forgets the copy, keeping its memory for the next one. The owner of the
    // lines calls it before they change: until then Search must be given the
    // same lines.
    void Invalidate() { built_ = false; }
    bool Built() const { return built_; }

    // Replaces results with the lines that match keyword, exactly as
    // ContainsIgnoringCase(line, keyword) || ContainsIgnoringCase(line,
    // ToKatakana(keyword)) would decide, in the order of lines. The scan is
    // split into runs of whole lines (runs 0: as many as pay for the pool's
    // threads), each run on a thread of the pool. Builds the copy first when
    // it is not made.
    void Search(const LineList& lines, std::string_view keyword, LineList& results,
                WorkerPool* pool = nullptr, std::size_t runs = 0);

    // For searches that combine several keywords over parts of the lines:
    // the lines of [first, last), or of among (line indexes in increasing
    // order), that match keyword as Search would decide, appended to hits in
    // order. The copy of lines must be built (Built()); these change
    // nothing, so several threads may run them at once.
    void FindLines(const LineList& lines, std::string_view keyword, std::size_t first,
                   std::size_t last, std::vector<std::size_t>& hits) const;
    void FindAmong(const LineList& lines, std::string_view keyword,
                   std::span<const std::size_t> among, std::vector<std::size_t>& hits) const;

    const SearchCopy& Copy() const { return copy_; }

private:
    // How many lines a run found, on a cache line of its own: each run's
    // thread writes its count while the others write theirs.
    struct alignas(64) RunCount {
        std::size_t hits = 0;
    };

    std::span<const LineRun> Runs(std::size_t count);
    void FillResults(const LineList& lines, LineList& results, WorkerPool* pool);

    CandidateFinder finder_;
    SearchCopy copy_;
    bool built_ = false;
    // The hits of run k, as line numbers, from hits_[runs_[k].first] on: a
    // run finds at most its own lines, so the runs never share a place, and
    // the room for every line is made with the copy, not by a search.
    std::vector<std::uint32_t> hits_;
    std::vector<RunCount> runHits_;
    std::vector<LineRun> runs_; // the copy split into runsAskedFor_ runs (0: not yet)
    std::size_t runsAskedFor_ = 0;
};

} // namespace qnd
