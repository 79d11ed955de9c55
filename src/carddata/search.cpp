#include <carddata/search.h>

#include <carddata/cp932.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <thread>

namespace qnd {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// First occurrence of needle in text that begins on a character boundary,
// or kNotFound. An occurrence on a second byte does not count; the search
// goes on from the next byte.
std::size_t FindOnBoundary(std::string_view text, std::string_view needle)
{
    std::size_t from = 0;
    while (from + needle.size() <= text.size()) {
        const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
        if (!hit)
            return kNotFound;
        auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (IsCharBoundary(text, at))
            return at;
        from = at + 1;
    }
    return kNotFound;
}

// True when the text's last character is a lead byte without its second
// byte. Such a keyword matches the first byte of a text character, whose
// lead byte the kana fold may change.
bool EndsInLoneLeadByte(std::string_view text)
{
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at))
        last = at;
    return !text.empty() && last == text.size() - 1 && IsLeadByte(static_cast<unsigned char>(text.back()));
}

bool HasKatakanaFoldTarget(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) {
        if (CharLength(text, at) == 2 &&
            IsKatakanaFoldTarget(static_cast<std::uint16_t>(static_cast<unsigned char>(text[at]) << 8 |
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
    const auto last = starts.begin() + static_cast<std::ptrdiff_t>(std::min(line + step, count) + 1);
    return static_cast<std::size_t>(
               std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(line), last, pos) - starts.begin()) - 1;
}

// The forms of a keyword the search compares. The folded copy holds text
// with hiragana turned to katakana, so a place where the folded keyword
// stands may hold the keyword, its katakana form, or neither (hiragana where
// the keyword has katakana, or a mix); when the folded keyword has katakana
// the card bytes at the place decide.
struct KeywordForms {
    explicit KeywordForms(std::string_view keyword)
        : upper(UpperCase(keyword)),
          folded(ToKatakana(upper)),
          loneLead(EndsInLoneLeadByte(upper)),
          needsCardBytes(loneLead || HasKatakanaFoldTarget(folded))
    {
    }

    // The bytes to find in the copy. A lone lead byte at the end is left
    // out: the fold may have changed the lead byte it matches.
    std::string_view Needle() const
    {
        return loneLead ? std::string_view(folded).substr(0, folded.size() - 1) : std::string_view(folded);
    }

    // True when the card line, upper-cased, holds the keyword or its
    // katakana form at at, a character boundary with folded.size() bytes
    // of the line from there.
    bool AtCardBytes(std::string_view line, std::size_t at, std::string& scratch) const
    {
        const std::string_view bytes = line.substr(at, folded.size());
        if (bytes == upper || bytes == folded)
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

bool AnyByteAbsent(std::string_view bytes, const ByteCounts& counts)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [&](char c) { return counts[static_cast<unsigned char>(c)] == 0; });
}

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    if (text.empty() || part.empty())
        return false;
    return FindOnBoundary(UpperCase(text), UpperCase(part)) != kNotFound;
}

// A build of the copy on a thread of its own. Destroying it stops the build
// and waits for the thread; Take waits for the build to finish.
class SearchIndex::Background {
public:
    explicit Background(std::span<const std::string_view> lines)
        : thread_([this, lines] { result_ = BuildSearchCopy(lines, &cancel_); })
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

SearchIndex::SearchIndex(Scanner scanner) : finder_(FinderFor(scanner)) {}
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
            if (ContainsIgnoringCase(lines.Get(i), keyword) || ContainsIgnoringCase(lines.Get(i), katakana))
                results.AddLineOf(lines, i);
        return;
    }

    const SearchCopy& copy = Copy(lines);
    if (copy.Size() < needleBytes.size() || AnyByteAbsent(needleBytes, copy.counts))
        return;
    const Needle needle = MakeNeedle(needleBytes, copy.counts);
    const bool restToCompare = needleBytes.size() > 2; // the filter compares two bytes
    const std::size_t to = copy.Size() - needleBytes.size() + 1;
    std::string scratch;
    std::size_t line = 0;
    std::size_t from = 0;
    while (from < to) {
        const std::size_t at = finder_(copy, needle, from, to);
        if (at == to)
            break;
        if (restToCompare && std::memcmp(copy.Text() + at, needleBytes.data(), needleBytes.size()) != 0) {
            from = at + 1;
            continue;
        }
        line = LineAt(copy.starts, line, at);
        const std::size_t start = copy.starts[line];
        const std::size_t next = copy.starts[line + 1]; // after the line's '\n'
        if (at + forms.folded.size() >= next) {
            from = next; // runs past the line end: no later match in it fits either
        } else if (!forms.needsCardBytes || forms.AtCardBytes(lines.Get(line), at - start, scratch)) {
            results.AddLineOf(lines, line);
            from = next;
        } else {
            from = at + 1;
        }
    }
}

} // namespace qnd
