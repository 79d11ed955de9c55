#pragma once
// Flat pixel work on the pictures: their sixteen colours, boxes that name
// their first and last pixel (both included), and an Artist that fills boxes
// on a QImage without anti-aliasing, so every rectangle lands on whole
// pixels. Colours are 0xBBGGRR as everywhere in Quendle.

#include <look/palette.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace qnd::artgen {

using Color = std::uint32_t;

// The palette.
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kBody = palette::kBody;   // window body; also the unlit lamps
inline constexpr Color kDark = 0x747C7E;         // title band, dark boxes, text view
inline constexpr Color kDarkLight = 0x7C8587;    // band's top row, range box, title buttons
inline constexpr Color kPanel = palette::kPanel; // keyword box, result grid, card panel
inline constexpr Color kSlot = 0xB8C6C9;         // bar slots; the number labels
inline constexpr Color kBoxEdge = 0x373A3B;      // the seven small boxes
inline constexpr Color kInk = 0x464C4D;          // small words on the light body
inline constexpr Color kRangeA = 0x91A3D4;       // the letter of the whole-range picture
inline constexpr Color kGrey = 0x778082;         // the dialogs' frame and title band
inline constexpr Color kGreyLight = 0x92999B;    // the dialog frame's top and left line
inline constexpr Color kTitleEdge = 0x6E7678;    // around the message dialog's title letters
inline constexpr Color kHighlight = 0xDDE8EA;    // the dialogs' body, along its top and left
inline constexpr Color kBevel = 0xD0DDDE;        // the dialog buttons' inner top and left edge
inline constexpr Color kCancelInk = 0x738CD0;    // the word CANCEL
inline constexpr Color kTransparent = palette::kTransparentKey;

inline constexpr int kMaxColors = 16;

struct Box {
    int left;
    int top;
    int right;  // included
    int bottom; // included
    constexpr int Width() const { return right - left + 1; }
    constexpr int Height() const { return bottom - top + 1; }
    constexpr bool Contains(const Box& inner) const
    {
        return inner.left >= left && inner.top >= top && inner.right <= right &&
               inner.bottom <= bottom;
    }
};

constexpr Box Inside(const Box& frame)
{
    return {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
}

// The one-pixel line all round a box.
constexpr Box Ring(const Box& box)
{
    return {box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
}

QColor ToQColor(Color color);
Color PixelColor(const QImage& image, int x, int y);

// A picture of one colour, 32-bit RGB, with a fixed resolution so that the
// PNG's pHYs chunk never depends on the machine's screen.
QImage NewPicture(int width, int height, Color color);

class Artist {
public:
    explicit Artist(QImage& image);

    void Fill(const Box& box, Color color);
    void Dot(int x, int y, Color color) { Fill({x, y, x, y}, color); }
    void Outline(const Box& box, Color color);
    // An outline with its four corner pixels left out.
    void RoundOutline(const Box& box, Color color);
    // A black outline filled inside with a colour.
    void Framed(const Box& box, Color inside);
    void Copy(int x, int y, const QImage& picture);

private:
    QPainter painter_;
};

// Runs draw on an Artist of the picture and hands the finished picture back
// once the painter is done with it.
template <typename Draw>
QImage Paint(QImage image, Draw draw)
{
    {
        Artist artist(image);
        draw(artist);
    }
    return image;
}

// Paints the pixels of the area that lie in the shape (inShape(x, y)) in
// fill, and those that touch the shape, diagonals included, in edge: a
// one-pixel outline all round.
template <typename InShape>
void DrawOutlinedShape(Artist& artist, const Box& area, InShape inShape, Color fill, Color edge)
{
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

} // namespace qnd::artgen
