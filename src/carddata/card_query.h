#pragma once
// A keyword read as a question about the cards. The search falls back on it
// only when the keyword, searched as it stands, finds no card:
//
//   剣 炎          every word held, in any order (blanks half- or full-width)
//   剣 | 槍        either side of the bar; a side may hold several words
//   剣 -炎         a card that does not hold 炎
//   "red dragon"   the words as written, blank included
//   HP>=10         HP, AP, TP or MV against a whole number: = < > <= >=
//   No.12  #12     the card numbered 12
//
// Each word is held by the keyword rule (letter case, character boundaries,
// hiragana also finds katakana). Every character of the syntax may be typed
// half- or full-width, as the input method gives it (ＨＰ＞＝１０, ｜, ＃１２),
// and the letters in either case; ≦ and ≧ stand for <= and >=, and “ ” for
// the quote. A keyword that is one plain word, or that breaks the syntax
// (an unclosed quote, a bare '-', nothing on one side of a bar, a
// comparison without its number), is no query.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// What a number term compares: the card's number or one of its stats.
enum class QueryNumber : std::uint8_t { No, HP, AP, TP, MV };
enum class Comparison : std::uint8_t { Equal, Less, Greater, LessOrEqual, GreaterOrEqual };

bool Compare(std::uint64_t value, Comparison comparison, std::uint64_t number);

struct QueryTerm {
    enum class Kind : std::uint8_t { Text, Number };

    Kind kind = Kind::Text;
    bool excluded = false; // '-': the card must not hold it
    std::string text;      // Text: the bytes as typed, never empty
    QueryNumber number = QueryNumber::No;
    Comparison comparison = Comparison::Equal;
    std::uint64_t value = 0;

    bool operator==(const QueryTerm&) const = default;
};

// Terms that must all hold: one side of a bar.
using QueryGroup = std::vector<QueryTerm>;

struct CardQuery {
    std::vector<QueryGroup> groups; // a card is found when one group holds; never empty

    bool operator==(const CardQuery&) const = default;
};

// The query the keyword (Shift-JIS, as typed) reads as, or none.
std::optional<CardQuery> ReadQuery(std::string_view keyword);

} // namespace qnd
