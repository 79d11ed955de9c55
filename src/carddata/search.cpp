#include <carddata/search.h>

#include <text/keyword_match.h>

#include <text/cp932.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <span>
#include <thread>

namespace qnd {
namespace {

bool HasKatakanaFoldTarget(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) {
        if (CharLength(text, at) == 2 && IsKatakanaFoldTarget(static_cast<std::uint16_t>(
                                             static_cast<unsigned char>(text[at]) << 8 |
                                             static_cast<unsigned char>(text[at + 1]))))
            return true;
    }
    return false;
}

std::span<const std::string_view> Span(const LineList& lines)
{
    return {lines.begin(), lines.end()};
}

// The line that holds pos, stepping forward from line (which starts at or
// before pos): matches come in line order, so the step is mostly none or
// short, and a long one gallops.
std::size_t LineAt(const std::vector<std::size_t>& starts, std::size_t line, std::size_t pos)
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
// the keyword has katakana, or a mix); when the folded keyword has katakana
// the card bytes at the place decide.
struct KeywordForms {
    explicit KeywordForms(std::string_view keyword)
        : upper(UpperCase(keyword))
        , folded(ToKatakana(upper))
        , loneLead(EndsInLoneLeadByte(upper))
        , needsCardBytes(loneLead || HasKatakanaFoldTarget(folded))
    {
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
    // of the line from there.
    bool AtCardBytes(std::string_view line, std::size_t at, std::string& scratch) const
    {
        const std::string_view bytes = line.substr(at, folded.size());
        if (SameShortBytes(bytes, folded) || SameShortBytes(bytes, upper))
            return true;
        scratch.assign(bytes);
        UpperCaseInPlace(scratch);
        return scratch == upper || scratch == folded;
    }

    std::string upper;
    std::string folded;
    bool loneLead;
    bool needsCardBytes;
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
        , restToCompare_(needle.bytes.size() > 2)
        , // the filter compares two bytes
        matchLength_(matchLength)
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

// Places whose card bytes decide, checked in batches: the card bytes lie
// apart from the copy, and asking for a batch's bytes at once lets their
// cache misses overlap instead of costing one after another. Lines are added
// to the results in the order their first places came.
class CheckedPlaces {
public:
    CheckedPlaces(const SearchCopy& copy, const LineList& lines, CandidateFinder finder,
                  const Needle& needle, const KeywordForms& forms, LineList& results)
        : copy_(copy)
        , lines_(lines)
        , finder_(finder)
        , needle_(needle)
        , forms_(forms)
        , results_(results)
    {
    }

    // The first place of a line; the next place handed in is on a later line.
    void Add(std::size_t line, std::size_t at)
    {
        const char* bytes = lines_.Get(line).data() + (at - copy_.starts[line]);
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(bytes);
#endif
        (void)bytes;
        pending_[count_++] = {line, at};
        if (count_ == kBatch)
            Flush();
    }

    void Flush()
    {
        for (std::size_t i = 0; i < count_; ++i)
            if (LineMatches(pending_[i].line, pending_[i].at))
                results_.AddLineOf(lines_, pending_[i].line);
        count_ = 0;
    }

private:
    struct Place {
        std::size_t line;
        std::size_t at;
    };
    static constexpr std::size_t kBatch = 16;

    // Tries the line's later places when the first one fails.
    bool LineMatches(std::size_t line, std::size_t at)
    {
        const std::string_view text = lines_.Get(line);
        const std::size_t start = copy_.starts[line];
        if (forms_.AtCardBytes(text, at - start, scratch_))
            return true;
        const std::size_t end = copy_.Size() - needle_.bytes.size() + 1;
        PlaceFinder places(copy_, finder_, needle_, forms_.folded.size(), at + 1,
                           std::min(copy_.starts[line + 1], end));
        for (at = places.Next(at + 1, line); at < places.End(); at = places.Next(at + 1, line))
            if (forms_.AtCardBytes(text, at - start, scratch_))
                return true;
        return false;
    }

    const SearchCopy& copy_;
    const LineList& lines_;
    CandidateFinder finder_;
    const Needle& needle_;
    const KeywordForms& forms_;
    LineList& results_;
    std::array<Place, kBatch> pending_{};
    std::size_t count_ = 0;
    std::string scratch_;
};

} // namespace

// A build of the copy on a thread of its own. Destroying it stops the build
// and waits for the thread; Take waits for the build to finish. A build that
// runs out of memory gives nothing, and the search then builds the copy
// itself, where the error reaches the window's report.
class SearchIndex::Background {
public:
    explicit Background(std::span<const std::string_view> lines)
        : thread_([this, lines] {
            try {
                result_ = BuildSearchCopy(lines, &cancel_);
            } catch (const std::bad_alloc&) {
                result_.reset();
            }
        })
    {
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background()
    {
        cancel_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
    }

    std::unique_ptr<SearchCopy> Take()
    {
        thread_.join();
        return std::move(result_);
    }

private:
    std::atomic<bool> cancel_{false};
    std::unique_ptr<SearchCopy> result_;
    std::thread thread_; // last, so that it starts when the rest exists
};

SearchIndex::SearchIndex(Scanner scanner) : finder_(FinderFor(scanner))
{
}
SearchIndex::~SearchIndex() = default;
SearchIndex::SearchIndex(SearchIndex&&) noexcept = default;
SearchIndex& SearchIndex::operator=(SearchIndex&&) noexcept = default;

void SearchIndex::StartBuilding(const LineList& lines)
{
    if (copy_ || background_ || lines.Empty())
        return;
    background_ = std::make_unique<Background>(Span(lines));
}

void SearchIndex::Invalidate()
{
    background_.reset();
    copy_.reset();
}

const SearchCopy& SearchIndex::Copy(const LineList& lines)
{
    if (background_) {
        copy_ = background_->Take();
        background_.reset();
    }
    if (!copy_)
        copy_ = BuildSearchCopy(Span(lines));
    return *copy_;
}

void SearchIndex::Search(const LineList& lines, std::string_view keyword, LineList& results)
{
    results.StartSharing(lines);
    if (keyword.empty() || lines.Empty())
        return;
    const KeywordForms forms(keyword);
    const std::string_view needleBytes = forms.Needle();
    if (needleBytes.empty()) {
        // A lone lead byte alone matches the start of many characters; no
        // keyword typed in the box is one, so the rule runs line by line.
        const std::string katakana = ToKatakana(keyword);
        for (std::size_t i = 0; i < lines.Count(); ++i)
            if (ContainsIgnoringCase(lines.Get(i), keyword) ||
                ContainsIgnoringCase(lines.Get(i), katakana))
                results.AddLineOf(lines, i);
        return;
    }

    const SearchCopy& copy = Copy(lines);
    if (copy.Size() < needleBytes.size() || AnyByteAbsent(needleBytes, copy.counts))
        return;
    const Needle needle = MakeNeedle(needleBytes, copy.counts);
    PlaceFinder places(copy, finder_, needle, forms.folded.size(), 0,
                       copy.Size() - needleBytes.size() + 1);
    std::size_t line = 0;
    if (!forms.needsCardBytes) {
        for (std::size_t at = places.Next(0, line); at < places.End(); at = places.NextLine(line))
            results.AddLineOf(lines, line);
        return;
    }
    CheckedPlaces checked(copy, lines, finder_, needle, forms, results);
    for (std::size_t at = places.Next(0, line); at < places.End(); at = places.NextLine(line))
        checked.Add(line, at);
    checked.Flush();
}

} // namespace qnd
