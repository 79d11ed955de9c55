#include <text/commatext.h>

#include <text/cp932.h>

namespace qnd {

namespace {

constexpr char kDelimiter = ',';
constexpr char kQuote = '"';
constexpr std::string_view kEmptyQuotedField = "\"\"";

// Bytes 1..32: space, tab and the other control characters. A blank is never
// a lead byte, so testing one byte at a character boundary is enough.
constexpr bool IsBlank(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 1 && b <= 32;
}

// Scans a line one character at a time.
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
        while (!AtEnd()) {
            if (Current() == kQuote) {
                ++pos_;
                if (AtEnd() || Current() != kQuote)
                    return field;
            }
            const std::size_t length = CharLength(line_, pos_);
            field.append(line_, pos_, length);
            pos_ += length;
        }
        return field;
    }

    // Up to, not including, the first blank or comma.
    std::string UnquotedField()
    {
        const std::size_t start = pos_;
        while (!AtEnd() && !IsBlank(Current()) && Current() != kDelimiter)
            pos_ += CharLength(line_, pos_);
        return std::string(line_.substr(start, pos_ - start));
    }

    void Step() { ++pos_; }

private:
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
