#pragma once
// The picture of one row of the result list: number, rarity label, category
// code and name of a card line. The grid copies it over its cell; the
// picture may be wider than the cell, the rest is cut off.

#include <look/palette.h>      // Color
#include <look/panel_layout.h> // PixelPos
#include <platform/canvas.h>

#include <QImage>
#include <QString>

#include <string_view>

namespace qnd {

struct ResultRowLayout {
    int defaultWidth = 216; // the whole grid control, scroll bar included
    int height = 37;        // the grid's row height + 1
    PixelPos numberAt{8, 5};
    // The rarity label stands here, or numberGap pixels after the number's
    // end when that is further right; the category code moves with it.
    PixelPos rarityAt{46, 5};
    int numberGap = 2;
    PixelPos categoryAt{70, 5};
    PixelPos nameAt{10, 15};
    int smallFontPoints = 8;
    int nameFontPoints = 12;
    Color fill = palette::kPanel;
    Color selectedFill = 0x8D989A;
    Color text = 0x000000;
};
inline constexpr ResultRowLayout kResultRowLayout{};

// The cell text of an empty result list.
inline constexpr std::string_view kNoResultsRow = "none";

// Draws the row for a card line into work, which it makes width x 37
// logical pixels at the device pixel ratio unless it is that already. The
// bottom pixel row is not painted (a new picture has it white, 0xFFFFFF); the
// grid's cell is one pixel shorter, so it never shows. The "none" row is a
// plain row, selected or not.
void DrawResultRow(QImage& work, const QString& family, std::string_view line, bool selected,
                   int width = kResultRowLayout.defaultWidth, int ratio = 1);

} // namespace qnd
