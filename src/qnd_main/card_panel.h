#pragma once
// The picture half of the card display: the bars, the range grid, the lit
// boxes and the texts of one card, drawn into the main window's BackBuffer
// (492 x 490, the window's client area). The pieces built of several shapes
// are drawn into WorkBitmap first and copied over opaquely. Nothing here
// touches a window, so every routine can be checked pixel by pixel.

#include <carddata/cardrecord.h>
#include <carddata/fieldcodes.h> // Color
#include <platform/canvas.h>
#include <platform/palette.h>
#include <platform/window_shape.h> // HitArea

#include <QImage>
#include <QString>

#include <array>
#include <string_view>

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
struct CentredBox {
    int x = 0;
    int width = 0;
    int y = 0;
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
    std::array<BarSegment, kMaxBarLetters> topBarSegments{{{200, 0}, {95, 10}, {60, 10}, {41, 12}, {32, 10}}};
    std::array<BarSegment, kMaxBarLetters> sideBarSegments{{{154, 0}, {75, 4}, {50, 2}, {37, 2}, {30, 1}}};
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

    CentredBox name{299, 159, 69};
    CentredBox hp{289, 67, 162};
    CentredBox ap{392, 67, 162};
    CentredBox tp{289, 67, 191};
    CentredBox mv{392, 67, 191};
    PixelPos numberLineAt{297, 52};
    int rarityRight = 458; // the label's right edge, excluded

    int nameFontPoints = 12;
    int numberFontPoints = 14;
    int numberLineFontPoints = 8;
    // A centred text wider than its box is drawn smaller, down to this
    // pixel height, and clipped to the box beyond that.
    int smallestFittedPixels = 8;
};
inline constexpr PanelLayout kPanelLayout{};

struct PanelColors {
    Color lampOnline = 0xF5AE98;
    Color lampStayOnTop = 0x98DFF5;
    Color lampOff = palette::kBody; // the window's body colour: only the outline shows
    Color barBackground = 0xB8C6C9;
    Color rangeCell = palette::kBody;
    Color rangeCellMulti = 0xC4D2E5; // cards whose category holds 複
    Color litBox = palette::kBody;
    Color boxText = palette::kBody;
    Color boxFill = 0x747C7E;
    Color numberLineText = 0x464C4D;
    Color panelFill = palette::kPanel;
};
inline constexpr PanelColors kPanelColors{};

// Everything the panel is drawn from besides the card. The window owns all
// of it; the lamp states are the current Online and StayOnTop settings.
// The pieces are drawn at BackBuffer's device pixel ratio, and the pictures
// come scaled to it (ScaledArtwork); sizes are logical.
struct PanelContext {
    QImage& backBuffer;
    QImage& workBitmap;
    const QImage& background; // 492 x 490
    const QImage& rangeBase;  // 24 x 51, the empty grid
    const QImage& rangeAll;   // 24 x 24, the whole lower block
    const QString& family;
    bool online = false;
    bool stayOnTop = false;
};

// The card number as the panel and the rows show it: "---" for the number
// "0", which no card has.
std::string_view ShownNumber(std::string_view no);
inline constexpr std::string_view kNumberPrefix = "No.";

// Bar colour of a letter; case-sensitive, grey for any byte not in the table.
Color BarLetterColor(char letter);
// (boxWidth - textWidth) / 2 truncated toward zero, so a text wider than its
// box overflows both sides alike.
int CenterOffset(int textWidth, int boxWidth);
// The 6 x 6 cell of the range grid, in the grid's own pixels.
Rect RangeCellRect(int column, int row);

// Fills the two lamp rectangles for the given states. Both leave the copy to
// the screen to the window.
void PaintToggleLamps(QImage& backBuffer, bool online, bool stayOnTop);
// The background picture over all of BackBuffer, then the lamps.
void PaintBackground(QImage& backBuffer, const QImage& background, bool online, bool stayOnTop);

// Each of these sizes the work bitmap itself, at the given device pixel
// ratio, since the result rows share it at another size. Bar codes longer
// than five letters show their first five.
void DrawHorizontalBar(QImage& work, std::string_view letters, int ratio = 1);
void DrawVerticalBar(QImage& work, std::string_view letters, int ratio = 1);
// Cells are named byte by byte; "a" and "5" as whole codes are special.
void DrawRangeGrid(QImage& work, std::string_view range, bool multiCategory,
                   const QImage& rangeBase, const QImage& rangeAll, int ratio = 1);

// A text centred on its box, at its standard size when it fits. A wider one
// takes the largest smaller pixel size that fits, centred on the rows the
// standard text stands on; one too wide even at the smallest size starts at
// the box's left edge. Either is clipped to the box: its width by the
// standard text's cell height.
void DrawCentred(Canvas& canvas, const CentredBox& box, int points, bool bold, Color color,
                 std::string_view text);

// Redraws the whole of BackBuffer for the card, erasing the previous one.
// The caller copies BackBuffer to the window afterwards, in one go.
void DrawCardPanel(const PanelContext& context, const CardRecord& card);

} // namespace qnd
