#include <carddata/card_text.h>

#include <carddata/fieldcodes.h> // TextBefore, TextAfter
#include <text/commatext.h>
#include <text/cp932.h>
#include <text/sjis_literal.h>

#include <array>
#include <string_view>
#include <utility>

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

// Collects the shown lines and cuts them at the limits. A line cut at its
// length is followed by the "…" line, and the text goes on; once the lines
// or the bytes are used up, the "…" line ends it.
class CappedLines {
public:
    explicit CappedLines(const CardTextLimits& limits) : limits_(limits) {}

    bool Full() const { return full_; }
    // Adds the line unless the text is full. A "…" line counts as a line
    // but not as bytes.
    void Add(std::string_view text, Color color)
    {
        if (full_)
            return;
        if (lines_.size() >= limits_.lines) {
            EndWithLeftOut(color);
            return;
        }
        const bool longLine = text.size() > limits_.lineBytes;
        if (longLine)
            text = CutAtCharacter(text, limits_.lineBytes);
        const std::size_t room = limits_.totalBytes - bytes_;
        if (text.size() > room) {
            if (const std::string_view start = CutAtCharacter(text, room); !start.empty())
                Push(start, color);
            EndWithLeftOut(color);
            return;
        }
        Push(text, color);
        if (longLine)
            lines_.push_back({std::string(kLeftOutLine), color});
    }
    std::vector<CardTextLine> Take() { return std::move(lines_); }

private:
    // The longest start of text of at most bytes that ends on a character.
    static std::string_view CutAtCharacter(std::string_view text, std::size_t bytes)
    {
        std::size_t end = 0;
        while (end < text.size()) {
            const std::size_t next = end + CharLength(text, end);
            if (next > bytes)
                break;
            end = next;
        }
        return text.substr(0, end);
    }
    void Push(std::string_view text, Color color)
    {
        lines_.push_back({std::string(text), color});
        bytes_ += text.size();
    }
    void EndWithLeftOut(Color color)
    {
        lines_.push_back({std::string(kLeftOutLine), color});
        full_ = true;
    }

    const CardTextLimits& limits_;
    std::vector<CardTextLine> lines_;
    std::size_t bytes_ = 0;
    bool full_ = false;
};

} // namespace

std::vector<CardTextLine> CardTextLines(const CardRecord& card, const CardData& data,
                                        const CardTextLimits& limits)
{
    CappedLines lines(limits);
    Color color = kCardTextHeadColor;
    for (std::string_view head : {card.Name(), card.Category(), card.Description(), kSeparatorLine})
        lines.Add(head, color);
    for (std::size_t i = 0; i < card.AbilityCount() && !lines.Full(); ++i) {
        const std::string_view ability = card.Ability(i);
        if (const Mark* mark = MarkOf(ability)) {
            color = mark->color;
            lines.Add(ShownText(*mark, ability), color);
        }
        const Fields explanation = SplitFields(data.FindExplanation(ability));
        for (std::size_t j = kFirstExplanationField; j < explanation.size(); ++j)
            lines.Add(std::string(kIndent) + explanation[j], color);
    }
    return lines.Take();
}

} // namespace qnd
