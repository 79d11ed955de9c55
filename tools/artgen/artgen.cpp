// Draws every picture of Quendle's three windows (the main window, the
// settings dialog and the message dialog) and writes them as PNG files:
//
//   qnd_artgen DIR           write the pictures into DIR
//   qnd_artgen --check DIR   draw them into a temporary folder and compare
//                            them byte for byte with those in DIR
//
// The pictures are flat, sixteen colours in all, no anti-aliasing and no system
// fonts (every word comes from pixel_font.h), so the same program always
// gives the same bytes. The windows draw over these pictures at fixed
// places; after drawing, the program checks those places and exits non-zero
// when one is off, so a change here cannot silently break the window.
//
// Boxes here name their first and last pixel (both included); colours are
// 0xBBGGRR as everywhere in Quendle.

#include "app_icon.h"
#include "pixel_font.h"

#include <platform/palette.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qnd::artgen {
namespace {

using Color = std::uint32_t;

// The palette.
constexpr Color kBlack = 0x000000;
constexpr Color kBody = palette::kBody;   // window body; also the unlit lamps
constexpr Color kDark = 0x747C7E;      // title band, dark boxes, text view
constexpr Color kDarkLight = 0x7C8587; // band's top row, range box, title buttons
constexpr Color kPanel = palette::kPanel; // keyword box, result grid, card panel
constexpr Color kSlot = 0xB8C6C9;      // bar slots; the number labels
constexpr Color kBoxEdge = 0x373A3B;   // the seven small boxes
constexpr Color kInk = 0x464C4D;       // small words on the light body
constexpr Color kRangeA = 0x91A3D4;    // the letter of the whole-range picture
constexpr Color kGrey = 0x778082;      // the dialogs' frame and title band
constexpr Color kGreyLight = 0x92999B; // the dialog frame's top and left line
constexpr Color kTitleEdge = 0x6E7678; // around the message dialog's title letters
constexpr Color kHighlight = 0xDDE8EA; // the dialogs' body, along its top and left
constexpr Color kBevel = 0xD0DDDE;     // the dialog buttons' inner top and left edge
constexpr Color kCancelInk = 0x738CD0; // the word CANCEL
constexpr Color kTransparent = 0xFF00FF;

constexpr int kMaxColors = 16;

struct Box {
    int left;
    int top;
    int right;  // included
    int bottom; // included
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Contains(const Box& inner) const {
        return inner.left >= left && inner.top >= top && inner.right <= right &&
               inner.bottom <= bottom;
    }
};

constexpr Box Inside(const Box& frame) {
    return {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
}

// --- Layout of the main background, 492 x 490 ---------------------------

constexpr int kWindowWidth = 492;
constexpr int kWindowHeight = 490;
constexpr Box kWindow = {0, 0, kWindowWidth - 1, kWindowHeight - 1};
// The inner line runs two pixels inside the outer frame; its top side is the
// title strip's lower line.
constexpr Box kInnerLine = {2, 20, kWindowWidth - 3, kWindowHeight - 3};
constexpr int kTitleBottomLine = 20;
constexpr Box kTitleBand = {1, 1, kWindowWidth - 2, 19};

struct Frame {
    const char* name;
    Box box;
    Color inside;
};

// Drawn in this order, so the right panel comes before the frames inside it.
constexpr Frame kFrames[] = {
    {"keyword box", {7, 52, 226, 69}, kPanel},
    {"result grid", {7, 78, 226, 455}, kPanel},
    {"config box", {7, 461, 226, 473}, kPanel}, // the config button lies over it
    {"right panel", {231, 26, 484, 482}, kPanel},
    {"top bar slot", {249, 33, 466, 46}, kSlot},
    {"left bar slot", {239, 51, 252, 211}, kSlot},
    {"right bar slot", {463, 51, 476, 211}, kSlot},
    {"range box", {257, 51, 292, 116}, kDarkLight},
    {"name box", {297, 63, 458, 87}, kDark},
    {"box row", {297, 92, 458, 116}, kDark},
    {"HP box", {257, 158, 355, 182}, kDark},
    {"AP box", {360, 158, 458, 182}, kDark},
    {"TP box", {257, 187, 355, 211}, kDark},
    {"MV box", {360, 187, 458, 211}, kDark},
    {"text box", {239, 215, 476, 476}, kDark},
};

struct Label {
    const char* text;
    int frame;   // index into kFrames
    int numberX; // where the card panel's number box starts
};
constexpr Label kNumberLabels[] = {
    {"HP", 10, 289}, {"AP", 11, 392}, {"TP", 12, 289}, {"MV", 13, 392}};
constexpr int kLabelIndent = 4; // from the box's outline to the label

// The seven small boxes of the box row: outline i encloses x 317 + 18i to
// 329 + 18i, y 98 to 110.
constexpr int kSmallBoxCount = 7;
constexpr int kSmallBoxPitch = 18;
constexpr Box kSmallBoxInside0 = {317, 98, 329, 110};

constexpr Box SmallBoxInside(int i) {
    return {kSmallBoxInside0.left + kSmallBoxPitch * i, kSmallBoxInside0.top,
            kSmallBoxInside0.right + kSmallBoxPitch * i, kSmallBoxInside0.bottom};
}

// Lamps: outlines without their corner pixels; the window fills the insides.
struct Lamp {
    Box outline;
    const char* label;
    Box labelBox;
};
constexpr Lamp kLamps[] = {
    {{9, 35, 22, 41}, "ONLINE", {25, 36, 55, 40}},
    {{62, 35, 75, 41}, "ONTOP", {78, 36, 105, 40}},
};

constexpr const char* kTitle = "QUENDLE";
constexpr Box kTitleBox = {9, 7, 98, 15};
constexpr const char* kFooter = "QUENDLE CARD FINDER";
constexpr Box kFooterBox = {7, 479, 163, 482};

// The title buttons' faces are copied into the background under the buttons.
constexpr int kMinimizeX = 456;
constexpr int kQuitX = 474;
constexpr int kTitleButtonY = 4;

// --- The range grid -------------------------------------------------------

constexpr int kRangeCell = 6;
constexpr int kRangePitch = 9;
constexpr int kRangeColumns = 3;
constexpr int kRangeRows = 6;
constexpr int kRangeLowerRow = 3; // rows 3 to 5 are the lower block
constexpr int kRangeLowerRows = kRangeRows - kRangeLowerRow;
constexpr int kRangeCentreColumn = 1;
constexpr int kRangeCentreRow = 4;
constexpr int kRangeGridX = 263; // where the card panel draws the grid
constexpr int kRangeGridY = 59;
constexpr int kRangeBaseWidth = 24;
constexpr int kRangeBaseHeight = 51;
constexpr int kRangeAllSize = 24;

constexpr Box RangeCell(int originX, int originY, int column, int row) {
    const int left = originX + kRangePitch * column;
    const int top = originY + kRangePitch * row;
    return {left, top, left + kRangeCell - 1, top + kRangeCell - 1};
}

constexpr Box Ring(const Box& cell) {
    return {cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1};
}

// --- Button faces -----------------------------------------------------------

// A face carries a transparent margin: one pixel at the top and left, three
// at the right and bottom. Its visible part is the button itself.
constexpr int kMarginBefore = 1;
constexpr int kMarginAfter = 3;

constexpr Box Visible(int faceWidth, int faceHeight) {
    return {kMarginBefore, kMarginBefore, faceWidth - 1 - kMarginAfter,
            faceHeight - 1 - kMarginAfter};
}

constexpr int kConfigFaceWidth = 224;
constexpr int kConfigFaceHeight = 17;
constexpr int kTitleFaceWidth = 19;
constexpr int kTitleFaceHeight = 18;
// OK and CANCEL, one pair of faces for both dialogs.
constexpr int kDialogFaceWidth = 94;
constexpr int kDialogFaceHeight = 17;
constexpr Box kOkWordBox = {41, 5, 50, 9};
constexpr Box kCancelWordBox = {29, 5, 62, 9};

// --- The dialogs --------------------------------------------------------------

// Both dialogs share one frame: black outside; a grey frame, lit along its
// top and left; the title band in rows 1 to 19; a black line at row 20 that
// is the top of the body's black frame; the body in the window colour, lit
// along its top and left. The window's drag strip is rows 0 to 20.
constexpr int kDialogTitleBottomLine = 20;
constexpr int kDialogBodyInset = 3; // from the window's edge to the body

struct DialogLayout {
    const char* file;
    int width;
    int height;
    const char* title;
    Box titleBox; // the title's letters, and its outline if it has one
};

constexpr DialogLayout kMessageDialog = {"dlgbase.png", 330, 120, "ONLINE UPDATE",
                                         {129, 8, 200, 14}};
constexpr DialogLayout kSettingsDialog = {"subbase.png", 460, 200, "CONFIG", {9, 7, 66, 17}};
// The settings dialog's two buttons lie on outlined boxes of the face colour.
constexpr Box kSettingsButtonBoxes[] = {{254, 169, 343, 181}, {349, 169, 438, 181}};

// --- Pixel text --------------------------------------------------------------

// How the five glyph rows become pixels: each column is scaleX pixels wide,
// row r is rowHeights[r] pixels high (0 drops it: the four-pixel variant
// leaves out the fourth row, which keeps E, F, A, R and P readable).
struct TextStyle {
    int scaleX;
    std::array<int, kGlyphRows> rowHeights;
    int letterGap; // pixels between two glyphs
    int spaceWidth; // pixels a space adds between two words' gaps
};

constexpr TextStyle kSmallText = {1, {1, 1, 1, 1, 1}, 1, 3};
constexpr TextStyle kFooterText = {1, {1, 1, 1, 0, 1}, 1, 3};
constexpr TextStyle kLabelText = {2, {2, 2, 2, 2, 2}, 2, 6};
// Nine rows for the title strip: every row doubled but the middle one, so
// that the letters fill the nine rows and E's middle bar stays thin.
constexpr TextStyle kTitleText = {2, {2, 2, 1, 2, 2}, 4, 8};
// The message dialog's title: the small letters with one pixel between them,
// which the outline fills, and a word gap wide enough to read as one.
constexpr TextStyle kOutlinedTitleText = {1, {1, 1, 1, 1, 1}, 1, 7};
// The settings dialog's title: eleven rows (the bars stay two and one
// pixels thick), and one pixel between letters so that CONFIG fits its place.
constexpr TextStyle kSettingsTitleText = {2, {2, 3, 1, 3, 2}, 1, 8};

int TextHeight(const TextStyle& style) {
    int height = 0;
    for (int rowHeight : style.rowHeights) {
        height += rowHeight;
    }
    return height;
}

int TextWidth(std::string_view text, const TextStyle& style) {
    int width = 0;
    bool first = true;
    for (char ch : text) {
        if (ch == ' ') {
            width += style.spaceWidth;
            continue;
        }
        const Glyph* glyph = FindGlyph(ch);
        if (glyph == nullptr) {
            continue;
        }
        width += (first ? 0 : style.letterGap) + glyph->width * style.scaleX;
        first = false;
    }
    return width;
}

QColor ToQColor(Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

Color PixelColor(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return static_cast<Color>(qRed(rgb)) | static_cast<Color>(qGreen(rgb)) << 8 |
           static_cast<Color>(qBlue(rgb)) << 16;
}

// --- Drawing -------------------------------------------------------------------

// Flat pixel work on one picture; QPainter without anti-aliasing, so every
// rectangle lands on whole pixels.
class Artist {
public:
    explicit Artist(QImage& image) : painter_(&image) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(Qt::NoPen);
    }

    void Fill(const Box& box, Color color) {
        painter_.fillRect(box.left, box.top, box.Width(), box.Height(), ToQColor(color));
    }

    void Dot(int x, int y, Color color) { Fill({x, y, x, y}, color); }

    void Outline(const Box& box, Color color) {
        Fill({box.left, box.top, box.right, box.top}, color);
        Fill({box.left, box.bottom, box.right, box.bottom}, color);
        Fill({box.left, box.top, box.left, box.bottom}, color);
        Fill({box.right, box.top, box.right, box.bottom}, color);
    }

    // An outline with its four corner pixels left out.
    void RoundOutline(const Box& box, Color color) {
        Fill({box.left + 1, box.top, box.right - 1, box.top}, color);
        Fill({box.left + 1, box.bottom, box.right - 1, box.bottom}, color);
        Fill({box.left, box.top + 1, box.left, box.bottom - 1}, color);
        Fill({box.right, box.top + 1, box.right, box.bottom - 1}, color);
    }

    void Framed(const Box& box, Color inside) {
        Outline(box, kBlack);
        Fill(Inside(box), inside);
    }

    // Draws text with its first pixel column at x and its first row at y and
    // returns the box the text takes; its ink lies within.
    Box Text(int x, int y, std::string_view text, const TextStyle& style, Color color) {
        Box ink = {x, y, x + TextWidth(text, style) - 1, y + TextHeight(style) - 1};
        int cursor = x;
        bool first = true;
        for (char ch : text) {
            if (ch == ' ') {
                cursor += style.spaceWidth;
                continue;
            }
            const Glyph* glyph = FindGlyph(ch);
            if (glyph == nullptr) {
                continue;
            }
            cursor += first ? 0 : style.letterGap;
            first = false;
            DrawGlyph(cursor, y, *glyph, style, color);
            cursor += glyph->width * style.scaleX;
        }
        return ink;
    }

    void Copy(int x, int y, const QImage& picture) { painter_.drawImage(x, y, picture); }

private:
    void DrawGlyph(int x, int y, const Glyph& glyph, const TextStyle& style, Color color) {
        int rowTop = y;
        for (int row = 0; row < kGlyphRows; ++row) {
            const int rowHeight = style.rowHeights[row];
            for (int column = 0; column < glyph.width && rowHeight > 0; ++column) {
                if (GlyphBit(glyph, row, column)) {
                    const int left = x + column * style.scaleX;
                    Fill({left, rowTop, left + style.scaleX - 1, rowTop + rowHeight - 1}, color);
                }
            }
            rowTop += rowHeight;
        }
    }

    QPainter painter_;
};

QImage NewPicture(int width, int height, Color color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ToQColor(color));
    // Fixed, so that the pHYs chunk never depends on the machine's screen.
    image.setDotsPerMeterX(3780); // 96 pixels per inch
    image.setDotsPerMeterY(3780);
    return image;
}

// The boxes where words were put, kept for the checks.
struct TextPlace {
    std::string what;
    Box ink;
    Box allowed;
};

// Runs draw on an Artist of the picture and hands the finished picture back
// once the painter is done with it.
template <typename Draw>
QImage Paint(QImage image, Draw draw) {
    {
        Artist artist(image);
        draw(artist);
    }
    return image;
}

// A title button: a dark grey square outlined in black.
QImage NewTitleFace() {
    return Paint(NewPicture(kTitleFaceWidth, kTitleFaceHeight, kTransparent), [](Artist& artist) {
        artist.Framed(Visible(kTitleFaceWidth, kTitleFaceHeight), kDarkLight);
    });
}

QImage DrawMinimizeFace() {
    return Paint(NewTitleFace(), [](Artist& artist) {
        artist.Fill({4, 10, 8, 11}, kBlack); // the bar the window shrinks to
    });
}

QImage DrawQuitFace() {
    return Paint(NewTitleFace(), [](Artist& artist) {
        // Two-pixel strokes from (4, 4) and (12, 4) down to row 11,
        // symmetric about the face's middle column 8.
        constexpr int kStrokeRows = 8;
        for (int k = 0; k < kStrokeRows; ++k) {
            artist.Fill({4 + k, 4 + k, 5 + k, 4 + k}, kBlack);
            artist.Fill({11 - k, 4 + k, 12 - k, 4 + k}, kBlack);
        }
    });
}

QImage DrawConfigFace(std::vector<TextPlace>& places) {
    const QImage blank = NewPicture(kConfigFaceWidth, kConfigFaceHeight, kTransparent);
    return Paint(blank, [&](Artist& artist) {
        const Box visible = Visible(kConfigFaceWidth, kConfigFaceHeight);
        artist.Framed(visible, kBody);
        const char* word = "CONFIG";
        const int x = visible.left + (visible.Width() - TextWidth(word, kSmallText)) / 2;
        const int y = visible.top + (visible.Height() - TextHeight(kSmallText)) / 2;
        places.push_back({"CONFIG", artist.Text(x, y, word, kSmallText, kInk), Inside(visible)});
    });
}

// The empty range grid at (originX, originY): upper-block cells in the box
// colour with faint rings, lower-block cells dark with black rings, the
// centre cell bare. The outermost rings fall outside the 24 x 51 grid.
void DrawRangeGrid(Artist& artist, int originX, int originY) {
    for (int row = 0; row < kRangeRows; ++row) {
        for (int column = 0; column < kRangeColumns; ++column) {
            if (column == kRangeCentreColumn && row == kRangeCentreRow) {
                continue;
            }
            const Box cell = RangeCell(originX, originY, column, row);
            const bool lower = row >= kRangeLowerRow;
            artist.Outline(Ring(cell), lower ? kBlack : kDark);
            if (lower) {
                artist.Fill(cell, kDark);
            }
        }
    }
}

void DrawTitleStrip(Artist& artist, const QImage& minimizeFace, const QImage& quitFace,
                    std::vector<TextPlace>& places) {
    artist.Fill(kTitleBand, kDark);
    artist.Fill({kTitleBand.left, kTitleBand.top, kTitleBand.right, kTitleBand.top}, kDarkLight);
    artist.Fill({0, kTitleBottomLine, kWindowWidth - 1, kTitleBottomLine}, kBlack);
    const Box title = artist.Text(kTitleBox.left, kTitleBox.top, kTitle, kTitleText, kBody);
    places.push_back({"title", title, kTitleBox});
    const Box visible = Visible(kTitleFaceWidth, kTitleFaceHeight);
    const auto face = [&](const QImage& picture) {
        return picture.copy(visible.left, visible.top, visible.Width(), visible.Height());
    };
    artist.Copy(kMinimizeX, kTitleButtonY, face(minimizeFace));
    artist.Copy(kQuitX, kTitleButtonY, face(quitFace));
}

void DrawCardPanelFrames(Artist& artist, std::vector<TextPlace>& places) {
    for (const Frame& frame : kFrames) {
        artist.Framed(frame.box, frame.inside);
    }
    DrawRangeGrid(artist, kRangeGridX, kRangeGridY);
    for (int i = 0; i < kSmallBoxCount; ++i) {
        artist.Outline(Ring(SmallBoxInside(i)), kBoxEdge);
    }
    for (const Label& label : kNumberLabels) {
        const Box inside = Inside(kFrames[label.frame].box);
        const int y = inside.top + (inside.Height() - TextHeight(kLabelText)) / 2;
        const int x = inside.left + kLabelIndent - 1;
        const Box ink = artist.Text(x, y, label.text, kLabelText, kSlot);
        const Box beforeNumber = {inside.left, inside.top, label.numberX - 1, inside.bottom};
        places.push_back({label.text, ink, beforeNumber});
    }
}

QImage DrawBackground(const QImage& minimizeFace, const QImage& quitFace,
                      std::vector<TextPlace>& places) {
    return Paint(NewPicture(kWindowWidth, kWindowHeight, kBody), [&](Artist& artist) {
        artist.Outline(kWindow, kBlack);
        artist.Outline(kInnerLine, kBlack);
        DrawTitleStrip(artist, minimizeFace, quitFace, places);
        for (const Lamp& lamp : kLamps) {
            artist.RoundOutline(lamp.outline, kBlack);
            const Box ink =
                artist.Text(lamp.labelBox.left, lamp.labelBox.top, lamp.label, kSmallText, kInk);
            places.push_back({lamp.label, ink, lamp.labelBox});
        }
        DrawCardPanelFrames(artist, places);
        const Box ink = artist.Text(kFooterBox.left, kFooterBox.top, kFooter, kFooterText, kInk);
        places.push_back({"footer", ink, kFooterBox});
    });
}

// The capital A of the whole-range picture, as a mask: two legs three pixels
// thick that spread from a flat four-pixel top (row 1) to twenty pixels at
// the bottom (row 22), and a two-row crossbar; symmetric about the
// picture's middle, between columns 11 and 12.
bool InLetterA(int x, int y) {
    constexpr int kTop = 1;
    constexpr int kBottom = kRangeAllSize - 2;
    // Distances from the middle, which lies between two pixels, count half
    // pixels so that they stay whole: the letter reaches 4 (two pixels) out
    // at the top and 20 (ten pixels) at the bottom; a leg is 6 (three) thick.
    constexpr int kTopReach = 4;
    constexpr int kBottomReach = 20;
    constexpr int kLeg = 6;
    constexpr int kBarTop = 14;
    constexpr int kBarBottom = 15;
    if (y < kTop || y > kBottom) {
        return false;
    }
    const int reach = kTopReach + (y - kTop) * (kBottomReach - kTopReach) / (kBottom - kTop);
    const int distance = std::abs(2 * x + 1 - kRangeAllSize);
    if (distance >= reach) {
        return false;
    }
    return distance >= reach - kLeg || (y >= kBarTop && y <= kBarBottom);
}

// Paints the pixels of the area that lie in the shape (inShape(x, y)) in
// fill, and those that touch the shape, diagonals included, in edge: a
// one-pixel outline all round.
template <typename InShape>
void DrawOutlinedShape(Artist& artist, const Box& area, InShape inShape, Color fill, Color edge) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (inShape(x, y)) {
                artist.Dot(x, y, fill);
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    touches = touches || inShape(x + dx, y + dy);
                }
            }
            if (touches) {
                artist.Dot(x, y, edge);
            }
        }
    }
}

// The letter in its fill colour with a one-pixel black outline around it.
void DrawLetterA(Artist& artist) {
    DrawOutlinedShape(artist, {0, 0, kRangeAllSize - 1, kRangeAllSize - 1}, InLetterA, kRangeA,
                      kBlack);
}

// All nine cells of the lower block lit, black-grey-black lines between
// them (each cell's black ring, grey between two rings), and the A over them.
QImage DrawRangeAll() {
    return Paint(NewPicture(kRangeAllSize, kRangeAllSize, kDarkLight), [](Artist& artist) {
        for (int row = 0; row < kRangeLowerRows; ++row) {
            for (int column = 0; column < kRangeColumns; ++column) {
                const Box cell = RangeCell(0, 0, column, row);
                artist.Outline(Ring(cell), kBlack);
                artist.Fill(cell, kPanel);
            }
        }
        DrawLetterA(artist);
    });
}

// --- The dialogs' pictures ---------------------------------------------------

// Text at (x, y) whose letters carry a one-pixel outline; returns the box of
// letters and outline together, one pixel larger all round than the letters.
Box OutlinedText(Artist& artist, int x, int y, std::string_view text, const TextStyle& style,
                 Color color, Color edge) {
    const Box letters = {x, y, x + TextWidth(text, style) - 1, y + TextHeight(style) - 1};
    const QImage mask =
        Paint(NewPicture(letters.Width(), letters.Height(), kTransparent),
              [&](Artist& maskArtist) { maskArtist.Text(0, 0, text, style, color); });
    const auto inLetters = [&](int px, int py) {
        return letters.Contains({px, py, px, py}) && PixelColor(mask, px - x, py - y) == color;
    };
    const Box withEdge = {x - 1, y - 1, letters.right + 1, letters.bottom + 1};
    DrawOutlinedShape(artist, withEdge, inLetters, color, edge);
    return withEdge;
}

// The frame both dialogs share (see kDialogTitleBottomLine).
void DrawDialogFrame(Artist& artist, int width, int height) {
    const Box window = {0, 0, width - 1, height - 1};
    const Box frame = Inside(window);
    artist.Outline(window, kBlack);
    artist.Fill(frame, kGrey);
    // The light lines stop short of the far corners, which belong to the
    // unlit bottom row and right column.
    artist.Fill({frame.left, frame.top, frame.right - 1, frame.top}, kGreyLight);
    artist.Fill({frame.left, frame.top, frame.left, frame.bottom - 1}, kGreyLight);
    const Box bodyFrame = {kDialogBodyInset - 1, kDialogTitleBottomLine, width - kDialogBodyInset,
                           height - kDialogBodyInset};
    artist.Framed(bodyFrame, kBody);
    const Box body = Inside(bodyFrame);
    artist.Fill({body.left, body.top, body.right, body.top}, kHighlight);
    artist.Fill({body.left, body.top, body.left, body.bottom}, kHighlight);
}

// The title is centred in its place, the outline included. Nothing lies
// under the buttons: with Cancel hidden, its place shows the bare body.
QImage DrawMessageBackground(std::vector<TextPlace>& places) {
    const DialogLayout& layout = kMessageDialog;
    return Paint(NewPicture(layout.width, layout.height, kGrey), [&](Artist& artist) {
        DrawDialogFrame(artist, layout.width, layout.height);
        const Box& place = layout.titleBox;
        const TextStyle& style = kOutlinedTitleText;
        const int x = place.left + 1 + (place.Width() - 2 - TextWidth(layout.title, style)) / 2;
        const int y = place.top + 1 + (place.Height() - 2 - TextHeight(style)) / 2;
        const Box ink = OutlinedText(artist, x, y, layout.title, style, kSlot, kTitleEdge);
        places.push_back({"message dialog title", ink, place});
    });
}

QImage DrawSettingsBackground(std::vector<TextPlace>& places) {
    const DialogLayout& layout = kSettingsDialog;
    return Paint(NewPicture(layout.width, layout.height, kGrey), [&](Artist& artist) {
        DrawDialogFrame(artist, layout.width, layout.height);
        const Box& place = layout.titleBox;
        const Box ink =
            artist.Text(place.left, place.top, layout.title, kSettingsTitleText, kSlot);
        places.push_back({"settings dialog title", ink, place});
        for (const Box& box : kSettingsButtonBoxes) {
            artist.Framed(box, kPanel);
        }
    });
}

// A dialog button: black outline whose corner pixels take the colour of the
// body the buttons lie on, a light bevel along the inner top and left, and
// the word centred on the face.
QImage DrawDialogFace(const char* word, Color ink, const Box& wordBox,
                      std::vector<TextPlace>& places) {
    const QImage blank = NewPicture(kDialogFaceWidth, kDialogFaceHeight, kTransparent);
    return Paint(blank, [&](Artist& artist) {
        const Box visible = Visible(kDialogFaceWidth, kDialogFaceHeight);
        artist.RoundOutline(visible, kBlack);
        const Box& v = visible;
        for (const auto& [x, y] : {std::pair{v.left, v.top}, {v.right, v.top}, {v.left, v.bottom},
                                   {v.right, v.bottom}}) {
            artist.Dot(x, y, kBody);
        }
        const Box inside = Inside(visible);
        artist.Fill(inside, kPanel);
        artist.Fill({inside.left, inside.top, inside.right, inside.top}, kBevel);
        artist.Fill({inside.left, inside.top, inside.left, inside.bottom}, kBevel);
        const int x = visible.left + (visible.Width() - TextWidth(word, kSmallText)) / 2;
        const int y = visible.top + (visible.Height() - TextHeight(kSmallText)) / 2;
        places.push_back({word, artist.Text(x, y, word, kSmallText, ink), wordBox});
    });
}

// The application icon at one size, as the install rules name it.
QString IconFile(int size) { return QString("icon_%1.png").arg(size); }

struct Picture {
    QString file;
    QImage image;
};

struct Pictures {
    std::vector<Picture> list;
    std::vector<TextPlace> texts;
    const QImage& Get(const char* file) const {
        for (const Picture& picture : list) {
            if (picture.file == QLatin1String(file)) {
                return picture.image;
            }
        }
        std::fprintf(stderr, "qnd_artgen: no picture %s\n", file);
        std::abort();
    }
};

Pictures DrawAll() {
    Pictures pictures;
    const QImage minimizeFace = DrawMinimizeFace();
    const QImage quitFace = DrawQuitFace();
    const QImage background = DrawBackground(minimizeFace, quitFace, pictures.texts);
    // The empty grid is cut from the background, so the card panel's copy of
    // it matches the range box pixel for pixel.
    const QImage rangeBase =
        background.copy(kRangeGridX, kRangeGridY, kRangeBaseWidth, kRangeBaseHeight);
    pictures.list = {
        {"frmbase.png", background},
        {"btn_config.png", DrawConfigFace(pictures.texts)},
        {"btn_minimize.png", minimizeFace},
        {"btn_quit.png", quitFace},
        {"rangebase.png", rangeBase},
        {"rangeall.png", DrawRangeAll()},
        {kMessageDialog.file, DrawMessageBackground(pictures.texts)},
        {kSettingsDialog.file, DrawSettingsBackground(pictures.texts)},
        {"btn_ok.png", DrawDialogFace("OK", kBlack, kOkWordBox, pictures.texts)},
        {"btn_cancel.png", DrawDialogFace("CANCEL", kCancelInk, kCancelWordBox, pictures.texts)},
    };
    for (const int size : kIconSizes) {
        pictures.list.push_back({IconFile(size), DrawAppIcon(size)});
    }
    return pictures;
}

// --- Checks of the places the windows rely on ----------------------------------

// Where the windows draw over the pictures or put controls on them. Written
// out here a second time, apart from the drawing above, so that a slip in the
// drawing's numbers shows up as a failed check.
namespace window {
constexpr Box kOnlineLamp = {10, 36, 21, 40};
constexpr Box kStayOnTopLamp = {63, 36, 74, 40};
constexpr Box kMinimizeButton = {456, 4, 470, 17};
constexpr Box kQuitButton = {474, 4, 488, 17};
constexpr Box kConfigButton = {7, 461, 226, 473};
constexpr Box kFirstSmallBox = {317, 98, 329, 110};
constexpr Box kLastSmallBox = {425, 98, 437, 110};
constexpr Box kTopBar = {258, 36, 457, 43};
constexpr Box kLeftBar = {242, 55, 249, 208};
constexpr Box kRightBar = {466, 55, 473, 208};
constexpr Box kNumberLine = {297, 47, 458, 62};
constexpr Box kNameText = {299, 64, 457, 86};
constexpr Box kCardText = {246, 217, 475, 475};
constexpr int kRangeGridX = 263;
constexpr int kRangeGridY = 59;
constexpr Color kBody = palette::kBody;
constexpr Color kDarkBox = 0x747C7E;
constexpr Color kBarSlot = 0xB8C6C9;
constexpr Color kRangeFill = 0x7C8587;
constexpr Color kPanel = palette::kPanel;
constexpr Color kBoxEdge = 0x373A3B;
constexpr Color kRangeLetter = 0x91A3D4;
constexpr Color kTransparent = 0xFF00FF;

// The dialogs: the title strip is the drag strip, rows 0 to 20.
constexpr int kDragStripBottom = 20;
constexpr Color kDialogBand = 0x778082;
constexpr Color kDialogBandTop = 0x92999B;
constexpr Color kDialogBodyTop = 0xDDE8EA;
constexpr Color kTitleLetter = 0xB8C6C9;
constexpr Color kTitleOutline = 0x6E7678;
// The message dialog, 330 x 120: the label and both buttons lie on the bare
// body, so a hidden Cancel leaves no trace.
constexpr int kMessageWidth = 330;
constexpr int kMessageHeight = 120;
constexpr Box kMessageTitle = {129, 8, 200, 14};
constexpr Box kMessageTitleLetters = {130, 9, 199, 13};
constexpr Box kMessageBody = {3, 21, 326, 116};
constexpr Box kMessageLabel = {16, 46, 312, 86};
constexpr Box kMessageOk = {120, 92, 209, 104};
constexpr Box kMessageCancel = {224, 92, 313, 104};
// The settings dialog, 460 x 200: the check boxes are drawn over the body.
constexpr int kSettingsWidth = 460;
constexpr int kSettingsHeight = 200;
constexpr Box kSettingsTitle = {9, 7, 66, 17};
constexpr Box kSettingsBody = {3, 21, 456, 196};
constexpr Box kCheckBoxes = {24, 48, 368, 136}; // all four, with their captions
constexpr Box kSettingsOk = {254, 169, 343, 181};
constexpr Box kSettingsCancel = {349, 169, 438, 181};
// The faces of OK and CANCEL, shared by both dialogs.
constexpr int kDialogFaceWidth = 94;
constexpr int kDialogFaceHeight = 17;
constexpr Box kOkLetters = {41, 5, 50, 9};
constexpr Box kCancelLetters = {29, 5, 62, 9};
constexpr Color kFaceCorner = palette::kBody;
constexpr Color kFaceBevel = 0xD0DDDE;
constexpr Color kFace = palette::kPanel;
constexpr Color kCancelInk = 0x738CD0;
} // namespace window

class Checker {
public:
    void Expect(bool ok, const std::string& what) {
        if (!ok) {
            problems_.push_back(what);
        }
    }

    void All(const QImage& image, const Box& box, Color color, const std::string& what) {
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                if (PixelColor(image, x, y) != color) {
                    const std::string at = std::to_string(x) + ", " + std::to_string(y);
                    Expect(false, what + " at (" + at + ")");
                    return;
                }
            }
        }
    }

    void OutlineIs(const QImage& image, const Box& box, Color color, const std::string& what) {
        All(image, {box.left, box.top, box.right, box.top}, color, what + ", top");
        All(image, {box.left, box.bottom, box.right, box.bottom}, color, what + ", bottom");
        All(image, {box.left, box.top, box.left, box.bottom}, color, what + ", left");
        All(image, {box.right, box.top, box.right, box.bottom}, color, what + ", right");
    }

    // Every pixel of the area outside except has the colour.
    void AllBut(const QImage& image, const Box& area, const Box& except, Color color,
                const std::string& what) {
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x) {
                if (!except.Contains({x, y, x, y}) && PixelColor(image, x, y) != color) {
                    const std::string at = std::to_string(x) + ", " + std::to_string(y);
                    Expect(false, what + " at (" + at + ")");
                    return;
                }
            }
        }
    }

    // The colour occurs in the area, and only within box.
    void InkWithin(const QImage& image, const Box& area, const Box& box, Color color,
                   const std::string& what) {
        bool seen = false;
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x) {
                if (PixelColor(image, x, y) != color) {
                    continue;
                }
                seen = true;
                if (!box.Contains({x, y, x, y})) {
                    const std::string at = std::to_string(x) + ", " + std::to_string(y);
                    Expect(false, what + " outside its place at (" + at + ")");
                    return;
                }
            }
        }
        Expect(seen, what + " is missing");
    }

    void Size(const QImage& image, int width, int height, const std::string& what) {
        Expect(image.width() == width && image.height() == height, what + " has the wrong size");
    }

    void FewColors(const QImage& image, const std::string& what) {
        QSet<QRgb> colors;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                colors.insert(image.pixel(x, y));
            }
        }
        Expect(colors.size() <= kMaxColors, what + " has more than 16 colours");
    }

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

void CheckBackground(Checker& check, const QImage& image) {
    check.Size(image, kWindowWidth, kWindowHeight, "frmbase");
    check.OutlineIs(image, kWindow, kBlack, "outer frame");
    check.OutlineIs(image, kInnerLine, kBlack, "inner line");
    check.All(image, {1, 21, 1, kWindowHeight - 2}, window::kBody, "body between the frame lines");
    check.All(image, {1, 1, kWindowWidth - 2, 1}, kDarkLight, "title band's top row");
    check.All(image, {1, 2, 8, 19}, window::kDarkBox, "title band");
    for (const Frame& frame : kFrames) {
        check.OutlineIs(image, frame.box, kBlack, std::string(frame.name) + " outline");
        const Box inside = Inside(frame.box);
        check.All(image, {inside.left, inside.top, inside.left, inside.top}, frame.inside,
                  std::string(frame.name) + " inside");
        check.All(image, {inside.right, inside.bottom, inside.right, inside.bottom}, frame.inside,
                  std::string(frame.name) + " inside");
    }
    check.All(image, window::kOnlineLamp, window::kBody, "Online lamp");
    check.All(image, window::kStayOnTopLamp, window::kBody, "StayOnTop lamp");
    for (const Lamp& lamp : kLamps) {
        const Box& o = lamp.outline;
        check.All(image, {o.left + 1, o.top, o.right - 1, o.top}, kBlack, "lamp outline");
        check.All(image, {o.left + 1, o.bottom, o.right - 1, o.bottom}, kBlack, "lamp outline");
        check.All(image, {o.left, o.top + 1, o.left, o.bottom - 1}, kBlack, "lamp outline");
        check.All(image, {o.right, o.top + 1, o.right, o.bottom - 1}, kBlack, "lamp outline");
        for (const auto& [x, y] : {std::pair{o.left, o.top}, {o.right, o.top}, {o.left, o.bottom},
                                   {o.right, o.bottom}}) {
            check.All(image, {x, y, x, y}, window::kBody, "lamp corner");
        }
    }
    for (int i = 0; i < kSmallBoxCount; ++i) {
        const std::string name = "small box " + std::to_string(i);
        check.All(image, SmallBoxInside(i), window::kDarkBox, name + " inside");
        check.OutlineIs(image, Ring(SmallBoxInside(i)), window::kBoxEdge, name + " outline");
    }
    check.All(image, window::kFirstSmallBox, window::kDarkBox, "first small box");
    check.All(image, window::kLastSmallBox, window::kDarkBox, "last small box");
    check.OutlineIs(image, Ring(window::kLastSmallBox), window::kBoxEdge, "last small box outline");
    check.All(image, window::kTopBar, window::kBarSlot, "top bar place");
    check.All(image, window::kLeftBar, window::kBarSlot, "left bar place");
    check.All(image, window::kRightBar, window::kBarSlot, "right bar place");
    check.All(image, window::kNumberLine, window::kPanel, "number line");
    check.All(image, window::kNameText, window::kDarkBox, "name box inside");
    check.All(image, window::kCardText, window::kDarkBox, "card text view's place");
    check.All(image, {258, 52, 291, 57}, window::kRangeFill, "range box above the grid");
}

void CheckRangeBase(Checker& check, const QImage& base, const QImage& background) {
    check.Size(base, kRangeBaseWidth, kRangeBaseHeight, "rangebase");
    for (int row = 0; row < kRangeRows; ++row) {
        for (int column = 0; column < kRangeColumns; ++column) {
            const Box cell = RangeCell(0, 0, column, row);
            const bool centre = column == kRangeCentreColumn && row == kRangeCentreRow;
            const bool lower = row >= kRangeLowerRow && !centre;
            const std::string name = std::to_string(column) + "," + std::to_string(row);
            const Color color = lower ? window::kDarkBox : window::kRangeFill;
            check.All(base, cell, color, "range cell " + name);
        }
    }
    check.All(base, {6, 0, 6, 5}, window::kDarkBox, "upper ring");
    check.All(base, {7, 0, 7, 50}, window::kRangeFill, "middle of a gap");
    check.All(base, {6, 27, 6, 32}, kBlack, "lower ring");
    check.All(base, {8, 35, 8, 42}, window::kRangeFill, "no ring left of the centre cell");
    const int x = window::kRangeGridX;
    const int y = window::kRangeGridY;
    const QImage under = background.copy(x, y, kRangeBaseWidth, kRangeBaseHeight);
    check.Expect(under == base, "rangebase is not the range box's empty grid");
    // The outermost rings lie in the background, just outside the grid.
    check.All(background, {x - 1, y, x - 1, y + 5}, window::kDarkBox, "outer ring, left");
    check.All(background, {x, y + kRangeBaseHeight, x + 5, y + kRangeBaseHeight}, kBlack,
              "outer ring, bottom");
}

void CheckRangeAll(Checker& check, const QImage& image) {
    check.Size(image, kRangeAllSize, kRangeAllSize, "rangeall");
    check.All(image, {0, 0, 0, 0}, window::kPanel, "rangeall corner cell");
    check.All(image, {23, 23, 23, 23}, window::kPanel, "rangeall corner cell");
    check.All(image, {6, 0, 6, 3}, kBlack, "rangeall gap edge");
    check.All(image, {7, 0, 7, 3}, window::kRangeFill, "rangeall gap middle");
    check.All(image, {8, 0, 8, 3}, kBlack, "rangeall gap edge");
    check.All(image, {11, 3, 12, 3}, window::kRangeLetter, "letter A");
    check.All(image, {11, 15, 12, 15}, window::kRangeLetter, "crossbar of the A");
    check.All(image, {11, 10, 12, 10}, window::kPanel, "hole of the A");
    check.Expect(image.mirrored(true, false) == image, "letter A is not symmetric");
}

void CheckFaceMargins(Checker& check, const QImage& face, int width, int height,
                      const Box& button, const std::string& what) {
    check.Size(face, width, height, what);
    const Box visible = Visible(width, height);
    check.Expect(visible.Width() == button.Width() && visible.Height() == button.Height(),
                 what + " face does not fit its button");
    check.All(face, {0, 0, width - 1, 0}, window::kTransparent, what + " top margin");
    check.All(face, {0, 0, 0, height - 1}, window::kTransparent, what + " left margin");
    check.All(face, {visible.right + 1, 0, width - 1, height - 1}, window::kTransparent,
              what + " right margin");
    check.All(face, {0, visible.bottom + 1, width - 1, height - 1}, window::kTransparent,
              what + " bottom margin");
}

void CheckFace(Checker& check, const QImage& face, int width, int height, const Box& button,
               const std::string& what) {
    CheckFaceMargins(check, face, width, height, button, what);
    const Box visible = Visible(width, height);
    check.OutlineIs(face, visible, kBlack, what + " outline");
    for (int y = visible.top; y <= visible.bottom; ++y) {
        for (int x = visible.left; x <= visible.right; ++x) {
            if (PixelColor(face, x, y) == window::kTransparent) {
                check.Expect(false, what + " shows the transparent colour");
                return;
            }
        }
    }
}

void CheckFaceCopy(Checker& check, const QImage& background, const QImage& face, const Box& button,
                   const std::string& what) {
    const Box visible = Visible(face.width(), face.height());
    const QImage shown = face.copy(visible.left, visible.top, visible.Width(), visible.Height());
    const QImage under = background.copy(button.left, button.top, button.Width(), button.Height());
    check.Expect(shown == under, what + " face is not drawn under its button");
}

// What both dialogs' backgrounds share: the frame, the title band and the
// black frame of the body, whose top is the drag strip's bottom row.
void CheckDialogFrame(Checker& check, const QImage& image, int width, int height,
                      const std::string& what) {
    check.Size(image, width, height, what);
    if (image.width() != width || image.height() != height) {
        return;
    }
    const int right = width - 1;
    const int bottom = height - 1;
    const int strip = window::kDragStripBottom;
    check.OutlineIs(image, {0, 0, right, bottom}, kBlack, what + " outer frame");
    check.All(image, {1, 1, right - 2, 1}, window::kDialogBandTop, what + " band's top row");
    check.All(image, {2, 2, 8, strip - 1}, window::kDialogBand, what + " band, left");
    check.All(image, {right - 10, 2, right - 1, strip - 1}, window::kDialogBand,
              what + " band, right");
    check.All(image, {2, strip, right - 2, strip}, kBlack, what + " line under the title strip");
    check.All(image, {2, strip, 2, bottom - 2}, kBlack, what + " body's left line");
    check.All(image, {right - 2, strip, right - 2, bottom - 2}, kBlack,
              what + " body's right line");
    check.All(image, {2, bottom - 2, right - 2, bottom - 2}, kBlack, what + " body's bottom line");
    check.All(image, {1, bottom - 1, right - 1, bottom - 1}, window::kDialogBand,
              what + " grey bottom row");
    check.All(image, {3, strip + 1, right - 3, strip + 1}, window::kDialogBodyTop,
              what + " body's first row");
}

void CheckMessageBackground(Checker& check, const QImage& image) {
    const std::string what = "message dialog";
    CheckDialogFrame(check, image, window::kMessageWidth, window::kMessageHeight, what);
    const Box body = window::kMessageBody;
    check.All(image, {body.left + 1, body.top + 1, body.right, body.bottom}, window::kBody,
              what + " body");
    check.All(image, window::kMessageLabel, window::kBody, what + " label's place");
    check.All(image, window::kMessageOk, window::kBody, what + " OK's place");
    check.All(image, window::kMessageCancel, window::kBody, what + " Cancel's place");
    const Box strip = {0, 0, window::kMessageWidth - 1, window::kDragStripBottom};
    check.InkWithin(image, strip, window::kMessageTitle, window::kTitleOutline,
                    what + " title outline");
    check.InkWithin(image, strip, window::kMessageTitleLetters, window::kTitleLetter,
                    what + " title letters");
}

void CheckSettingsBackground(Checker& check, const QImage& image) {
    const std::string what = "settings dialog";
    CheckDialogFrame(check, image, window::kSettingsWidth, window::kSettingsHeight, what);
    check.All(image, window::kCheckBoxes, window::kBody, what + " under the check boxes");
    const Box body = window::kSettingsBody;
    check.All(image, {body.left + 1, body.top + 1, body.right, window::kSettingsOk.top - 1},
              window::kBody, what + " body above the buttons");
    for (const Box& button : {window::kSettingsOk, window::kSettingsCancel}) {
        check.OutlineIs(image, button, kBlack, what + " box under a button");
        check.All(image, Inside(button), window::kPanel, what + " box under a button");
    }
    const Box strip = {0, 0, window::kSettingsWidth - 1, window::kDragStripBottom};
    check.InkWithin(image, strip, window::kSettingsTitle, window::kTitleLetter,
                    what + " title letters");
}

// The faces fit both dialogs' 90 x 13 buttons; their corners take the
// body colour that both dialogs put around the buttons.
void CheckDialogFace(Checker& check, const QImage& face, const Box& letters, Color ink,
                     const std::string& what) {
    const int width = window::kDialogFaceWidth;
    const int height = window::kDialogFaceHeight;
    CheckFaceMargins(check, face, width, height, window::kSettingsOk, what);
    CheckFaceMargins(check, face, width, height, window::kMessageOk, what);
    if (face.width() != width || face.height() != height) {
        return;
    }
    const Box visible = Visible(width, height);
    check.All(face, {visible.left + 1, visible.top, visible.right - 1, visible.top}, kBlack,
              what + " outline, top");
    check.All(face, {visible.left + 1, visible.bottom, visible.right - 1, visible.bottom}, kBlack,
              what + " outline, bottom");
    check.All(face, {visible.left, visible.top + 1, visible.left, visible.bottom - 1}, kBlack,
              what + " outline, left");
    check.All(face, {visible.right, visible.top + 1, visible.right, visible.bottom - 1}, kBlack,
              what + " outline, right");
    for (const auto& [x, y] : {std::pair{visible.left, visible.top}, {visible.right, visible.top},
                               {visible.left, visible.bottom}, {visible.right, visible.bottom}}) {
        check.All(face, {x, y, x, y}, window::kFaceCorner, what + " corner");
    }
    const Box inside = Inside(visible);
    check.All(face, {inside.left, inside.top, inside.right, inside.top}, window::kFaceBevel,
              what + " bevel, top");
    check.All(face, {inside.left, inside.top, inside.left, inside.bottom}, window::kFaceBevel,
              what + " bevel, left");
    check.AllBut(face, Inside(inside), letters, window::kFace, what + " face");
    check.InkWithin(face, inside, letters, ink, what + " letters");
}

// Square at its size, clear around the card's rounded corners, and the lens
// in the lamp's blue at the same place at every size.
void CheckIcon(Checker& check, const QImage& icon, int size) {
    const std::string what = "icon " + std::to_string(size);
    check.Expect(icon.width() == size && icon.height() == size, what + " size");
    if (icon.width() != size || icon.height() != size) {
        return;
    }
    check.Expect(icon.hasAlphaChannel() && qAlpha(icon.pixel(0, 0)) == 0 &&
                     qAlpha(icon.pixel(size - 1, 0)) == 0,
                 what + " corners are not transparent");
    const int cell = size / kIconCells;
    check.Expect(icon.pixel(11 * cell, 11 * cell) == qRgb(0x98, 0xAE, 0xF5),
                 what + " lens colour");
}

std::vector<std::string> CheckAll(const Pictures& pictures) {
    Checker check;
    const QImage& background = pictures.Get("frmbase.png");
    CheckBackground(check, background);
    CheckRangeBase(check, pictures.Get("rangebase.png"), background);
    CheckRangeAll(check, pictures.Get("rangeall.png"));
    CheckFace(check, pictures.Get("btn_config.png"), kConfigFaceWidth, kConfigFaceHeight,
              window::kConfigButton, "config");
    CheckFace(check, pictures.Get("btn_minimize.png"), kTitleFaceWidth, kTitleFaceHeight,
              window::kMinimizeButton, "minimize");
    CheckFace(check, pictures.Get("btn_quit.png"), kTitleFaceWidth, kTitleFaceHeight,
              window::kQuitButton, "quit");
    check.OutlineIs(background, window::kConfigButton, kBlack, "config box under its button");
    CheckFaceCopy(check, background, pictures.Get("btn_minimize.png"), window::kMinimizeButton,
                  "minimize");
    CheckFaceCopy(check, background, pictures.Get("btn_quit.png"), window::kQuitButton, "quit");
    CheckMessageBackground(check, pictures.Get(kMessageDialog.file));
    CheckSettingsBackground(check, pictures.Get(kSettingsDialog.file));
    CheckDialogFace(check, pictures.Get("btn_ok.png"), window::kOkLetters, kBlack, "OK");
    CheckDialogFace(check, pictures.Get("btn_cancel.png"), window::kCancelLetters,
                    window::kCancelInk, "CANCEL");
    for (const int size : kIconSizes) {
        CheckIcon(check, pictures.Get(IconFile(size).toLatin1().constData()), size);
    }
    for (const Picture& picture : pictures.list) {
        check.FewColors(picture.image, picture.file.toStdString());
    }
    for (const TextPlace& text : pictures.texts) {
        check.Expect(text.allowed.Contains(text.ink), text.what + " does not fit its place");
    }
    return check.Problems();
}

// --- Files -------------------------------------------------------------------

bool WriteAll(const Pictures& pictures, const QString& dir) {
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "qnd_artgen: cannot make %s\n", qPrintable(dir));
        return false;
    }
    for (const Picture& picture : pictures.list) {
        const QString path = QDir(dir).filePath(picture.file);
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "qnd_artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares fresh pictures with committed ones; tells an edited drawing from
// a PNG encoder that merely writes the same pixels differently.
bool CheckUpToDate(const Pictures& pictures, const QString& dir) {
    QTemporaryDir fresh;
    if (!fresh.isValid() || !WriteAll(pictures, fresh.path())) {
        return false;
    }
    bool upToDate = true;
    for (const Picture& picture : pictures.list) {
        const QString committedPath = QDir(dir).filePath(picture.file);
        const QByteArray committed = ReadAll(committedPath);
        if (committed == ReadAll(QDir(fresh.path()).filePath(picture.file))) {
            continue;
        }
        upToDate = false;
        const QImage old(committedPath);
        const bool samePixels =
            !old.isNull() && old.convertToFormat(QImage::Format_RGB32) == picture.image;
        std::fprintf(stderr, "qnd_artgen: %s is out of date (%s); run the 'artwork' target\n",
                     qPrintable(committedPath),
                     committed.isEmpty() ? "missing"
                     : samePixels        ? "same pixels, other PNG bytes"
                                         : "the pixels differ");
    }
    return upToDate;
}

int Run(int argc, char** argv) {
    const bool checkMode = argc == 3 && std::string(argv[1]) == "--check";
    if (!checkMode && argc != 2) {
        std::fprintf(stderr, "usage: qnd_artgen DIR | qnd_artgen --check DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[argc - 1]);
    const Pictures pictures = DrawAll();
    const std::vector<std::string> problems = CheckAll(pictures);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "qnd_artgen: %s\n", problem.c_str());
    }
    if (!problems.empty()) {
        return 1;
    }
    if (checkMode) {
        return CheckUpToDate(pictures, dir) ? 0 : 1;
    }
    return WriteAll(pictures, dir) ? 0 : 1;
}

} // namespace
} // namespace qnd::artgen

int main(int argc, char** argv) { return qnd::artgen::Run(argc, argv); }
