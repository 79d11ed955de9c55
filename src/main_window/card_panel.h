#pragma once
// The picture half of the card display: the bars, the range grid, the lit
// boxes and the texts of one card, drawn into the main window's BackBuffer
// (492 x 490, the window's client area). The pieces built of several shapes
// are drawn into WorkBitmap first and copied over opaquely. Nothing here
// touches a window, so every routine can be checked pixel by pixel.

#include <carddata/cardrecord.h>
#include <look/palette.h> // Color
#include <look/panel_layout.h>
#include <platform/canvas.h>

#include <QImage>
#include <QString>

#include <string_view>

namespace qnd {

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

// How many of the seven boxes a pips code lights: codes outside 0..7 are
// clamped, one that is not a whole number lights none.
int LitBoxCount(std::string_view pips);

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

// A text centred on its box, at its standard size when it fits: when its
// centred cells lie inside the box's frame. A wider one takes the largest
// smaller pixel size that fits, centred on the rows the standard text stands
// on; one too wide even at the smallest size starts at the box's left edge,
// clipped to the box within its frame, by the standard text's cell height.
// Nothing of any text is painted outside the frame's inside.
void DrawCentred(Canvas& canvas, const CentredBox& box, int points, bool bold, Color color,
                 std::string_view text);

// Redraws the whole of BackBuffer for the card, erasing the previous one.
// The caller copies BackBuffer to the window afterwards, in one go.
void DrawCardPanel(const PanelContext& context, const CardRecord& card);

} // namespace qnd
