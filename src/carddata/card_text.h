#pragma once
// Which lines the card text shows for a card, and in which colour: the name,
// the category, the description and a separator in the head colour, then each
// ability line by its mark, each followed by its explanation lines. A marked
// ability line sets the colour of itself and of every line after it until the
// next marked one; an unmarked line is not shown, and its explanation lines
// keep the colour the lines before left. The text view only appends these.

#include <carddata/carddata.h>
#include <carddata/cardrecord.h>
#include <look/palette.h> // Color
#include <text/sjis_literal.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// Colours of the card text, 0xBBGGRR.
inline constexpr Color kCardTextHeadColor = 0xDEEDF0;
inline constexpr Color kCardTextPlusColor = 0xFFCCBB; // "＋" ability lines
inline constexpr Color kCardTextNoteColor = 0x99AAFF; // "※" ability lines
inline constexpr Color kCardTextDotColor = 0xCFDDE0;  // "・" ability lines

struct CardTextLine {
    std::string text; // Shift-JIS
    Color color;

    bool operator==(const CardTextLine&) const = default;
};

// How much of one card the text shows. No real card comes near: a line is
// a field of a few dozen characters and a card has a few dozen lines. A card
// past them (a field of megabytes without a break, a hundred thousand
// ability lines) would take the view seconds to minutes to lay out, so its
// text is cut, and a line of its own, "…", says that more was left out.
struct CardTextLimits {
    std::size_t lineBytes = 2048;   // one shown line; a longer one is cut and followed by "…"
    std::size_t lines = 400;        // past these the text ends in "…"
    std::size_t totalBytes = 16384; // so does it past this many bytes in all
};
inline constexpr CardTextLimits kCardTextLimits{};
// The line that stands for text left out.
inline constexpr std::string_view kLeftOutLine = SjisText<"…">;

// The card's lines; explanations come from the explanation list of data,
// looked up by each whole ability line, mark included. Within limits: the
// lines and their colours are the card's own up to the cut, and an ability
// past the last line shown is not looked up at all.
std::vector<CardTextLine> CardTextLines(const CardRecord& card, const CardData& data,
                                        const CardTextLimits& limits = kCardTextLimits);

} // namespace qnd
