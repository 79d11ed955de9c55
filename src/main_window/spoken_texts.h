#pragma once
// What a screen reader is told of the pictures the window paints: a result
// row and the card panel's values, as Shift-JIS text built from the same
// codes the pictures are drawn from. The widgets' accessible interfaces turn
// them into Unicode; nothing here touches a window.

#include <carddata/cardrecord.h>

#include <array>
#include <string>
#include <string_view>

namespace qnd {

// "No.002 Ｒ2 獣 <name>": number, rarity label, category code and name,
// as the row shows them, the empty ones left out.
std::string SpokenResultRow(std::string_view line);

// The panel's values in reading order: the number line, the name, the four
// number boxes, then the pieces drawn as pictures.
enum class PanelValue {
    Number,
    Rarity,
    Name,
    HP,
    AP,
    TP,
    MV,
    Range,
    Boxes,
    TopBar,
    LeftBar,
    RightBar
};
inline constexpr std::array kPanelValues = {
    PanelValue::Number, PanelValue::Rarity, PanelValue::Name,    PanelValue::HP,
    PanelValue::AP,     PanelValue::TP,     PanelValue::MV,      PanelValue::Range,
    PanelValue::Boxes,  PanelValue::TopBar, PanelValue::LeftBar, PanelValue::RightBar};

// What the panel shows for the value: "HP 120", "range 2 4 6 8",
// "top bar red yellow", "boxes 4 of 7". The label alone says what the value
// is when no card is shown.
std::string SpokenPanelValue(PanelValue value, const CardRecord* card);

} // namespace qnd
