/*
 * Reads a keyword by first giving each character the ASCII character it counts as, then walking
 * these from left to right into groups of terms. Syntax is recognised by those meanings, while the
 * text of a term is cut from the bytes as typed. Read, ReadTerm and ReadPhrase share one position
 * that only moves forward; ReadNumber merely inspects a word already delimited. A missing result
 * from any reading step makes the whole keyword no query, so no partly read query gets out.
 */
#include <carddata/card_query.h>

#include <text/cp932.h>
#include <text/whole_numbers.h>

#include <algorithm>
#include <span>

namespace qnd {
namespace {

// What a character of the keyword stands for in the syntax: its ASCII
// character, one of the two signs below, or kOther.
constexpr int kOther = -1;
// Both signs lie above any byte value, so they cannot be mistaken for a character.
constexpr int kLessOrEqualSign = 0x100;    // ≦
constexpr int kGreaterOrEqualSign = 0x101; // ≧

// The two-byte forms the syntax takes beside the ASCII ones (code page 932
// codes): the full-width characters, the typographic quotes and the two signs.
struct WideForm {
    std::uint16_t code;
    int standsFor;
};
constexpr WideForm kWideForms[] = {
    {0x8140, ' '},
    {0x8162, '|'},
    {0x817C, '-'},
    {0xFA57, '"'},
    {0x8167, '"'},
    {0x8168, '"'},
    {0x8181, '='},
    {0x8183, '<'},
    {0x8184, '>'},
    {0x8194, '#'},
    {0x8144, '.'},
    {0x8185, kLessOrEqualSign},
    {0x8186, kGreaterOrEqualSign},
};
// Full-width digits and letters, each a row of codes in ASCII order.
struct WideRow {
    std::uint16_t first;
    std::uint16_t last;
    char standsForFirst;
};
constexpr WideRow kWideRows[] = {
    {0x824F, 0x8258, '0'}, // ０..９
    {0x8260, 0x8279, 'A'}, // Ａ..Ｚ
    {0x8281, 0x829A, 'a'}, // ａ..ｚ
};

// The names of the stats a term may compare, as ASCII capitals.
struct StatName {
    char first;
    char second;
    QueryNumber number;
};
constexpr StatName kStatNames[] = {
    {'H', 'P', QueryNumber::HP},
    {'A', 'P', QueryNumber::AP},
    {'T', 'P', QueryNumber::TP},
    {'M', 'V', QueryNumber::MV},
};

// One character of the keyword. The byte offset lets Bytes return the typed form, and standsFor is
// an int because kOther and the two signs do not fit a char.
struct Char {
    std::size_t at;
    std::size_t length;
    int standsFor;
};

int StandsFor(std::string_view text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // A single byte outside ASCII, such as half-width katakana, has no part in the syntax.
    if (length == 1)
        return lead < 0x80 ? lead : kOther;
    // The pair is looked up as a whole, since a second byte may look like ASCII: ポ is 0x83 0x7C,
    // and its 0x7C must not count as a bar. A length of 2 has to mean that text[at + 1] exists.
    const auto code =
        static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[at + 1]));
    for (const WideForm& form : kWideForms)
        if (form.code == code)
            return form.standsFor;
    // The distance from the row's first code is added to its first character: 0x8250 is one past
    // 0x824F and gives '1'.
    for (const WideRow& row : kWideRows)
        if (code >= row.first && code <= row.last)
            return row.standsForFirst + (code - row.first);
    return kOther;
}

std::vector<Char> Characters(std::string_view text)
{
    std::vector<Char> chars;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharLength(text, at);
        chars.push_back({at, length, StandsFor(text, at, length)});
        at += length;
    }
    return chars;
}

// Used for matching names only; kOther and the two signs pass through unchanged.
int Upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// A '-' is no separator, so a hyphen inside a word stays part of it; it excludes only at the start
// of a term.
bool IsSeparator(const Char& c)
{
    return c.standsFor == ' ' || c.standsFor == '|';
}

// How a word reads as a number term.
struct NumberReading {
    // NotANumberTerm lets the word be searched as text, whereas Broken rejects the whole keyword.
    enum class State : std::uint8_t { NotANumberTerm, Broken, Read };
    State state = State::NotANumberTerm;
    QueryNumber number = QueryNumber::No;
    Comparison comparison = Comparison::Equal;
    std::uint64_t value = 0;
};

class QueryReader {
public:
    // Keeps a view of the keyword, whose bytes must outlive the reader.
    explicit QueryReader(std::string_view keyword) : keyword_(keyword), chars_(Characters(keyword))
    {
    }

    std::optional<CardQuery> Read()
    {
        CardQuery query;
        QueryGroup group;
        for (;;) {
            while (next_ < chars_.size() && chars_[next_].standsFor == ' ')
                ++next_;
            if (next_ == chars_.size())
                break;
            // A bar closes the group before it, so "a | b c" gives the groups a and b c. A bar at
            // the start or right after another finds the group empty and ends the reading.
            if (chars_[next_].standsFor == '|') {
                if (group.empty())
                    return std::nullopt;
                query.groups.push_back(std::move(group));
                group.clear();
                ++next_;
                continue;
            }
            std::optional<QueryTerm> term = ReadTerm();
            if (!term)
                return std::nullopt;
            group.push_back(std::move(*term));
        }
        if (group.empty())
            return std::nullopt; // nothing at all, or nothing after the last bar
        query.groups.push_back(std::move(group));
        // One plain word that is the whole keyword is the keyword itself.
        const QueryGroup& only = query.groups.front();
        // The comparison with the keyword matters: dragon alone is no query, but the same word in
        // quotes or with a blank beside it is one, because its text then differs from what was
        // typed.
        if (query.groups.size() == 1 && only.size() == 1 && only[0].kind == QueryTerm::Kind::Text &&
            !only[0].excluded && only[0].text == keyword_)
            return std::nullopt;
        return query;
    }

private:
    // Takes character positions, not byte offsets; a position past the last character means the
    // end of the keyword. In "HP＞＝10" characters 4 to 6 are bytes 6 to 8, the "10".
    std::string_view Bytes(std::size_t first, std::size_t last) const
    {
        const std::size_t from = first < chars_.size() ? chars_[first].at : keyword_.size();
        const std::size_t to = last < chars_.size() ? chars_[last].at : keyword_.size();
        return keyword_.substr(from, to - from);
    }

    bool AtTermEnd() const { return next_ == chars_.size() || IsSeparator(chars_[next_]); }

    // Read calls this only at a character that is neither blank nor bar, so there is a character
    // to look at and a word is never empty.
    std::optional<QueryTerm> ReadTerm()
    {
        QueryTerm term;
        // Only one '-' is taken: "--a" excludes the text "-a". The check for the end of the term
        // also keeps the next lookup inside chars_.
        if (chars_[next_].standsFor == '-') {
            term.excluded = true;
            ++next_;
            if (AtTermEnd())
                return std::nullopt;
        }
        if (chars_[next_].standsFor == '"')
            return ReadPhrase(std::move(term));
        const std::size_t first = next_;
        for (; !AtTermEnd(); ++next_)
            if (chars_[next_].standsFor == '"')
                return std::nullopt; // a quote inside a word
        const NumberReading reading = ReadNumber(first, next_);
        switch (reading.state) {
        case NumberReading::State::Broken:
            return std::nullopt;
        case NumberReading::State::Read:
            term.kind = QueryTerm::Kind::Number;
            term.number = reading.number;
            term.comparison = reading.comparison;
            term.value = reading.value;
            return term;
        case NumberReading::State::NotANumberTerm:
            break;
        }
        // The typed bytes are kept, so full-width letters stay full-width in the text to search
        // for.
        term.text = Bytes(first, next_);
        return term;
    }

    // From the opening quote to the closing one, which a blank, a bar or the
    // end must follow.
    std::optional<QueryTerm> ReadPhrase(QueryTerm term)
    {
        const std::size_t first = ++next_;
        // Blanks, bars and '-' are plain text in here. The typographic quotes count as '"' too, so
        // any of the forms closes any other.
        while (next_ < chars_.size() && chars_[next_].standsFor != '"')
            ++next_;
        // Refuses an unclosed quote and an empty pair, which keeps the text of a term from being
        // empty.
        if (next_ == chars_.size() || next_ == first)
            return std::nullopt;
        term.text = Bytes(first, next_);
        ++next_;
        if (!AtTermEnd())
            return std::nullopt;
        return term;
    }

    // The characters [first, last) as "#12", "No.12" or a comparison such as
    // "HP>=10". "#" or "No." before anything but a number is a word; a stat
    // and a sign before anything but a number is a broken query.
    NumberReading ReadNumber(std::size_t first, std::size_t last) const
    {
        const std::span<const Char> word(chars_.data() + first, last - first);
        // Past the end of the word this gives kOther, which matches no name or sign, so short
        // words such as "H" need no length check.
        const auto at = [&](std::size_t k) {
            return k < word.size() ? Upper(word[k].standsFor) : kOther;
        };
        NumberReading reading;
        std::size_t digits = 0;
        if (at(0) == '#')
            digits = 1;
        else if (at(0) == 'N' && at(1) == 'O' && at(2) == '.')
            digits = 3;
        if (digits > 0) {
            // The prefix length is where the number starts: 3 for "No.12", which leaves "12".
            if (const auto value = ParseShownNumber(Bytes(first + digits, last)))
                reading = {NumberReading::State::Read, QueryNumber::No, Comparison::Equal, *value};
            return reading;
        }
        const auto stat =
            std::find_if(std::begin(kStatNames), std::end(kStatNames), [&](const StatName& name) {
                return at(0) == name.first && at(1) == name.second;
            });
        if (stat == std::end(kStatNames))
            return reading;
        std::size_t sign = 2;
        Comparison comparison = Comparison::Equal;
        // Looked up ahead but used only after '<' and '>'. "HP==5" therefore leaves "=5" as its
        // number and is broken.
        const bool orEqual = at(sign + 1) == '=';
        switch (at(sign)) {
        case '=':
            comparison = Comparison::Equal;
            break;
        case '<':
            comparison = orEqual ? Comparison::LessOrEqual : Comparison::Less;
            // sign ends on the last character of the comparison: in "HP<=10" it moves from 2 to 3,
            // and the number starts at 4.
            if (orEqual)
                ++sign;
            break;
        case '>':
            comparison = orEqual ? Comparison::GreaterOrEqual : Comparison::Greater;
            if (orEqual)
                ++sign;
            break;
        case kLessOrEqualSign:
            comparison = Comparison::LessOrEqual;
            break;
        case kGreaterOrEqualSign:
            comparison = Comparison::GreaterOrEqual;
            break;
        default:
            return reading; // HPx: a word
        }
        // The sign was found inside the word, so this start is never past last; "HP>=" gives an
        // empty range and reads as Broken.
        const auto value = ParseShownNumber(Bytes(first + sign + 1, last));
        reading.state = value ? NumberReading::State::Read : NumberReading::State::Broken;
        reading.number = stat->number;
        reading.comparison = comparison;
        reading.value = value.value_or(0);
        return reading;
    }

    std::string_view keyword_;
    std::vector<Char> chars_;
    // Index into chars_, not into the bytes of the keyword.
    std::size_t next_ = 0;
};

} // namespace

// The card's value is on the left: for HP>=10 a card with 12 asks whether 12 >= 10. Card stats use
// this as well, so both sides keep one meaning of each comparison.
bool Compare(std::uint64_t value, Comparison comparison, std::uint64_t number)
{
    switch (comparison) {
    case Comparison::Equal:
        return value == number;
    case Comparison::Less:
        return value < number;
    case Comparison::Greater:
        return value > number;
    case Comparison::LessOrEqual:
        return value <= number;
    case Comparison::GreaterOrEqual:
        return value >= number;
    }
    return false;
}

// The terms own copies of their text, so the query may outlive the keyword.
std::optional<CardQuery> ReadQuery(std::string_view keyword)
{
    return QueryReader(keyword).Read();
}

} // namespace qnd
