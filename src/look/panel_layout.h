#pragma once
// Where the main window's card panel draws: the lamps and their hit areas,
// the bars, the range grid, the seven boxes and the texts of a card. Plain
// values without Qt, so that the artwork generator lays its pictures out by
// the same table and a place changes in one line.

#include <look/layout_places.h> // Rect, HitArea

#include <array>

namespace qnd {

struct PixelPos {
    int x = 0;
    int y = 0;
};

// Segment length and the gap after it, for one letter count.
struct BarSegment {
    int length = 0;
    int gap = 0;
};

// A text centred on a box of a given width that starts at x, at height y.
// room is the inside of the frame the text lies in: nothing of the text,
// its glyphs or its cells, is painted outside it, so no text ever crosses
// the frame, however long it is and whatever its face.
struct CentredBox {
    int x = 0;
    int width = 0;
    int y = 0;
    Rect room;
};

// Every place and size of the main window's pictures, in BackBuffer pixels
// unless a piece says its own bitmap. The segment tables are indexed by the
// letter count minus one; n segments and n - 1 gaps fill their bar exactly.
struct PanelLayout {
    int backBufferWidth = 492;
    int backBufferHeight = 490;

    // Lamps fill the insides of the lamp outlines of the artwork; the hit
    // areas reach a little above them.
    Rect onlineLamp{10, 36, 22, 41};
    Rect stayOnTopLamp{63, 36, 75, 41};
    HitArea onlineHit{9, 29, 22, 41};
    HitArea stayOnTopHit{62, 29, 75, 41};
    HitArea titleStripHit{0, 0, 492, 20};

    int topBarLength = 200;
    int topBarHeight = 8;
    int sideBarWidth = 8;
    int sideBarLength = 154;
    static constexpr int kMaxBarLetters = 5;
    std::array<BarSegment, kMaxBarLetters> topBarSegments{
        {{200, 0}, {95, 10}, {60, 10}, {41, 12}, {32, 10}}};
    std::array<BarSegment, kMaxBarLetters> sideBarSegments{
        {{154, 0}, {75, 4}, {50, 2}, {37, 2}, {30, 1}}};
    PixelPos topBarAt{258, 36};
    PixelPos leftBarAt{242, 55};
    PixelPos rightBarAt{466, 55};

    int rangeCellSize = 6;
    int rangeCellGap = 3;
    int rangeGridWidth = 24;
    int rangeGridHeight = 51;
    PixelPos rangeGridAt{263, 59};
    // Where the "whole lower block" picture goes inside the range grid.
    PixelPos rangeAllAt{0, 27};

    // Box i's inside is pipFirstLeft + pipPitch * i, pipTop, pipSize square.
    static constexpr int kPipBoxes = 7;
    int pipFirstLeft = 317;
    int pipPitch = 18;
    int pipTop = 98;
    int pipSize = 13;

    // A number's box ends on its frame's right outline (x 355 and 458),
    // which its room leaves out.
    CentredBox name{299, 159, 69, {298, 64, 458, 87}};
    CentredBox hp{289, 67, 162, {258, 159, 355, 182}};
    CentredBox ap{392, 67, 162, {361, 159, 458, 182}};
    CentredBox tp{289, 67, 191, {258, 188, 355, 211}};
    CentredBox mv{392, 67, 191, {361, 188, 458, 211}};
    PixelPos numberLineAt{297, 52};
    int rarityRight = 458; // the label's right edge, excluded
    // The number line's strip, between the top bar's slot and the name box.
    Rect numberLineRoom{297, 47, 458, 63};

    int nameFontPoints = 12;
    int numberFontPoints = 14;
    int numberLineFontPoints = 8;
    // A centred text wider than its box is drawn smaller, down to this
    // pixel height, and clipped to the box beyond that.
    int smallestFittedPixels = 8;
};
inline constexpr PanelLayout kPanelLayout{};

} // namespace qnd
