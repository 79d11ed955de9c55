#include <text/line_splitting.h>

#include <algorithm>
#include <cstring>

namespace qnd {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::string_view kCrLf = "\r\n";

// Occurrences of c, found by memchr, which scans many bytes at a time.
std::size_t CountByte(std::string_view text, char c)
{
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        const void* hit = std::memchr(at, c, static_cast<std::size_t>(end - at));
        if (hit == nullptr)
            break;
        ++count;
        at = static_cast<const char*>(hit) + 1;
    }
    return count;
}

// About the line count, so that a card file of a hundred thousand lines
// fills the vector without reallocating. The LF count is exact for CR LF and
// LF files; a file with CR-only line ends has no LF, so CRs are counted then.
// A mixed file may be under-estimated and the vector grows as usual.
std::size_t EstimatedLineCount(std::string_view text)
{
    const std::size_t lf = CountByte(text, kLF);
    return (lf > 0 ? lf : CountByte(text, kCR)) + 1;
}

// Finds line ends with memchr, which scans many bytes at a time, instead of
// testing every byte. The next CR and the next LF are remembered, so a file
// with only one kind of line end searches for the other kind once.
class LineEndFinder {
public:
    explicit LineEndFinder(std::string_view text)
        : text_(text)
        , nextCR_(Find(kCR, 0))
        , nextLF_(Find(kLF, 0))
    {
    }

    // Position of the first CR or LF at or after from, or the text's size.
    std::size_t NextFrom(std::size_t from)
    {
        if (nextCR_ < from)
            nextCR_ = Find(kCR, from);
        if (nextLF_ < from)
            nextLF_ = Find(kLF, from);
        return std::min(nextCR_, nextLF_);
    }

private:
    std::size_t Find(char c, std::size_t from) const
    {
        if (from >= text_.size())
            return text_.size();
        const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
        return hit == nullptr
                   ? text_.size()
                   : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    }

    std::string_view text_;
    std::size_t nextCR_;
    std::size_t nextLF_;
};

} // namespace

// Everything before the first NUL byte: the text ends there.
std::string_view TextBeforeNul(std::string_view bytes)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr)
        return bytes;
    return bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

std::vector<std::string_view> SplitCardFileLines(std::string_view bytes)
{
    const std::string_view text = TextBeforeNul(bytes);
    std::vector<std::string_view> lines;
    lines.reserve(EstimatedLineCount(text));

    LineEndFinder finder(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = finder.NextFrom(start);
        lines.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        // CR LF is one line end; LF CR is two, so only a CR swallows an LF.
        const bool crLf = text[end] == kCR && end + 1 < text.size() && text[end + 1] == kLF;
        start = end + (crLf ? 2 : 1);
    }
    // The loop adds no line after a final line end, and the last line needs none.
    return lines;
}

// A settings file is a few hundred bytes: a plain scan does.
std::vector<LineSpan> SplitProfileLines(std::string_view text)
{
    std::vector<LineSpan> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find_first_of(kCrLf, pos);
        if (end == std::string_view::npos) {
            lines.push_back({pos, text.size(), text.size()});
            break;
        }
        std::size_t next = text.compare(end, kCrLf.size(), kCrLf) == 0 ? end + 2 : end + 1;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

} // namespace qnd
