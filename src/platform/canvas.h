#pragma once
// Drawing on an off-screen picture by the rules the windows are drawn by:
// a rectangle includes its left and top edges and excludes its right and
// bottom edges; a text position is the top-left corner of the text's
// character cells; text is drawn on an opaque background in the brush
// colour; font sizes are points at 96 pixels per inch. Colours are 0xBBGGRR.
//
// A Canvas draws into a QImage it does not own; every operation paints and
// finishes at once, so the image may be resized or copied between calls.
//
// Coordinates are logical pixels. A picture made for a screen of whole
// device pixel ratio s holds s x s device pixels per logical pixel: fills
// and outlines cover whole blocks of them, and text is rendered at the
// device's resolution.

#include <look/layout_places.h> // Rect
#include <look/palette.h>       // Color

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <string_view>

namespace qnd {

QColor ToQColor(Color color);
Color FromQColor(const QColor& color);

// Pixel height of a font size in points at 96 pixels per inch, rounded to
// the nearest pixel: 8, 12 and 14 points give 11, 16 and 19.
int PointsToPixels(int points);

// The whole device pixel ratio the program draws at for a screen's ratio:
// at least 1, a fraction rounded to the nearest whole factor.
int WholePixelRatio(double devicePixelRatio);
// The whole ratio a picture carries (1 for a picture without one).
int PixelRatio(const QImage& picture);
// A picture's width and height in logical pixels.
int LogicalWidth(const QImage& picture);
int LogicalHeight(const QImage& picture);

// A picture of the given logical size in 32-bit RGB, as BackBuffer and
// WorkBitmap are, with ratio device pixels to each logical pixel's side.
QImage MakeBitmap(int width, int height, int ratio = 1);
// Artwork for a ratio: every pixel becomes a ratio x ratio block (nearest
// neighbour, so pixel art stays crisp), and the picture keeps its logical size.
QImage ScaledArtwork(const QImage& picture, int ratio);

class Canvas {
public:
    // family is the face of every text, resolved once by the window
    // (JapaneseUiFamily). Until SetFont the font is 8 points, regular, black.
    Canvas(QImage& image, QString family);

    void SetBrush(Color color) { brush_ = color; }
    Color Brush() const { return brush_; }
    // The face is the Japanese user-interface face; only size, style and
    // colour change.
    void SetFont(int points, bool bold, Color color);
    // The same face at a pixel height, for a text made smaller to fit.
    void SetFontPixels(int pixels, bool bold, Color color);
    const QFont& Font() const { return font_; }

    // Fills the rectangle with the brush.
    void FillRect(const Rect& rect);
    // Outlines the rectangle with the 1-pixel black pen, its four corner
    // pixels left out (the 2 x 2 corner ellipse), and fills its inside with
    // the brush.
    void RoundRect(const Rect& rect);
    // Draws Shift-JIS text with its cells' top-left corner at (x, y), the
    // cells filled with the brush first: the box x .. x + TextWidth - 1,
    // y .. y + CellHeight - 1. The glyphs sit in the cells as the face's em
    // box does, whatever the face's line spacing, so a text stays on its
    // line in any Japanese face.
    void TextOut(int x, int y, std::string_view sjis);
    // The advance width of Shift-JIS text in the current font.
    int TextWidth(std::string_view sjis) const;
    // The height of a line of character cells: the font's pixel size.
    int CellHeight() const;
    // Copies a picture with its top-left corner at (x, y); every pixel
    // replaces the one below.
    void Draw(int x, int y, const QImage& picture);
    // Nothing outside the rectangle is painted until ClearClip.
    void SetClip(const Rect& rect);
    void ClearClip();

private:
    // The clip as a QRect in storage, or none.
    const QRect* Clip(QRect& storage) const;
    // The baseline's distance from the top of the cells in the current font.
    int Baseline();

    QImage* image_;
    QString family_;
    Color brush_ = 0xFFFFFF;
    QFont font_;
    // Per weight (regular, bold), or negative until asked.
    std::array<double, 2> emBoxAscent_{-1.0, -1.0};
    Color fontColor_ = 0x000000;
    bool clipped_ = false;
    Rect clip_;
};

} // namespace qnd
