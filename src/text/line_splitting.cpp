#include <text/line_splitting.h>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qnd {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::string_view kCrLf = "\r\n";

// About as many views as a card file of typical lines has, reserved at once
// so that a card file of a hundred thousand lines rarely regrows the vector;
// the pages of room that stay unused are never touched.
constexpr std::size_t kTypicalLineBytes = 64;

// Collects the lines as the line ends (CR, LF, NUL) come, in order. A CR
// LF is one line end, so an LF right after a CR that ended a line is none;
// LF CR is two.
class LineCollector {
public:
    LineCollector(std::string_view text, std::vector<std::string_view>& lines)
        : text_(text)
        , lines_(lines)
    {
    }

    // At a CR, LF or NUL at pos; false at a NUL, which ends the text.
    bool End(std::size_t pos)
    {
        const char c = text_[pos];
        if (c == '\0') {
            Finish(pos);
            return false;
        }
        if (c == kLF && afterCR_ == pos) {
            start_ = pos + 1;
            return true;
        }
        lines_.push_back(text_.substr(start_, pos - start_));
        start_ = pos + 1;
        if (c == kCR)
            afterCR_ = pos + 1;
        return true;
    }

    // The text ends at end: a line end at the very end adds no empty line.
    void Finish(std::size_t end)
    {
        if (start_ < end)
            lines_.push_back(text_.substr(start_, end - start_));
    }

private:
    std::string_view text_;
    std::vector<std::string_view>& lines_;
    std::size_t start_ = 0;
    std::size_t afterCR_ = std::string_view::npos; // the byte after the last CR line end
};

bool IsLineEndOrNul(char c)
{
    return c == kCR || c == kLF || c == '\0';
}

// The bytes of text that end a line or the text, 16 at a time: one pass at
// about the rate memory gives the bytes, rather than one per kind of byte.
// Returns where the byte-by-byte rest starts, or npos once a NUL ended it.
std::size_t CollectByVector(std::string_view text, LineCollector& collector)
{
    std::size_t pos = 0;
#ifdef __SSE2__
    constexpr std::size_t kVector = 16;
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    const __m128i nul = _mm_setzero_si128();
    for (; pos + kVector <= text.size(); pos += kVector) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, nul))));
        for (; mask != 0; mask &= mask - 1)
            if (!collector.End(pos + static_cast<std::size_t>(std::countr_zero(mask))))
                return std::string_view::npos;
    }
#endif
    return pos;
}

} // namespace

// Everything before the first NUL byte: the text ends there.
std::string_view TextBeforeNul(std::string_view bytes)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr)
        return bytes;
    return bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

void SplitCardFileLines(std::string_view bytes, std::vector<std::string_view>& lines)
{
    lines.clear();
    lines.reserve(bytes.size() / kTypicalLineBytes + 1);
    LineCollector collector(bytes, lines);
    std::size_t pos = CollectByVector(bytes, collector);
    if (pos == std::string_view::npos)
        return;
    for (; pos < bytes.size(); ++pos)
        if (IsLineEndOrNul(bytes[pos]) && !collector.End(pos))
            return;
    collector.Finish(bytes.size());
}

std::vector<std::string_view> SplitCardFileLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    SplitCardFileLines(bytes, lines);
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
