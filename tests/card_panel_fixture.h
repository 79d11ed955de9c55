#pragma once
// What the card panel's tests share: synthetic artwork whose every pixel
// shows where it came from, pixel comparisons, the bars' expected segments,
// and the fixtures that draw a whole panel at device pixel ratio 1 and 2.

#include <main_window/card_number.h>
#include <main_window/card_panel.h>

#include "support/card_fields.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/widgets.h"

#include <carddata/cardrecord.h>
#include <text/cp932.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qnd::test {

constexpr Color kBlack = 0x000000;
constexpr Color kBarBackground = 0xB8C6C9;
constexpr Color kRangeBaseFill = 0x7C8587;
constexpr Color kLight = 0xD4E2E5;
constexpr Color kGrey = 0x888888;

// Whether an anti-aliased text pixel is at least half text colour: on the
// line from the background colour to the text colour, nearer the text.
inline bool Tinted(Color got, Color text, Color brush)
{
    int toText = 0;
    int span = 0;
    for (int shift : {0, 8, 16}) {
        int g = static_cast<int>((got >> shift) & 0xFF);
        int t = static_cast<int>((text >> shift) & 0xFF);
        int b = static_cast<int>((brush >> shift) & 0xFF);
        if (g < std::min(t, b) - 2 || g > std::max(t, b) + 2)
            return false;
        toText += std::abs(g - t);
        span += std::abs(t - b);
    }
    return 2 * toText <= span;
}

inline QImage Flat(int width, int height, Color color)
{
    QImage image = MakeBitmap(width, height);
    image.fill(ToQColor(color));
    return image;
}

// A picture whose every pixel differs from its neighbours and from every
// colour the panel draws (blue byte 0x10..0x13), so a pixel that was not
// drawn over, or a picture copied to the wrong place, shows.
inline Color PatternColor(int x, int y)
{
    return static_cast<Color>((x % 256) | (y % 256) << 8 | (0x10 + x / 256 + 2 * (y / 256)) << 16);
}

inline QImage Patterned(int width, int height)
{
    QImage image = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, ToQColor(PatternColor(x, y)));
    }
    return image;
}

// Compares every pixel of the area with the expected colour and names the
// first few that differ.
inline void ExpectPixels(const QImage& image, const Rect& area,
                         const std::function<Color(int, int)>& expected, const std::string& what)
{
    int mismatches = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            Color want = expected(x, y);
            Color got = PixelAt(image, x, y);
            if (got != want && ++mismatches <= 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << want;
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

struct Segment {
    int first; // both ends included
    int last;
    Color color;
};

// The colour of a bar pixel at position `along` the bar and `across` it:
// each segment is a black outline without its corner pixels around its fill,
// and everything else is the bar background.
inline Color BarPixel(const std::vector<Segment>& segments, int thickness, int along, int across)
{
    for (const Segment& s : segments) {
        if (along < s.first || along > s.last)
            continue;
        bool atEnd = along == s.first || along == s.last;
        bool atSide = across == 0 || across == thickness - 1;
        if (atEnd && atSide)
            return kBarBackground;
        return atEnd || atSide ? kBlack : s.color;
    }
    return kBarBackground;
}

inline void ExpectBar(const QImage& image, int x0, int y0, bool vertical,
                      const std::vector<Segment>& segments, const std::string& what)
{
    int length = vertical ? 154 : 200;
    int thickness = 8;
    Rect area = vertical ? Rect{x0, y0, x0 + thickness, y0 + length}
                         : Rect{x0, y0, x0 + length, y0 + thickness};
    ExpectPixels(
        image, area,
        [&](int x, int y) {
            int along = vertical ? y - y0 : x - x0;
            int across = vertical ? x - x0 : y - y0;
            return BarPixel(segments, thickness, along, across);
        },
        what);
}

constexpr Color kRed = 0x6666EE;
constexpr Color kYellow = 0x66EEEE;
constexpr Color kGreen = 0x66EE66;
constexpr Color kSky = 0xEECC66;
constexpr Color kOrange = 0x5577CC;
constexpr Color kPurple = 0xDD66BB;

struct BarCase {
    std::string letters;
    std::vector<Segment> top;
    std::vector<Segment> side;
};

inline const std::vector<BarCase> kBarCases{
    {"", {}, {}},
    {"r", {{0, 199, kRed}}, {{0, 153, kRed}}},
    {"ry", {{0, 94, kRed}, {105, 199, kYellow}}, {{0, 74, kRed}, {79, 153, kYellow}}},
    {"ryg",
     {{0, 59, kRed}, {70, 129, kYellow}, {140, 199, kGreen}},
     {{0, 49, kRed}, {52, 101, kYellow}, {104, 153, kGreen}}},
    {"rygs",
     {{0, 40, kRed}, {53, 93, kYellow}, {106, 146, kGreen}, {159, 199, kSky}},
     {{0, 36, kRed}, {39, 75, kYellow}, {78, 114, kGreen}, {117, 153, kSky}}},
    {"rygso",
     {{0, 31, kRed}, {42, 73, kYellow}, {84, 115, kGreen}, {126, 157, kSky}, {168, 199, kOrange}},
     {{0, 29, kRed}, {31, 60, kYellow}, {62, 91, kGreen}, {93, 122, kSky}, {124, 153, kOrange}}},
    // Letters outside the table, an upper-case one included, are grey.
    {"pR1",
     {{0, 59, kPurple}, {70, 129, kGrey}, {140, 199, kGrey}},
     {{0, 49, kPurple}, {52, 101, kGrey}, {104, 153, kGrey}}},
};

using Cell = std::pair<int, int>; // column, row

// The range grid as drawn on a flat base: the named cells in the fill
// colour, everything else the base.
inline void ExpectRangeCells(const QImage& image, int x0, int y0, const std::set<Cell>& cells,
                             Color fill, const std::string& what)
{
    ExpectPixels(
        image, {x0, y0, x0 + 24, y0 + 51},
        [&](int x, int y) {
            int gx = x - x0;
            int gy = y - y0;
            bool inCell = gx % 9 < 6 && gy % 9 < 6 && cells.count({gx / 9, gy / 9}) > 0;
            return inCell ? fill : kRangeBaseFill;
        },
        what);
}

class RangeGridTest : public ::testing::Test {
protected:
    QImage work;
    QImage rangeBase = Flat(24, 51, kRangeBaseFill);
    QImage rangeAll = Patterned(24, 24);
};

using TestCard = test::CardFields;

class CardPanelTest : public ::testing::Test {
protected:
    QImage backBuffer = MakeBitmap(492, 490);
    QImage work;
    QImage background = Patterned(492, 490);
    QImage rangeBase = Flat(24, 51, kRangeBaseFill);
    QImage rangeAll = Patterned(24, 24);
    QString family = kFamily;

    QImage Draw(const TestCard& card, bool online = false, bool stayOnTop = false)
    {
        PanelContext context{backBuffer, work,   background, rangeBase,
                             rangeAll,   family, online,     stayOnTop};
        DrawCardPanel(context, card.Direct());
        return backBuffer;
    }

    // The panel drawn afresh at a device pixel ratio, both lamps as given.
    QImage DrawAtRatio(const CardRecord& card, int ratio, bool lamps)
    {
        QImage buffer = MakeBitmap(492, 490, ratio);
        QImage bitmap;
        const QImage scaledBackground = ScaledArtwork(background, ratio);
        const QImage scaledBase = ScaledArtwork(rangeBase, ratio);
        const QImage scaledAll = ScaledArtwork(rangeAll, ratio);
        PanelContext context{buffer, bitmap, scaledBackground, scaledBase, scaledAll, family,
                             lamps,  lamps};
        DrawCardPanel(context, card);
        return buffer;
    }

    // Text width and cell height in a font, measured as the panel measures.
    std::pair<int, int> Measure(std::string_view text, int points, bool bold)
    {
        QImage scratch = MakeBitmap(1, 1);
        Canvas canvas(scratch, family);
        canvas.SetFont(points, bold, kBlack);
        return {canvas.TextWidth(text), canvas.CellHeight()};
    }
    int MeasurePixels(std::string_view text, int pixels, bool bold)
    {
        QImage scratch = MakeBitmap(1, 1);
        Canvas canvas(scratch, family);
        canvas.SetFontPixels(pixels, bold, kBlack);
        return canvas.TextWidth(text);
    }
};

inline Color Background(int x, int y)
{
    return PatternColor(x, y);
}

// Where a text changed the panel: the pixels that differ from the same card
// drawn without it.
struct TextMark {
    Rect changed{10000, 10000, -1, -1}; // bounding box, right and bottom excluded
    int textColored = 0;
};

inline TextMark MarkOf(const QImage& with, const QImage& without, Color textColor)
{
    TextMark mark;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            Color got = PixelAt(with, x, y);
            if (got == PixelAt(without, x, y))
                continue;
            mark.changed.left = std::min(mark.changed.left, x);
            mark.changed.top = std::min(mark.changed.top, y);
            mark.changed.right = std::max(mark.changed.right, x + 1);
            mark.changed.bottom = std::max(mark.changed.bottom, y + 1);
            if (Tinted(got, textColor, 0x747C7E))
                ++mark.textColored;
        }
    }
    return mark;
}

// Pixels of the number line strip, between the range box and the right bar.
struct StripInk {
    int firstChanged = 10000;
    int lastChanged = -1;
    int lastRow = -1;
    std::set<int> columnsOf; // columns holding the colour looked for
};

inline StripInk InkInStrip(const QImage& panel, int fromX, int toX, Color color)
{
    StripInk ink;
    // Down to the name box's text, so that painting over the box's frame
    // at y 63 shows.
    for (int y = 47; y < 69; ++y) {
        for (int x = fromX; x < toX; ++x) {
            Color got = PixelAt(panel, x, y);
            if (got == Background(x, y))
                continue;
            ink.lastRow = std::max(ink.lastRow, y);
            ink.firstChanged = std::min(ink.firstChanged, x);
            ink.lastChanged = std::max(ink.lastChanged, x);
            if (Tinted(got, color, 0xC4D4D6))
                ink.columnsOf.insert(x);
        }
    }
    return ink;
}

// The panel at a device pixel ratio of 2, against the same card at 1.
class CardPanelAtRatioTwo : public CardPanelTest {
protected:
    QImage DrawAt(const TestCard& card, int ratio)
    {
        return DrawAtRatio(card.Record(), ratio, true);
    }

    static TestCard FullCard()
    {
        TestCard card;
        card.Set(kFieldNo, "12")
            .Set(kFieldRarity, "2")
            .Set(kFieldGrade, "3")
            .Set(kFieldName, Sjis("剣士クエンドル"));
        card.Set(kFieldRange, "ab")
            .Set(kFieldPips, "4")
            .Set(kFieldTopBar, "ryg")
            .Set(kFieldLeftBar, "s");
        card.Set(kFieldRightBar, "op")
            .Set(kFieldHP, "30")
            .Set(kFieldAP, "7")
            .Set(kFieldTP, "1")
            .Set(kFieldMV, "2");
        return card;
    }
};

inline bool InTextBox(int x, int y)
{
    const Rect boxes[] = {
        {297, 47, 459, 63},   // number line
        {297, 63, 459, 88},   // name box
        {257, 158, 459, 212}, // the four number boxes
    };
    for (const Rect& r : boxes)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

} // namespace qnd::test
