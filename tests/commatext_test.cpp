#include <text/commatext.h>

#include <text/cp932.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qnd {
namespace {

using namespace std::string_literals;

struct SplitCase {
    std::string line;
    Fields fields;
};

TEST(SplitFields, FollowsTheCommaTextRule)
{
    const std::vector<SplitCase> cases = {
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}}, // the comma is not the last character
        {",", {"", ""}},
        {",,", {"", "", ""}},
        {"", {}},
        {" \t ", {}},
        {"a, b", {"a", "b"}},
        {"a ,b", {"a", "b"}},
        {"a b,c", {"a", "b", "c"}},
        {"  a  ", {"a"}},
        {"\x01"
         "a\x1F"
         "b",
         {"a", "b"}},       // control characters are blanks
        {"a\"b", {"a\"b"}}, // a quote inside an unquoted field is text
        {"\"a b\",c", {"a b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\"", {""}},
        {"\"\",\"\"", {"", ""}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"a\" ,b", {"a", "b"}},
        {"\"ab", {"ab"}},       // no closing quote: the rest of the line
        {"\"a\"\"b", {"a\"b"}}, // pairs still count without a closing quote
        {"\"a, b", {"a, b"}},
        {"a\0b,c"s, {"a\0b"s, "c"}}, // NUL is an ordinary character here
        {"a\x81\x40"
         "b",
         {"a\x81\x40"
          "b"}},                                          // a　b: full-width space
        {"\x83\x5C,\x83\x83", {"\x83\x5C", "\x83\x83"}},  // ソ,ャ
        {"\"\x83\x5C \x95\x5C\"", {"\x83\x5C \x95\x5C"}}, // "ソ 表"
        {"\x81,a", {"\x81,a"}},       // a lead byte takes the next byte, comma or not
        {"\"a\x81\"b", {"a\x81\"b"}}, // ... also the would-be closing quote
        {"a\x81", {"a\x81"}},         // a lead byte at the very end stands alone
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitFields(c.line), c.fields) << "line: " << c.line;
}

TEST(JoinFields, QuotesOnlyWhereNeeded)
{
    const std::vector<SplitCase> cases = {
        {"\"a b\",c", {"a b", "c"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"\"", {""}},
        {"a,", {"a", ""}},
        {"", {}},
        {",", {"", ""}},
        {",a", {"", "a"}},
        {"\"a,b\"", {"a,b"}},
        {"\"a\tb\"", {"a\tb"}},
        {"\"\x01\"", {"\x01"}},
        {"a\0b"s, {"a\0b"s}},
        {"#x,y", {"#x", "y"}},
        {"\x83\x5C\x83\x74\x83\x67", {"\x83\x5C\x83\x74\x83\x67"}}, // ソフト
        {"a\x81\x40"
         "b",
         {"a\x81\x40"
          "b"}},                                // a　b
        {"\"\x83\x5C \"\"\"", {"\x83\x5C \""}}, // ソ, blank, quote
        {"\x81\"", {"\x81\""}},                 // the quote is the second byte of a character
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(JoinFields(c.fields), c.line) << "expected line: " << c.line;
}

TEST(FieldAt, PastTheEndIsEmpty)
{
    const Fields fields = {"a", "b"};
    EXPECT_EQ(FieldAt(fields, 1), "b");
    EXPECT_EQ(FieldAt(fields, 2), "");
    EXPECT_EQ(FieldAt(Fields{}, 0), "");
}

// Where SplitFields(JoinFields(fields)) == fields holds.
//
// It holds for every list of fields of any bytes (NUL, control characters,
// quotes, commas, lead bytes anywhere inside), empty lists and lists of empty
// fields included, with one exception: a field that ends in a lone lead byte
// (a lead byte its own character scan leaves as a one-byte character at its
// end). Joined, that byte is followed by a comma or a closing quote, and the
// split takes the two as one two-byte character. Such a field is harmless only
// as the last field and unquoted (no blank, quote or comma in it), since then
// the line ends right after it.
bool HoldsBlankQuoteOrComma(std::string_view field)
{
    for (std::size_t pos = 0; pos < field.size(); pos += CharLength(field, pos)) {
        const auto b = static_cast<unsigned char>(field[pos]);
        if ((b >= 1 && b <= 32) || b == '"' || b == ',')
            return true;
    }
    return false;
}

bool InRoundTripDomain(const Fields& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        if (EndsInLoneLeadByte(fields[i]) && (!last || HoldsBlankQuoteOrComma(fields[i])))
            return false;
    }
    return true;
}

// Bytes that matter to the rule, in about equal measure: letters, the
// delimiter, the quote, blanks, NUL, lead bytes of both ranges, trail bytes
// that are ASCII ('@', '\\'), and bytes that are neither.
constexpr char kAlphabet[] = {'a',    'Z',    ',',    '"',    ' ',    '\t',   '\x01', '\x1F',
                              '\0',   '#',    '@',    '\\',   '\x81', '\x83', '\x9F', '\xE0',
                              '\xFC', '\x80', '\xA0', '\xA6', '\xFD', '\xFF', '\x7F', '\x5C'};

class RandomText {
public:
    explicit RandomText(unsigned seed) : engine_(seed) {}

    std::string Text(std::size_t maxLength)
    {
        std::string text(Below(maxLength + 1), '\0');
        for (char& c : text)
            c = kAlphabet[Below(sizeof kAlphabet)];
        return text;
    }

    Fields FieldList(std::size_t maxFields, std::size_t maxLength)
    {
        Fields fields(Below(maxFields + 1));
        for (std::string& field : fields)
            field = Text(maxLength);
        return fields;
    }

private:
    std::size_t Below(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_);
    }

    std::mt19937 engine_;
};

// FieldBytes stops where SplitFields would end the field and leaves a quoted
// field's pairs of quotes as they stand; random lines of the bytes that matter
// check it against the split wherever no quote is in the way.
TEST(FieldBytes, IsTheSplitFieldAsItStandsInTheLine)
{
    struct Case {
        std::string line;
        std::size_t index;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a,b,c", 1, "b"},
        {"a,b,c", 3, ""},
        {" a b", 1, "b"},
        {"a,\"x,y\"", 1, "x,y"},
        {"\"a\"\"b\",c", 0, "a\"\"b"},
        {"\"ab", 0, "ab"},
        {"\"ab\"cd", 1, "cd"},
        {"\x81,a,b", 1, "b"},
        {"a,", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldBytes(c.line, c.index), c.bytes) << c.line << " field " << c.index;

    RandomText random(31337);
    for (int i = 0; i < 5000; ++i) {
        const std::string line = random.Text(24);
        const Fields fields = SplitFields(line);
        for (std::size_t f = 0; f <= fields.size(); ++f) {
            const std::string_view bytes = FieldBytes(line, f);
            const std::string_view field = FieldAt(fields, f);
            std::string_view pair[2];
            FieldBytes(line, f, pair);
            ASSERT_EQ(pair[0], bytes) << "line: " << line << " field " << f;
            ASSERT_EQ(pair[1], FieldBytes(line, f + 1)) << "line: " << line << " field " << f;
            if (bytes.find('"') == std::string_view::npos ||
                field.find('"') == std::string_view::npos) {
                ASSERT_EQ(bytes, field) << "line: " << line << " field " << f;
            }
        }
    }
}

TEST(CommaText, JoinThenSplitGivesTheFieldsBackExactlyInTheDomain)
{
    RandomText random(20240601);
    int inside = 0;
    int outside = 0;
    for (int i = 0; i < 5000; ++i) {
        const Fields fields = random.FieldList(5, 6);
        const std::string line = JoinFields(fields);
        const bool inDomain = InRoundTripDomain(fields);
        (inDomain ? inside : outside)++;
        ASSERT_EQ(SplitFields(line) == fields, inDomain) << "joined line: " << line;
    }
    // Both sides of the boundary were exercised.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 100);
}

TEST(CommaText, SplitOutputLeavesTheDomainOnlyThroughItsLastField)
{
    RandomText random(7);
    int rejoined = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = random.Text(16);
        const Fields fields = SplitFields(line);
        for (std::size_t f = 0; f + 1 < fields.size(); ++f)
            ASSERT_FALSE(EndsInLoneLeadByte(fields[f])) << "line: " << line;
        const bool inDomain = InRoundTripDomain(fields);
        rejoined += inDomain;
        ASSERT_EQ(SplitFields(JoinFields(fields)) == fields, inDomain) << "line: " << line;
    }
    EXPECT_GT(rejoined, 4000);
}

// The rule read one character at a time, as it is stated: the split passes
// long stretches eight bytes at a time and must land on the same fields.
Fields SplitCharacterByCharacter(std::string_view line)
{
    const auto blank = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 1 && b <= 32;
    };
    Fields fields;
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < line.size() && blank(line[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < line.size()) {
        std::string field;
        if (line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    ++pos;
                    if (pos >= line.size() || line[pos] != '"')
                        break;
                }
                const std::size_t length = CharLength(line, pos);
                field.append(line, pos, length);
                pos += length;
            }
        } else {
            while (pos < line.size() && !blank(line[pos]) && line[pos] != ',') {
                const std::size_t length = CharLength(line, pos);
                field.append(line, pos, length);
                pos += length;
            }
        }
        fields.push_back(field);
        skipBlanks();
        if (pos < line.size() && line[pos] == ',') {
            if (pos + 1 == line.size())
                fields.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return fields;
}

TEST(SplitFields, LongStretchesSplitAsCharacterByCharacter)
{
    // Stretches of plain bytes and of lead bytes of every parity, between the
    // bytes that matter, so that the bytes a scan stops at fall anywhere in
    // and after its eight-byte steps.
    RandomText random(424242);
    std::mt19937 engine(99);
    const std::string stretches[] = {"abcdefghijklmnopqrstu", "\x81\x40\x82\xA0\x83\x94",
                                     "\x81\x81\x81\x81\x81", "\xE0\x9F\xFC\x81\x88\x81\x82",
                                     "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"};
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        const std::size_t pieces = engine() % 12;
        for (std::size_t p = 0; p < pieces; ++p) {
            line += random.Text(3);
            line += stretches[engine() % std::size(stretches)];
        }
        ASSERT_EQ(SplitFields(line), SplitCharacterByCharacter(line)) << "line: " << line;
    }
}

} // namespace
} // namespace qnd
