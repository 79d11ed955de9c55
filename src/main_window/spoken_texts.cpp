#include <main_window/spoken_texts.h>

#include <carddata/fieldcodes.h>
#include <look/panel_layout.h>
#include <main_window/card_number.h>
#include <main_window/card_panel.h> // LitBoxCount

#include <string>

namespace qnd {

namespace {

constexpr std::size_t kRowNumberWidth = 3;

struct ValueLabel {
    PanelValue value;
    std::string_view label;
};

// The words before each value; the number and the rarity label speak for
// themselves and the name needs none.
constexpr std::array<ValueLabel, 12> kValueLabels{{
    {PanelValue::Number, "number"},
    {PanelValue::Rarity, "rarity"},
    {PanelValue::Name, "name"},
    {PanelValue::HP, "HP"},
    {PanelValue::AP, "AP"},
    {PanelValue::TP, "TP"},
    {PanelValue::MV, "MV"},
    {PanelValue::Range, "range"},
    {PanelValue::Boxes, "boxes"},
    {PanelValue::TopBar, "top bar"},
    {PanelValue::LeftBar, "left bar"},
    {PanelValue::RightBar, "right bar"},
}};

struct LetterName {
    char letter;
    std::string_view name;
};

// The bar letters by the colour the bar paints them in.
constexpr std::array<LetterName, 6> kBarLetterNames{{
    {'g', "green"},
    {'o', "orange"},
    {'p', "purple"},
    {'r', "red"},
    {'s', "sky blue"},
    {'y', "yellow"},
}};
constexpr std::string_view kOtherLetterName = "grey";
constexpr std::size_t kBarLetters = 5; // the bars show the first five

// The two range codes that the grid shows as a whole.
constexpr std::string_view kRangeAll = "a";
constexpr std::string_view kRangeAllSpoken = "all";
constexpr std::string_view kRangeAround = "5";
constexpr std::string_view kRangeAroundSpoken = "1 2 3 4 6 7 8 9";
constexpr std::string_view kRangeCells = "123456789abcdefghi";

std::string_view Label(PanelValue value)
{
    for (const ValueLabel& entry : kValueLabels)
        if (entry.value == value)
            return entry.label;
    return {};
}

void Append(std::string& text, std::string_view part)
{
    if (part.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += part;
}

std::string BarColours(std::string_view letters)
{
    std::string text;
    for (char letter : letters.substr(0, kBarLetters)) {
        std::string_view name = kOtherLetterName;
        for (const LetterName& entry : kBarLetterNames)
            if (entry.letter == letter)
                name = entry.name;
        Append(text, name);
    }
    return text.empty() ? std::string("none") : text;
}

// The cells the grid lights, by the names the code gives them; a byte that
// names no cell lights none and is not said.
std::string RangeCells(std::string_view range)
{
    if (range == kRangeAll)
        return std::string(kRangeAllSpoken);
    if (range == kRangeAround)
        return std::string(kRangeAroundSpoken);
    std::string text;
    for (char cell : range)
        if (cell != '5' && kRangeCells.find(cell) != std::string_view::npos)
            Append(text, std::string_view(&cell, 1));
    return text.empty() ? std::string("none") : text;
}

std::string ValueOf(PanelValue value, const CardRecord& card)
{
    switch (value) {
    case PanelValue::Number:
        return std::string(kNumberPrefix) + std::string(ShownNumber(card.No()));
    case PanelValue::Rarity:
        return RarityLabel(card.Rarity(), card.Grade());
    case PanelValue::Name:
        return std::string(card.Name());
    case PanelValue::HP:
        return std::string(card.HP());
    case PanelValue::AP:
        return std::string(card.AP());
    case PanelValue::TP:
        return std::string(card.TP());
    case PanelValue::MV:
        return std::string(card.MV());
    case PanelValue::Range:
        return RangeCells(card.Range());
    case PanelValue::Boxes:
        return std::to_string(LitBoxCount(card.Pips())) + " of " +
               std::to_string(PanelLayout::kPipBoxes);
    case PanelValue::TopBar:
        return BarColours(card.TopBar());
    case PanelValue::LeftBar:
        return BarColours(card.LeftBar());
    case PanelValue::RightBar:
        return BarColours(card.RightBar());
    }
    return {};
}

} // namespace

std::string SpokenResultRow(std::string_view line)
{
    const CardRecord card = CardRecord::FromLine(line);
    std::string text =
        std::string(kNumberPrefix) + PadZeros(ShownNumber(card.No()), kRowNumberWidth);
    Append(text, RarityLabel(card.Rarity(), card.Grade()));
    Append(text, CategoryCode(card.Category()));
    Append(text, card.Name());
    return text;
}

// The number, the rarity label and the name are said as they are; the
// others after the word for them.
std::string SpokenPanelValue(PanelValue value, const CardRecord* card)
{
    const std::string_view label = Label(value);
    if (card == nullptr)
        return std::string(label);
    std::string shown = ValueOf(value, *card);
    if (value == PanelValue::Number || value == PanelValue::Rarity || value == PanelValue::Name)
        return shown.empty() ? std::string(label) : shown;
    std::string text(label);
    Append(text, shown);
    return text;
}

} // namespace qnd
