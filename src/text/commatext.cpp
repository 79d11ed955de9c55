#include <text/commatext.h>

#include <text/cp932.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qnd {

namespace {

constexpr char kDelimiter = ',';
constexpr char kQuote = '"';
constexpr std::string_view kEmptyQuotedField = "\"\"";
// Every byte a field scan stops at (the blanks 1..32, the quote, the comma)
// is below this one.
constexpr std::uint64_t kFirstPlain = ',' + 1;

// Bytes 1..32: space, tab and the other control characters. A blank is never
// a lead byte, so testing one byte at a character boundary is enough.
constexpr bool IsBlank(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 1 && b <= 32;
}

// Scans a line, keeping to character boundaries. The bytes that end or
// interrupt a field (blanks, the quote, the comma) are all below 0x40, so no
// valid two-byte character holds one; but a lead byte takes whatever byte
// follows it, so such a byte counts only where a character begins. The scan
// therefore runs over bytes and checks a character boundary only at those
// bytes, instead of stepping through every character.
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : line_(line) {}

    bool AtEnd() const { return pos_ >= line_.size(); }
    char Current() const { return line_[pos_]; }
    bool AtLastByte() const { return pos_ + 1 == line_.size(); }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Current()))
            ++pos_;
    }

    // After the opening quote: the text up to the closing quote, each pair of
    // quotes inside read as one; without a closing quote, the rest of the line.
    std::string QuotedField()
    {
        std::string field;
        ++pos_;
        while (true) {
            const std::size_t quote = Next(pos_, [](char c) { return c == kQuote; });
            field.append(line_, pos_, quote - pos_);
            pos_ = quote;
            if (AtEnd())
                return field;
            ++pos_;
            if (AtEnd() || Current() != kQuote)
                return field;
            field += kQuote;
            ++pos_;
        }
    }

    // QuotedField's bytes as they stand in the line, pairs of quotes left as
    // two.
    std::string_view QuotedBytes()
    {
        const std::size_t start = ++pos_;
        while (true) {
            pos_ = Next(pos_, [](char c) { return c == kQuote; });
            const std::size_t end = pos_;
            if (AtEnd())
                return line_.substr(start, end - start);
            ++pos_;
            if (AtEnd() || Current() != kQuote)
                return line_.substr(start, end - start);
            ++pos_;
        }
    }

    // Up to, not including, the first blank or comma.
    std::string_view UnquotedBytes()
    {
        const std::size_t start = pos_;
        pos_ = Next(start, [](char c) { return IsBlank(c) || c == kDelimiter; });
        return line_.substr(start, pos_ - start);
    }
    std::string UnquotedField() { return std::string(UnquotedBytes()); }

    void Step() { ++pos_; }

private:
    // The first position at or after from (a character boundary) whose byte
    // is one that is looked for and that begins a character; the line's end
    // when there is none.
    // Eight bytes at a time are passed over while none is below kFirstPlain.
    template <class Wanted>
    std::size_t Next(std::size_t from, Wanted wanted) const
    {
        const std::size_t size = line_.size();
        std::size_t pos = from;
        while (pos < size) {
            while (pos + sizeof(std::uint64_t) <= size && !HoldsByteBelowFirstPlain(pos))
                pos += sizeof(std::uint64_t);
            const std::size_t end = std::min(pos + sizeof(std::uint64_t), size);
            for (; pos < end; ++pos) {
                if (wanted(line_[pos]) && BeginsCharacter(from, pos))
                    return pos;
            }
        }
        return size;
    }

    // Whether one of the eight bytes at pos is below kFirstPlain (a bit trick
    // that may also flag a byte above a true one, which the byte loop then
    // passes over).
    bool HoldsByteBelowFirstPlain(std::size_t pos) const
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        std::uint64_t word = 0;
        std::memcpy(&word, line_.data() + pos, sizeof word);
        return ((word - kOnes * kFirstPlain) & ~word & kHighs) != 0;
    }

    // pos begins a character when the lead bytes right before it, counted
    // back no further than the boundary from, are even in number: each pair
    // is one character, and an odd one out takes pos as its second byte.
    bool BeginsCharacter(std::size_t from, std::size_t pos) const
    {
        std::size_t leads = 0;
        while (pos > from && IsLeadByte(static_cast<unsigned char>(line_[pos - 1]))) {
            --pos;
            ++leads;
        }
        return leads % 2 == 0;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

// A field is quoted when it holds a blank, a quote or a comma character;
// bytes inside two-byte characters do not count.
bool NeedsQuotes(std::string_view field)
{
    for (std::size_t pos = 0; pos < field.size(); pos += CharLength(field, pos)) {
        const char c = field[pos];
        if (IsBlank(c) || c == kQuote || c == kDelimiter)
            return true;
    }
    return false;
}

void AppendQuoted(std::string& line, std::string_view field)
{
    line += kQuote;
    for (std::size_t pos = 0; pos < field.size();) {
        const std::size_t length = CharLength(field, pos);
        if (field[pos] == kQuote)
            line += kQuote;
        line.append(field, pos, length);
        pos += length;
    }
    line += kQuote;
}

} // namespace

Fields SplitFields(std::string_view line)
{
    Fields fields;
    LineScanner scan(line);
    scan.SkipBlanks();
    while (!scan.AtEnd()) {
        fields.push_back(scan.Current() == kQuote ? scan.QuotedField() : scan.UnquotedField());
        scan.SkipBlanks();
        if (!scan.AtEnd() && scan.Current() == kDelimiter) {
            // A comma that ends the line still opens a last, empty field.
            if (scan.AtLastByte())
                fields.emplace_back();
            scan.Step();
            scan.SkipBlanks();
        }
    }
    return fields;
}

void FieldBytes(std::string_view line, std::size_t first, std::span<std::string_view> fields)
{
    std::fill(fields.begin(), fields.end(), std::string_view());
    LineScanner scan(line);
    scan.SkipBlanks();
    for (std::size_t field = 0; !scan.AtEnd() && field < first + fields.size(); ++field) {
        const std::string_view bytes =
            scan.Current() == kQuote ? scan.QuotedBytes() : scan.UnquotedBytes();
        if (field >= first)
            fields[field - first] = bytes;
        scan.SkipBlanks();
        if (!scan.AtEnd() && scan.Current() == kDelimiter) {
            scan.Step(); // a last, empty field after it reads as a missing one
            scan.SkipBlanks();
        }
    }
}

std::string_view FieldBytes(std::string_view line, std::size_t index)
{
    std::string_view field;
    FieldBytes(line, index, {&field, 1});
    return field;
}

std::string JoinFields(const Fields& fields)
{
    // Unquoted, a lone empty field would join to the empty line, which
    // splits into no fields at all.
    if (fields.size() == 1 && fields.front().empty())
        return std::string(kEmptyQuotedField);

    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += kDelimiter;
        if (NeedsQuotes(fields[i]))
            AppendQuoted(line, fields[i]);
        else
            line += fields[i];
    }
    return line;
}

std::string_view FieldAt(const Fields& fields, std::size_t index)
{
    return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

} // namespace qnd
