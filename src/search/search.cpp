#include <search/search.h>

#include <search/worker_pool.h>
#include <text/cp932.h>
#include <text/keyword_match.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>

namespace qnd {
namespace {

std::span<const std::string_view> Span(const LineList& lines)
{
    return {lines.begin(), lines.end()};
}

// The line that holds pos, stepping forward from line (which starts at or
// before pos): matches come in line order, so the step is mostly none or
// short, and a long one gallops.
std::size_t LineAt(const LineStarts& starts, std::size_t line, std::size_t pos)
{
    if (starts[line + 1] > pos)
        return line;
    const std::size_t count = starts.size() - 1;
    std::size_t step = 1;
    while (line + step < count && starts[line + step] <= pos) {
        line += step;
        step *= 2;
    }
    const auto last =
        starts.begin() + static_cast<std::ptrdiff_t>(std::min(line + step, count) + 1);
    return static_cast<std::size_t>(
               std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(line), last, pos) -
               starts.begin()) -
           1;
}

// Equal texts of the same length, compared without a call: the keywords
// are a few bytes long.
inline bool SameShortBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The forms of a keyword the search compares. The folded copy holds text
// with hiragana turned to katakana, so a place where the folded keyword
// stands may hold the keyword, its katakana form, or neither (hiragana where
// the keyword has katakana, or a mix). The copy's hiragana bits decide:
// the katakana form stands where none of its katakana was hiragana, the
// keyword as typed where exactly its own hiragana was.
struct KeywordForms {
    explicit KeywordForms(std::string_view keyword)
        : upper(UpperCase(keyword))
        , folded(ToKatakana(upper))
        , loneLead(EndsInLoneLeadByte(upper))
    {
        for (std::size_t at = 0; at < folded.size(); at += CharLength(folded, at)) {
            if (CharLength(folded, at) == 2 && IsKatakanaFoldTarget(CodeAt(folded, at)))
                kana.push_back({at, CodeAt(upper, at) != CodeAt(folded, at)});
        }
    }

    // The bytes to find in the copy. A lone lead byte at the end is left
    // out: the fold may have changed the lead byte it matches.
    std::string_view Needle() const
    {
        return loneLead ? std::string_view(folded).substr(0, folded.size() - 1)
                        : std::string_view(folded);
    }

    // True when the card line, upper-cased, holds the keyword or its
    // katakana form at at, a character boundary with folded.size() bytes
    // of the line from there. Only a keyword ending in a lone lead byte
    // needs the card bytes: no bit tells what that byte matched.
    bool AtCardBytes(std::string_view line, std::size_t at, std::string& scratch) const
    {
        const std::string_view bytes = line.substr(at, folded.size());
        if (SameShortBytes(bytes, folded) || SameShortBytes(bytes, upper))
            return true;
        scratch.assign(bytes);
        UpperCaseInPlace(scratch);
        return scratch == upper || scratch == folded;
    }

    // True when the folded keyword found at at in the copy stands there as
    // the keyword or as its katakana form.
    bool AtKanaBits(const SearchCopy& copy, std::size_t at) const
    {
        bool asKatakana = true;
        bool asTyped = true;
        for (const Kana& k : kana) {
            const bool was = copy.WasHiragana(at + k.at);
            asKatakana = asKatakana && !was;
            asTyped = asTyped && was == k.typedAsHiragana;
        }
        return asKatakana || asTyped;
    }

    static std::uint16_t CodeAt(std::string_view text, std::size_t at)
    {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(text[at]) << 8 |
                                          static_cast<unsigned char>(text[at + 1]));
    }

    // A katakana character of the folded keyword, and whether the keyword
    // had it in hiragana.
    struct Kana {
        std::size_t at;
        bool typedAsHiragana;
    };

    std::string upper;
    std::string folded;
    bool loneLead;
    std::vector<Kana> kana;
};

// The needle's bytes at text, which has padding to read past its end: a
// short needle is compared by two overlapping words rather than a call.
inline bool SameBytes(const char* text, std::string_view needle)
{
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kHalf = sizeof(std::uint32_t);
    const std::size_t n = needle.size();
    if (n >= kHalf && n < kWord) {
        std::uint32_t a = 0, b = 0, c = 0, d = 0;
        std::memcpy(&a, text, kHalf);
        std::memcpy(&b, needle.data(), kHalf);
        std::memcpy(&c, text + n - kHalf, kHalf);
        std::memcpy(&d, needle.data() + n - kHalf, kHalf);
        return a == b && c == d;
    }
    if (n < kWord || n > 2 * kWord)
        return std::memcmp(text, needle.data(), n) == 0;
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
    std::memcpy(&a, text, kWord);
    std::memcpy(&b, needle.data(), kWord);
    std::memcpy(&c, text + n - kWord, kWord);
    std::memcpy(&d, needle.data() + n - kWord, kWord);
    return a == b && c == d;
}

bool AnyByteAbsent(std::string_view bytes, const ByteCounts& counts)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [&](char c) { return counts[static_cast<unsigned char>(c)] == 0; });
}

// The candidates of [from, to) one by one, taken from the finder a batch
// at a time.
class CandidateStream {
public:
    CandidateStream(const SearchCopy& copy, CandidateFinder finder, const Needle& needle,
                    std::size_t from, std::size_t to)
        : copy_(copy)
        , finder_(finder)
        , needle_(needle)
        , resume_(from)
        , to_(to)
    {
    }

    // The first candidate at or after from (never before an earlier
    // answer), or to.
    std::size_t Next(std::size_t from)
    {
        for (;;) {
            while (next_ < count_) {
                const std::size_t q = batch_[next_++];
                if (q >= from)
                    return q;
            }
            if (resume_ >= to_)
                return to_;
            count_ = finder_(copy_, needle_, std::max(from, resume_), to_, batch_.data(), resume_);
            next_ = 0;
        }
    }

private:
    const SearchCopy& copy_;
    CandidateFinder finder_;
    const Needle& needle_;
    std::array<std::size_t, kCandidateRoom> batch_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t resume_;
    std::size_t to_;
};

// Places in the copy where the needle stands within one line, in [from, to).
class PlaceFinder {
public:
    PlaceFinder(const SearchCopy& copy, CandidateFinder finder, const Needle& needle,
                std::size_t matchLength, std::size_t from, std::size_t to)
        : copy_(copy)
        , needle_(needle)
        , candidates_(copy, finder, needle, from, to)
        , restToCompare_(needle.bytes.size() > 2) // the filter compares two bytes
        , matchLength_(matchLength)
        , to_(to)
    {
    }

    std::size_t End() const { return to_; }

    // The first place at or after from where the needle stands and
    // matchLength bytes fit before its line's end, with line set to the line
    // that holds it (line starts at or before from); or End().
    std::size_t Next(std::size_t from, std::size_t& line)
    {
        while (from < to_) {
            const std::size_t at = candidates_.Next(from);
            if (at == to_)
                return to_;
            if (restToCompare_ && !SameBytes(copy_.Text() + at, needle_.bytes)) {
                from = at + 1;
                continue;
            }
            line = LineAt(copy_.starts, line, at);
            const std::size_t next = copy_.starts[line + 1]; // after the line's '\n'
            if (at + matchLength_ < next)
                return at;
            from = next; // runs past the line end: no later place in it fits either
        }
        return to_;
    }

    // The first place on a line after line, with line set to its line.
    std::size_t NextLine(std::size_t& line)
    {
        const std::size_t from = copy_.starts[line + 1];
        ++line; // holds from: most matching lines are close together
        return Next(from, line);
    }

private:
    const SearchCopy& copy_;
    const Needle& needle_;
    CandidateStream candidates_;
    bool restToCompare_;
    std::size_t matchLength_;
    std::size_t to_;
};

// How a place where the needle stands in the copy is confirmed.
enum class Confirm {
    None,      // the needle is the whole keyword and holds no katakana
    KanaBits,  // the copy's hiragana bits decide
    CardBytes, // the card line's own bytes decide
};

// A run must take longer than handing it to a thread for the split to pay:
// about a tenth of a millisecond of reading. A few runs for each thread
// let the threads that are quick take the share of one that is held back.
constexpr std::size_t kBytesPerSearchRunAtLeast = 512 * 1024;
constexpr std::size_t kSearchRunsPerThread = 4;
// Filling the results pays a thread of its own from about this many lines.
constexpr std::size_t kResultLinesPerThreadAtLeast = 32 * 1024;

// The line numbers fit 32 bits: a line list is read from a file of at most
// kMaxLineFileBytes, which holds no more lines than bytes.
static_assert(kMaxLineFileBytes <= std::numeric_limits<std::uint32_t>::max());

// The lines of one run that match, in order, into hits; returns how many.
// Everything the loop changes is its own: the run's threads write only to
// their own stretch of the hits.
std::size_t SearchRun(const SearchCopy& copy, const LineList& lines, CandidateFinder finder,
                      const Needle& needle, const KeywordForms& forms, Confirm confirm,
                      const LineRun& run, std::size_t end, std::uint32_t* hits)
{
    const std::size_t to = std::min(run.to, end);
    if (run.from >= to)
        return 0;
    PlaceFinder places(copy, finder, needle, forms.folded.size(), run.from, to);
    std::size_t line = run.first;
    std::size_t count = 0;
    std::string scratch;
    const auto confirmed = [&](std::size_t at) {
        switch (confirm) {
        case Confirm::None:
            return true;
        case Confirm::KanaBits:
            return forms.AtKanaBits(copy, at);
        case Confirm::CardBytes:
            return forms.AtCardBytes(lines.Get(line), at - copy.starts[line], scratch);
        }
        return false;
    };
    std::size_t at = places.Next(run.from, line);
    while (at < places.End()) {
        if (confirmed(at)) {
            hits[count++] = static_cast<std::uint32_t>(line);
            at = places.NextLine(line);
        } else {
            at = places.Next(at + 1, line);
        }
    }
    return count;
}

// One keyword made ready for scans of parts of the copy, as Search makes it
// for its scan of the whole.
class PartSearch {
public:
    PartSearch(const SearchCopy& copy, const LineList& lines, CandidateFinder finder,
               std::string_view keyword)
        : copy_(copy)
        , lines_(lines)
        , finder_(finder)
        , keyword_(keyword)
        , forms_(keyword)
    {
        const std::string_view bytes = forms_.Needle();
        if (keyword.empty() || bytes.empty()) {
            byRule_ = !keyword.empty();
            katakana_ = ToKatakana(keyword);
            return;
        }
        if (copy.Size() < bytes.size() || AnyByteAbsent(bytes, copy.counts))
            return;
        needle_ = MakeNeedle(bytes, copy.counts);
        confirm_ = forms_.loneLead        ? Confirm::CardBytes
                   : !forms_.kana.empty() ? Confirm::KanaBits
                                          : Confirm::None;
        end_ = copy.Size() - bytes.size() + 1;
        scan_ = true;
    }
    PartSearch(const PartSearch&) = delete;
    PartSearch& operator=(const PartSearch&) = delete;

    // The matching lines of [first, last), appended to hits.
    void Run(std::size_t first, std::size_t last, std::vector<std::size_t>& hits)
    {
        if (first >= last)
            return;
        if (byRule_) {
            for (std::size_t i = first; i < last; ++i)
                if (ContainsIgnoringCase(lines_.Get(i), keyword_) ||
                    ContainsIgnoringCase(lines_.Get(i), katakana_))
                    hits.push_back(i);
            return;
        }
        if (!scan_)
            return;
        const LineRun run{first, last, copy_.starts[first], copy_.starts[last]};
        if (runHits_.size() < last - first)
            runHits_.resize(last - first); // a run finds at most its own lines
        const std::size_t count = SearchRun(copy_, lines_, finder_, needle_, forms_, confirm_, run,
                                            end_, runHits_.data());
        hits.insert(hits.end(), runHits_.begin(),
                    runHits_.begin() + static_cast<std::ptrdiff_t>(count));
    }

private:
    const SearchCopy& copy_;
    const LineList& lines_;
    CandidateFinder finder_;
    std::string_view keyword_;
    KeywordForms forms_;
    std::string katakana_;
    bool byRule_ = false; // a lone lead byte alone: see Search
    bool scan_ = false;   // false: no line can hold it
    Needle needle_;
    Confirm confirm_ = Confirm::None;
    std::size_t end_ = 0;
    std::vector<std::uint32_t> runHits_;
};

} // namespace

std::size_t SearchRuns(std::size_t bytes, std::size_t threads)
{
    return std::clamp<std::size_t>(bytes / kBytesPerSearchRunAtLeast, 1,
                                   std::max<std::size_t>(threads, 1) * kSearchRunsPerThread);
}

LineSearcher::LineSearcher(Scanner scanner) : finder_(FinderFor(scanner))
{
}

void LineSearcher::Build(const LineList& lines, WorkerPool* pool)
{
    if (built_)
        return;
    FoldIntoSearchCopy(Span(lines), copy_, pool);
    if (hits_.size() < lines.Count())
        hits_.assign(lines.Count(), 0); // written now, so that no search faults its pages in
    runsAskedFor_ = 0;
    built_ = true;
}

std::span<const LineRun> LineSearcher::Runs(std::size_t count)
{
    if (runsAskedFor_ != count) {
        runs_ = SplitIntoRuns(copy_.starts, count);
        runsAskedFor_ = count;
    }
    if (runHits_.size() < runs_.size())
        runHits_.resize(runs_.size());
    return runs_;
}

// The hits of the runs, in run order, into results, each run's part on a
// thread of the pool when there are enough of them.
void LineSearcher::FillResults(const LineList& lines, LineList& results, WorkerPool* pool)
{
    std::size_t total = 0;
    std::vector<std::size_t> offsets(runs_.size());
    for (std::size_t k = 0; k < runs_.size(); ++k) {
        offsets[k] = total;
        total += runHits_[k].hits;
    }
    const std::span<std::string_view> out = results.ShareLines(lines, total);
    const std::span<const std::string_view> all = Span(lines);
    const auto fill = [&](std::size_t k) {
        const std::uint32_t* hits = hits_.data() + runs_[k].first;
        std::string_view* to = out.data() + offsets[k];
        for (std::size_t i = 0; i < runHits_[k].hits; ++i)
            to[i] = all[hits[i]];
    };
    if (pool != nullptr && runs_.size() > 1 && total >= 2 * kResultLinesPerThreadAtLeast)
        pool->Run(runs_.size(), fill);
    else
        for (std::size_t k = 0; k < runs_.size(); ++k)
            fill(k);
}

void LineSearcher::Search(const LineList& lines, std::string_view keyword, LineList& results,
                          WorkerPool* pool, std::size_t runs)
{
    if (keyword.empty() || lines.Empty()) {
        results.StartSharing(lines);
        return;
    }
    const KeywordForms forms(keyword);
    const std::string_view needleBytes = forms.Needle();
    if (needleBytes.empty()) {
        // A lone lead byte alone matches the start of many characters; no
        // keyword typed in the box is one, so the rule runs line by line.
        results.StartSharing(lines);
        const std::string katakana = ToKatakana(keyword);
        for (std::size_t i = 0; i < lines.Count(); ++i)
            if (ContainsIgnoringCase(lines.Get(i), keyword) ||
                ContainsIgnoringCase(lines.Get(i), katakana))
                results.AddLineOf(lines, i);
        return;
    }

    Build(lines, pool);
    const SearchCopy& copy = copy_;
    if (copy.Size() < needleBytes.size() || AnyByteAbsent(needleBytes, copy.counts)) {
        results.StartSharing(lines);
        return;
    }
    const Needle needle = MakeNeedle(needleBytes, copy.counts);
    const Confirm confirm = forms.loneLead        ? Confirm::CardBytes
                            : !forms.kana.empty() ? Confirm::KanaBits
                                                  : Confirm::None;
    const std::size_t end = copy.Size() - needleBytes.size() + 1;
    if (runs == 0)
        runs = SearchRuns(copy.Size(), pool != nullptr ? pool->Threads() : 1);
    const std::span<const LineRun> split = Runs(runs);
    const auto scan = [&](std::size_t k) {
        runHits_[k].hits = SearchRun(copy, lines, finder_, needle, forms, confirm, split[k], end,
                                     hits_.data() + split[k].first);
    };
    if (pool != nullptr && split.size() > 1)
        pool->Run(split.size(), scan);
    else
        for (std::size_t k = 0; k < split.size(); ++k)
            scan(k);
    FillResults(lines, results, pool);
}

void LineSearcher::FindLines(const LineList& lines, std::string_view keyword, std::size_t first,
                             std::size_t last, std::vector<std::size_t>& hits) const
{
    PartSearch(copy_, lines, finder_, keyword).Run(first, std::min(last, lines.Count()), hits);
}

void LineSearcher::FindAmong(const LineList& lines, std::string_view keyword,
                             std::span<const std::size_t> among,
                             std::vector<std::size_t>& hits) const
{
    PartSearch search(copy_, lines, finder_, keyword);
    // Lines next to each other are one run.
    for (std::size_t k = 0; k < among.size();) {
        std::size_t next = k + 1;
        while (next < among.size() && among[next] == among[next - 1] + 1)
            ++next;
        search.Run(among[k], among[next - 1] + 1, hits);
        k = next;
    }
}

} // namespace qnd
