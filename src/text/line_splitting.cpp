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

// Collects the lines as the line ends (CR, LF, NUL) come, in order, into a
// sink (a vector, with its filter). A CR LF is one line end, so an
// LF right after a CR that ended a line is none; LF CR is two.
template <typename Sink>
class LineCollector {
public:
    LineCollector(std::string_view text, Sink& sink) : text_(text), sink_(sink) {}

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
        sink_.Add(text_.substr(start_, pos - start_));
        start_ = pos + 1;
        if (c == kCR)
            afterCR_ = pos + 1;
        return true;
    }

    // The text ends at end: a line end at the very end adds no empty line.
    void Finish(std::size_t end)
    {
        if (start_ < end)
            sink_.Add(text_.substr(start_, end - start_));
    }

private:
    std::string_view text_;
    Sink& sink_;
    std::size_t start_ = 0;
    std::size_t afterCR_ = std::string_view::npos; // the byte after the last CR line end
};

bool IsCommentOrBlank(std::string_view line)
{
    return line.empty() || line.front() == '#';
}

struct VectorSink {
    LineViews& lines;
    LineFilter filter;
    void Add(std::string_view line)
    {
        if (filter == LineFilter::All || !IsCommentOrBlank(line))
            lines.push_back(line);
    }
};

bool IsLineEndOrNul(char c)
{
    return c == kCR || c == kLF || c == '\0';
}

// The bytes of text that end a line or the text, 16 at a time: one pass at
// about the rate memory gives the bytes, rather than one per kind of byte.
// Returns where the byte-by-byte rest starts, or npos once a NUL ended it.
template <typename Sink>
std::size_t CollectByVector(std::string_view text, LineCollector<Sink>& collector)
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

// The lines of a piece of text that begins at a line's start, into sink;
// false when a NUL ended the text in it.
template <typename Sink>
bool SplitPiece(std::string_view piece, Sink& sink)
{
    LineCollector<Sink> collector(piece, sink);
    std::size_t pos = CollectByVector(piece, collector);
    if (pos == std::string_view::npos)
        return false;
    for (; pos < piece.size(); ++pos)
        if (IsLineEndOrNul(piece[pos]) && !collector.End(pos))
            return false;
    collector.Finish(piece.size());
    return true;
}

// Where the next line starts after the first line end at or after from (a
// CR LF is one), or where a NUL ends the text first, or the text's end.
std::size_t NextLineStart(std::string_view text, std::size_t from)
{
    for (std::size_t pos = from; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\0')
            return pos;
        if (c == kLF)
            return pos + 1;
        if (c == kCR)
            return pos + 1 < text.size() && text[pos + 1] == kLF ? pos + 2 : pos + 1;
    }
    return text.size();
}

// The text cut into parts pieces at line starts, about the same size each.
std::vector<std::string_view> Pieces(std::string_view text, std::size_t parts)
{
    std::vector<std::size_t> bounds{0};
    for (std::size_t k = 1; k < parts; ++k)
        bounds.push_back(std::max(bounds.back(), NextLineStart(text, text.size() / parts * k)));
    bounds.push_back(text.size());
    std::vector<std::string_view> pieces;
    for (std::size_t k = 0; k < parts; ++k)
        pieces.push_back(text.substr(bounds[k], bounds[k + 1] - bounds[k]));
    return pieces;
}

// Each piece split into lines of its own on the runner's threads, in one
// pass over its bytes; then the views of the pieces are put side by side, at
// once too: a view is a tenth of the bytes of a typical line.
void SplitInPieces(std::string_view bytes, LineViews& lines, const PartRunner& runner,
                   std::size_t parts, LineFilter filter)
{
    const std::vector<std::string_view> pieces = Pieces(bytes, parts);
    std::vector<LineViews> pieceLines(parts);
    std::vector<char> whole(parts); // not vector<bool>: each thread writes its own
    runner(parts, [&](std::size_t k) {
        pieceLines[k].reserve(pieces[k].size() / kTypicalLineBytes + 1);
        VectorSink sink{pieceLines[k], filter};
        whole[k] = SplitPiece(pieces[k], sink);
    });
    // A NUL ends the text: the pieces after the one it is in hold no line.
    std::size_t used = 0;
    while (used < parts && whole[used++]) {
    }
    std::vector<std::size_t> firsts{0};
    for (std::size_t k = 0; k < used; ++k)
        firsts.push_back(firsts.back() + pieceLines[k].size());
    lines.resize(firsts.back());
    runner(used, [&](std::size_t k) {
        std::copy(pieceLines[k].begin(), pieceLines[k].end(),
                  lines.begin() + static_cast<std::ptrdiff_t>(firsts[k]));
        pieceLines[k] = {}; // its room goes back as soon as it is copied
    });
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

void SplitCardFileLines(std::string_view bytes, LineViews& lines, const PartRunner* runner,
                        std::size_t parts, LineFilter filter)
{
    lines.clear();
    if (runner != nullptr && parts > 1) {
        SplitInPieces(bytes, lines, *runner, parts, filter);
        return;
    }
    lines.reserve(bytes.size() / kTypicalLineBytes + 1);
    VectorSink sink{lines, filter};
    SplitPiece(bytes, sink);
}

LineViews SplitCardFileLines(std::string_view bytes)
{
    LineViews lines;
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
