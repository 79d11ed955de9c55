#include <carddata/card_text.h>

#include <carddata/fieldcodes.h> // TextBefore, TextAfter
#include <text/commatext.h>
#include <text/sjis_literal.h>

#include <array>
#include <string_view>

namespace qnd {
namespace {

// Pieces of the card text.
constexpr std::string_view kMarkPlus = SjisText<"＋">;
constexpr std::string_view kMarkNote = SjisText<"※">;
constexpr std::string_view kMarkDot = SjisText<"・">;
constexpr std::string_view kOpenParen = SjisText<"（">;
constexpr std::string_view kIndent = SjisText<"　">; // a full-width space
constexpr std::string_view kSeparatorLine = SjisText<"－－－－－－－－－－">;
constexpr std::size_t kMarkLength = 2;
// Explanation lines begin at this field of an explanation line.
constexpr std::size_t kFirstExplanationField = 2;

// How a mark shows its ability line: the text after the mark, or the text
// before the first "（" with the mark kept.
enum class MarkShows { TextAfterMark, TextBeforeParen };

struct Mark {
    std::string_view bytes;
    Color color;
    MarkShows shows;
};

constexpr std::array<Mark, 3> kMarks{{
    {kMarkPlus, kCardTextPlusColor, MarkShows::TextAfterMark},
    {kMarkNote, kCardTextNoteColor, MarkShows::TextBeforeParen},
    {kMarkDot, kCardTextDotColor, MarkShows::TextBeforeParen},
}};

const Mark* MarkOf(std::string_view line)
{
    const std::string_view first = line.substr(0, kMarkLength);
    for (const Mark& mark : kMarks) {
        if (first == mark.bytes)
            return &mark;
    }
    return nullptr;
}

std::string ShownText(const Mark& mark, std::string_view line)
{
    return mark.shows == MarkShows::TextAfterMark ? TextAfter(mark.bytes, line)
                                                  : TextBefore(kOpenParen, line);
}

} // namespace

std::vector<CardTextLine> CardTextLines(const CardRecord& card, const CardData& data)
{
    std::vector<CardTextLine> lines;
    Color color = kCardTextHeadColor;
    for (std::string_view head : {card.Name(), card.Category(), card.Description(), kSeparatorLine})
        lines.push_back({std::string(head), color});
    for (std::size_t i = 0; i < card.AbilityCount(); ++i) {
        const std::string_view ability = card.Ability(i);
        if (const Mark* mark = MarkOf(ability)) {
            color = mark->color;
            lines.push_back({ShownText(*mark, ability), color});
        }
        const Fields explanation = SplitFields(data.FindExplanation(ability));
        for (std::size_t j = kFirstExplanationField; j < explanation.size(); ++j)
            lines.push_back({std::string(kIndent) + explanation[j], color});
    }
    return lines;
}

} // namespace qnd
