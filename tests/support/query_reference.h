#pragma once
// The search of a keyword that may read as a query, written as plainly as
// the rule reads: the keyword by the keyword rule line by line; only when no
// line holds it, the query's cards, each card split with SplitFields and its
// numbers read from the fields the panel shows. The tests and the fuzz
// target hold the search to it.
#include <carddata/card_query.h>
#include <carddata/cardrecord.h>
#include <text/cp932.h>
#include <text/keyword_match.h>
#include <text/whole_numbers.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnd::test {

inline bool HoldsByTheKeywordRule(std::string_view line, std::string_view word)
{
    return ContainsIgnoringCase(line, word) || ContainsIgnoringCase(line, ToKatakana(word));
}

inline std::optional<std::uint64_t> ShownByThePanel(const CardRecord& card, QueryNumber number)
{
    switch (number) {
    case QueryNumber::No:
        // The panel and the grid show a No of "0" as "---".
        return card.No() == "0" ? std::nullopt : ParseShownNumber(card.No());
    case QueryNumber::HP:
        return ParseShownNumber(card.HP());
    case QueryNumber::AP:
        return ParseShownNumber(card.AP());
    case QueryNumber::TP:
        return ParseShownNumber(card.TP());
    case QueryNumber::MV:
        return ParseShownNumber(card.MV());
    }
    return std::nullopt;
}

inline bool ReferenceCompare(std::uint64_t value, Comparison comparison, std::uint64_t number)
{
    switch (comparison) {
    case Comparison::Equal:
        return value == number;
    case Comparison::Less:
        return value < number;
    case Comparison::Greater:
        return value > number;
    case Comparison::LessOrEqual:
        return !(value > number);
    case Comparison::GreaterOrEqual:
        return !(value < number);
    }
    return false;
}

inline bool ReferenceHolds(const QueryTerm& term, std::string_view line)
{
    bool held = false;
    if (term.kind == QueryTerm::Kind::Text) {
        held = HoldsByTheKeywordRule(line, term.text);
    } else {
        const auto value = ShownByThePanel(CardRecord::FromLine(line), term.number);
        held = value && ReferenceCompare(*value, term.comparison, term.value);
    }
    return held != term.excluded;
}

template <class Lines>
std::vector<std::string> ReferenceSearch(const Lines& lines, std::string_view keyword)
{
    std::vector<std::string> found;
    for (std::string_view line : lines)
        if (HoldsByTheKeywordRule(line, keyword))
            found.emplace_back(line);
    if (!found.empty())
        return found;
    const std::optional<CardQuery> query = ReadQuery(keyword);
    if (!query)
        return found;
    for (std::string_view line : lines) {
        const bool some =
            std::any_of(query->groups.begin(), query->groups.end(), [&](const QueryGroup& group) {
                return std::all_of(group.begin(), group.end(), [&](const QueryTerm& term) {
                    return ReferenceHolds(term, line);
                });
            });
        if (some)
            found.emplace_back(line);
    }
    return found;
}

} // namespace qnd::test
