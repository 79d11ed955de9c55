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

#include <string>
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

// The card's lines; explanations come from the explanation list of data,
// looked up by each whole ability line, mark included.
std::vector<CardTextLine> CardTextLines(const CardRecord& card, const CardData& data);

} // namespace qnd
