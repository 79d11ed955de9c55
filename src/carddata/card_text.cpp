#include <carddata/card_text.h>

#include <carddata/fieldcodes.h> // TextBefore, TextAfter
#include <text/commatext.h>

#include <array>
#include <string_view>

namespace qnd {
namespace {

// Shift-JIS pieces of the card text.
constexpr std::string_view kMarkPlus = "\x81\x7B";  // ＋
constexpr std::string_view kMarkNote = "\x81\xA6";  // ※
constexpr std::string_view kMarkDot = "\x81\x45";   // ・
constexpr std::string_view kOpenParen = "\x81\x69"; // （
constexpr std::string_view kIndent = "\x81\x40";    // 　 (full-width space)
constexpr std::string_view kSeparatorLine =
    "\x81\x7C\x81\x7C\x81\x7C\x81\x7C\x81\x7C"
    "\x81\x7C\x81\x7C\x81\x7C\x81\x7C\x81\x7C"; // －－－－－－－－－－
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
