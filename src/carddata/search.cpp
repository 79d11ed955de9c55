#include <carddata/search.h>

#include <carddata/cp932.h>

#include <algorithm>
#include <cstring>

namespace qnd {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// First occurrence of needle in haystack[from, to) that begins on a character
// boundary of the text haystack[textStart, to), or kNotFound. An occurrence
// on a second byte does not count; the search goes on from the next byte.
std::size_t FindOnBoundary(std::string_view haystack, std::string_view needle,
                           std::size_t textStart, std::size_t from, std::size_t to)
{
    std::string_view text = haystack.substr(textStart, to - textStart);
    while (from + needle.size() <= to) {
        const void* hit = memmem(haystack.data() + from, to - from, needle.data(), needle.size());
        if (!hit)
            return kNotFound;
        auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
        if (IsCharBoundary(text, at - textStart))
            return at;
        from = at + 1;
    }
    return kNotFound;
}

bool ContainsOnBoundary(std::string_view text, std::string_view needle)
{
    return FindOnBoundary(text, needle, 0, 0, text.size()) != kNotFound;
}

bool StartsWithAt(std::string_view text, std::size_t at, std::string_view needle)
{
    return text.size() - at >= needle.size() && std::memcmp(text.data() + at, needle.data(), needle.size()) == 0;
}

// True when the text's last character is a lead byte without its second
// byte. Such a keyword can match the first byte of a text character, whose
// lead byte the kana fold may change.
bool EndsInLoneLeadByte(std::string_view text)
{
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at))
        last = at;
    return !text.empty() && last == text.size() - 1 && IsLeadByte(static_cast<unsigned char>(text.back()));
}

SearchIndex::ByteCounts CountBytes(std::string_view text)
{
    SearchIndex::ByteCounts counts{};
    for (unsigned char b : text)
        ++counts[b];
    return counts;
}

// Finds a needle by memchr on its rarest byte and a compare around it. With
// a rare byte this runs at memchr's speed, and unlike memmem it costs nothing
// to restart, which the search does at every line that matches.
class NeedleFinder {
public:
    NeedleFinder(std::string_view haystack, std::string_view needle, const SearchIndex::ByteCounts& counts)
        : haystack_(haystack), needle_(needle)
    {
        for (std::size_t i = 1; i < needle.size(); ++i)
            if (counts[static_cast<unsigned char>(needle[i])] < counts[static_cast<unsigned char>(needle[anchor_])])
                anchor_ = i;
    }

    // The first occurrence at or after from, or kNotFound.
    std::size_t Find(std::size_t from) const
    {
        if (from + needle_.size() > haystack_.size())
            return kNotFound;
        const char anchorByte = needle_[anchor_];
        const std::size_t lastAnchor = haystack_.size() - needle_.size() + anchor_;
        for (std::size_t scan = from + anchor_; scan <= lastAnchor;) {
            const void* hit = std::memchr(haystack_.data() + scan, anchorByte, lastAnchor + 1 - scan);
            if (!hit)
                return kNotFound;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - haystack_.data()) - anchor_;
            if (std::memcmp(haystack_.data() + at, needle_.data(), needle_.size()) == 0)
                return at;
            scan = at + anchor_ + 1;
        }
        return kNotFound;
    }

private:
    std::string_view haystack_;
    std::string_view needle_;
    std::size_t anchor_ = 0;
};

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    if (text.empty() || part.empty())
        return false;
    return ContainsOnBoundary(UpperCase(text), UpperCase(part));
}

void SearchIndex::Invalidate()
{
    built_ = false;
    katakanaBuilt_ = false;
    upper_ = std::string();
    upperKatakana_ = std::string();
    starts_ = std::vector<std::size_t>();
}

void SearchIndex::Build(const LineList& lines)
{
    std::size_t total = 0;
    for (std::string_view line : lines)
        total += line.size() + 1;
    upper_.clear();
    upper_.reserve(total);
    starts_.clear();
    starts_.reserve(lines.Count() + 1);
    for (std::string_view line : lines) {
        starts_.push_back(upper_.size());
        upper_ += line;
        // Keeps a match from running into the next line in the common case;
        // Scan checks line ends anyway, since a line may hold any byte.
        upper_ += '\n';
    }
    starts_.push_back(upper_.size());
    // Upper-casing the whole buffer equals upper-casing each line: '\n' is no
    // letter, and a lead byte that ends a line only swallows that '\n'.
    UpperCaseInPlace(upper_);
    upperCounts_ = CountBytes(upper_);
    built_ = true;
    katakanaBuilt_ = false;
}

void SearchIndex::BuildKatakanaFold()
{
    // Built on the first hiragana keyword only; most sessions never need it.
    upperKatakana_ = upper_;
    ToKatakanaInPlace(upperKatakana_);
    upperKatakanaCounts_ = CountBytes(upperKatakana_);
    katakanaBuilt_ = true;
}

// Calls accept(lineIndex, lineStart, lineEnd, matchStart) for every line of
// haystack that holds needle on a character boundary, once per line (at its
// first such match), in order.
template <typename Accept>
void SearchIndex::Scan(const std::string& haystack, const ByteCounts& counts, std::string_view needle,
                       Accept&& accept) const
{
    const NeedleFinder finder(haystack, needle, counts);
    const std::size_t lineCount = starts_.size() - 1;
    std::size_t line = 0;
    std::size_t from = 0;
    while (line < lineCount) {
        const std::size_t at = finder.Find(from);
        if (at == kNotFound)
            return;
        if (at >= starts_[line + 1])
            line = static_cast<std::size_t>(
                       std::upper_bound(starts_.begin() + static_cast<std::ptrdiff_t>(line), starts_.end(), at) -
                       starts_.begin()) - 1;
        const std::size_t start = starts_[line];
        const std::size_t end = starts_[line + 1] - 1; // before the '\n'
        if (at + needle.size() > end) {
            from = end + 1; // runs past the line end: no later match fits either
            ++line;
        } else if (IsCharBoundary(std::string_view(haystack).substr(start, end - start), at - start)) {
            accept(line, start, end, at);
            from = end + 1;
            ++line;
        } else {
            from = at + 1;
        }
    }
}

// Refills a result list with lines of the card list that share the card
// list's bytes: a search on every keystroke copies no line.
class SearchIndex::ResultFiller {
public:
    ResultFiller(const LineList& lines, LineList& results) : lines_(lines), results_(results)
    {
        results_.StartSharing(lines_);
    }
    ResultFiller(const ResultFiller&) = delete;
    ResultFiller& operator=(const ResultFiller&) = delete;

    void Add(std::size_t line) { results_.AddLineOf(lines_, line); }

private:
    const LineList& lines_;
    LineList& results_;
};

// Two passes over the upper-cased text, one per form, merged in line order.
void SearchIndex::ScanForEither(std::string_view first, std::string_view second,
                                ResultFiller& results) const
{
    std::vector<std::size_t> found;
    const auto collect = [&](std::size_t line, std::size_t, std::size_t, std::size_t) { found.push_back(line); };
    Scan(upper_, upperCounts_, first, collect);
    const auto firstCount = static_cast<std::ptrdiff_t>(found.size());
    Scan(upper_, upperCounts_, second, collect);
    std::inplace_merge(found.begin(), found.begin() + firstCount, found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::size_t line : found)
        results.Add(line);
}

void SearchIndex::Search(const LineList& lines, std::string_view keyword, LineList& resultList)
{
    ResultFiller results(lines, resultList);
    if (keyword.empty() || lines.Empty())
        return;
    if (!built_)
        Build(lines);

    const std::string upperKeyword = UpperCase(keyword);
    if (!HasHiragana(upperKeyword)) {
        // The katakana form equals the keyword: one test decides.
        Scan(upper_, upperCounts_, upperKeyword, [&](std::size_t line, std::size_t, std::size_t, std::size_t) {
            results.Add(line);
        });
        return;
    }

    const std::string katakanaKeyword = ToKatakana(upperKeyword);
    if (EndsInLoneLeadByte(upperKeyword)) {
        ScanForEither(upperKeyword, katakanaKeyword, results);
        return;
    }

    // One pass over the text with its hiragana folded to katakana finds every
    // line that holds the keyword or its katakana form, and the rare line
    // that holds only a mix of the two; such a line is checked whole.
    if (!katakanaBuilt_)
        BuildKatakanaFold();
    const std::string_view upper = upper_;
    Scan(upperKatakana_, upperKatakanaCounts_, katakanaKeyword,
         [&](std::size_t line, std::size_t start, std::size_t end, std::size_t at) {
             const std::string_view text = upper.substr(start, end - start);
             const bool exact = StartsWithAt(upper, at, katakanaKeyword) || StartsWithAt(upper, at, upperKeyword) ||
                                ContainsOnBoundary(text, upperKeyword) || ContainsOnBoundary(text, katakanaKeyword);
             if (exact)
                 results.Add(line);
         });
}

} // namespace qnd
