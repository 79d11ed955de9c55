// The card panel's pictures, pixel by pixel, on synthetic artwork: shapes and
// fills exactly, text only by the span its cells must cover.

#include <main_window/card_panel.h>

#include "support/test_support.h"

#include <carddata/cardrecord.h>
#include <platform/window_shape.h> // PointInRect
#include <text/cp932.h>

#include <gtest/gtest.h>

#include <support/pixels.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

// The installed Japanese UI face; the window resolves the same one by name.
const QString kFamily = QStringLiteral("IPAPGothic");

constexpr Color kBlack = 0x000000;
constexpr Color kBarBackground = 0xB8C6C9;
constexpr Color kRangeBaseFill = 0x7C8587;
constexpr Color kLight = 0xD4E2E5;
constexpr Color kGrey = 0x888888;

using test::PixelAt;

// Whether an anti-aliased text pixel is at least half text colour: on the
// line from the background colour to the text colour, nearer the text.
bool Tinted(Color got, Color text, Color brush)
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

QImage Flat(int width, int height, Color color)
{
    QImage image = MakeBitmap(width, height);
    image.fill(ToQColor(color));
    return image;
}

// A picture whose every pixel differs from its neighbours and from every
// colour the panel draws (blue byte 0x10..0x13), so a pixel that was not
// drawn over, or a picture copied to the wrong place, shows.
Color PatternColor(int x, int y)
{
    return static_cast<Color>((x % 256) | (y % 256) << 8 | (0x10 + x / 256 + 2 * (y / 256)) << 16);
}

QImage Patterned(int width, int height)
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
void ExpectPixels(const QImage& image, const Rect& area,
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
Color BarPixel(const std::vector<Segment>& segments, int thickness, int along, int across)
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

void ExpectBar(const QImage& image, int x0, int y0, bool vertical,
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

const std::vector<BarCase> kBarCases{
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

TEST(CardPanelBars, SegmentsOfOneToFiveLetters)
{
    for (const BarCase& c : kBarCases) {
        QImage work;
        DrawHorizontalBar(work, c.letters);
        ASSERT_EQ(work.size(), QSize(200, 8)) << c.letters;
        ExpectBar(work, 0, 0, false, c.top, "top bar \"" + c.letters + "\"");

        DrawVerticalBar(work, c.letters);
        ASSERT_EQ(work.size(), QSize(8, 154)) << c.letters;
        ExpectBar(work, 0, 0, true, c.side, "side bar \"" + c.letters + "\"");
    }
}

TEST(CardPanelBars, LongerCodesShowTheirFirstFiveLetters)
{
    QImage five;
    QImage longer;
    DrawHorizontalBar(five, "rygso");
    DrawHorizontalBar(longer, "rygsopgg");
    EXPECT_EQ(longer, five);
    DrawVerticalBar(five, "rygso");
    DrawVerticalBar(longer, "rygsop");
    EXPECT_EQ(longer, five);
}

TEST(CardPanelBars, LetterColours)
{
    const std::vector<std::pair<char, Color>> cases{
        {'g', kGreen},  {'o', kOrange},  {'p', kPurple}, {'r', kRed},  {'s', kSky},
        {'y', kYellow}, {'G', kGrey},    {'S', kGrey},   {'a', kGrey}, {'5', kGrey},
        {' ', kGrey},   {'\x82', kGrey}, {'\0', kGrey},
    };
    for (const auto& [letter, color] : cases)
        EXPECT_EQ(BarLetterColor(letter), color) << "letter code " << int(letter);
}

TEST(CardPanelLayout, CenterOffsetTruncatesTowardZero)
{
    // (text width, box width, offset)
    const std::vector<std::tuple<int, int, int>> cases{
        {100, 159, 29}, {80, 67, -6}, {67, 67, 0},  {66, 67, 0},
        {68, 67, 0},    {0, 67, 33},  {81, 67, -7},
    };
    for (const auto& [text, box, offset] : cases)
        EXPECT_EQ(CenterOffset(text, box), offset) << text << " in " << box;
}

TEST(CardPanelLayout, HitAreasIncludeAllFourBounds)
{
    const PanelLayout& layout = kPanelLayout;
    const std::vector<std::tuple<const HitArea*, int, int, bool>> cases{
        {&layout.onlineHit, 9, 29, true},      {&layout.onlineHit, 22, 41, true},
        {&layout.onlineHit, 15, 30, true},     {&layout.onlineHit, 8, 35, false},
        {&layout.onlineHit, 23, 35, false},    {&layout.onlineHit, 15, 42, false},
        {&layout.stayOnTopHit, 62, 29, true},  {&layout.stayOnTopHit, 75, 41, true},
        {&layout.stayOnTopHit, 61, 35, false}, {&layout.stayOnTopHit, 76, 35, false},
        {&layout.titleStripHit, 0, 20, true},  {&layout.titleStripHit, 492, 0, true},
        {&layout.titleStripHit, 0, 21, false},
    };
    for (const auto& [area, x, y, inside] : cases)
        EXPECT_EQ(PointInRect(x, y, *area), inside) << "(" << x << ", " << y << ")";
}

using Cell = std::pair<int, int>; // column, row

// The range grid as drawn on a flat base: the named cells in the fill
// colour, everything else the base.
void ExpectRangeCells(const QImage& image, int x0, int y0, const std::set<Cell>& cells, Color fill,
                      const std::string& what)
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

TEST_F(RangeGridTest, CellsNamedByTheCode)
{
    const std::vector<std::pair<std::string, std::set<Cell>>> cases{
        {"", {}},
        {"A", {}},   // upper case is not the special code
        {"0 X", {}}, // bytes that name no cell
        {"ab", {{0, 2}, {1, 2}}},
        {"5", {{0, 3}, {1, 3}, {2, 3}, {0, 4}, {2, 4}, {0, 5}, {1, 5}, {2, 5}}},
        {"258", {{1, 5}, {1, 3}}}, // "5" inside a longer code names nothing
        {"ghidef", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"c1379", {{2, 2}, {0, 5}, {2, 5}, {0, 3}, {2, 3}}},
        {"46aa", {{0, 4}, {2, 4}, {0, 2}}},
        {"aZ", {{0, 2}}}, // "a" only as the whole code is special
    };
    for (const auto& [code, cells] : cases) {
        DrawRangeGrid(work, code, false, rangeBase, rangeAll);
        ASSERT_EQ(work.size(), QSize(24, 51));
        ExpectRangeCells(work, 0, 0, cells, kLight, "range \"" + code + "\"");
    }
}

TEST_F(RangeGridTest, MultiCategoryCardsUseTheirOwnColour)
{
    DrawRangeGrid(work, "ab", true, rangeBase, rangeAll);
    ExpectRangeCells(work, 0, 0, {{0, 2}, {1, 2}}, 0xC4D2E5, "multi-category range");
}

TEST_F(RangeGridTest, WholeLowerBlockIsItsOwnPicture)
{
    for (bool multi : {false, true}) {
        DrawRangeGrid(work, "a", multi, rangeBase, rangeAll);
        ASSERT_EQ(work.size(), QSize(24, 51));
        ExpectPixels(
            work, {0, 0, 24, 51},
            [&](int x, int y) { return y < 27 ? kRangeBaseFill : PixelAt(rangeAll, x, y - 27); },
            multi ? "\"a\", multi-category" : "\"a\"");
    }
}

// Cards as field lists, so a test names only the fields it is about.
struct TestCard {
    Fields fields = Fields(17);

    TestCard& Set(CardField field, std::string_view value)
    {
        fields[field] = std::string(value);
        return *this;
    }
    CardRecord Record() const { return CardRecord{fields}; }
};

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
        DrawCardPanel(context, card.Record());
        return backBuffer;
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

Color Background(int x, int y)
{
    return PatternColor(x, y);
}

TEST_F(CardPanelTest, BarsInTheirSlots)
{
    QImage panel = Draw(TestCard().Set(kFieldTopBar, "ryg").Set(kFieldLeftBar, "s"));

    ExpectBar(panel, 258, 36, false, {{0, 59, kRed}, {70, 129, kYellow}, {140, 199, kGreen}},
              "top bar");
    ExpectBar(panel, 242, 55, true, {{0, 153, kSky}}, "left bar");
    ExpectBar(panel, 466, 55, true, {}, "empty right bar");

    // The pixels around each bar are the background's.
    ExpectPixels(panel, {257, 35, 459, 36}, Background, "above the top bar");
    ExpectPixels(panel, {257, 44, 459, 45}, Background, "below the top bar");
    ExpectPixels(panel, {257, 36, 258, 44}, Background, "left of the top bar");
    ExpectPixels(panel, {458, 36, 459, 44}, Background, "right of the top bar");
    ExpectPixels(panel, {241, 54, 251, 55}, Background, "above the left bar");
    ExpectPixels(panel, {241, 209, 251, 210}, Background, "below the left bar");
    ExpectPixels(panel, {474, 55, 475, 209}, Background, "right of the right bar");
}

TEST_F(CardPanelTest, RangeGridInItsBox)
{
    const std::set<Cell> ab{{0, 2}, {1, 2}};
    QImage panel = Draw(TestCard().Set(kFieldRange, "ab").Set(kFieldCategory, Sjis("原生")));
    ExpectRangeCells(panel, 263, 59, ab, kLight, "range of a plain card");
    ExpectPixels(panel, {262, 59, 263, 110}, Background, "left of the grid");
    ExpectPixels(panel, {263, 110, 287, 111}, Background, "below the grid");

    panel = Draw(TestCard().Set(kFieldRange, "ab").Set(kFieldCategory, Sjis("複合ユニット")));
    ExpectRangeCells(panel, 263, 59, ab, 0xC4D2E5, "range of a multi-category card");
}

TEST_F(CardPanelTest, LitBoxes)
{
    // Pips and the boxes lit, counted from 0 at the left.
    const std::vector<std::pair<std::string, std::set<int>>> cases{
        {"3", {4, 5, 6}},
        {"1", {6}},
        {"0", {}},
        {"-2", {}},
        {"7", {0, 1, 2, 3, 4, 5, 6}},
        {"9", {0, 1, 2, 3, 4, 5, 6}}, // limited to the seven boxes
        {"x", {}},
        {"3x", {}},
        {"", {}},
    };
    for (const auto& [pips, litBoxes] : cases) {
        // A lambda may not capture a structured binding before clang 16.
        const std::set<int>& lit = litBoxes;
        QImage panel = Draw(TestCard().Set(kFieldPips, pips));
        // From the left of the box row (past the range grid) to its right end.
        ExpectPixels(
            panel, {287, 92, 459, 117},
            [&](int x, int y) {
                for (int i : lit) {
                    int left = 317 + 18 * i;
                    if (x >= left && x <= left + 12 && y >= 98 && y <= 110)
                        return kLight;
                }
                return Background(x, y);
            },
            "pips \"" + pips + "\"");
    }
}

TEST_F(CardPanelTest, BoxesForPipsThreeAreTheLastThree)
{
    QImage panel = Draw(TestCard().Set(kFieldPips, "3"));
    for (int left : {389, 407, 425}) {
        EXPECT_EQ(PixelAt(panel, left, 98), kLight);
        EXPECT_EQ(PixelAt(panel, left + 12, 110), kLight);
        EXPECT_EQ(PixelAt(panel, left + 13, 110), Background(left + 13, 110));
        EXPECT_EQ(PixelAt(panel, left, 111), Background(left, 111));
    }
    EXPECT_EQ(PixelAt(panel, 388, 98), Background(388, 98));
}

TEST_F(CardPanelTest, LampsFollowTheirStates)
{
    struct LampCase {
        bool online;
        bool stayOnTop;
        Color onlineColor;
        Color stayOnTopColor;
    };
    for (const LampCase& c :
         {LampCase{true, false, 0xF5AE98, kLight}, LampCase{false, true, kLight, 0x98DFF5}}) {
        QImage panel = Draw(TestCard(), c.online, c.stayOnTop);
        ExpectPixels(
            panel, {0, 30, 120, 46},
            [&](int x, int y) {
                if (x >= 10 && x < 22 && y >= 36 && y < 41)
                    return c.onlineColor;
                if (x >= 63 && x < 75 && y >= 36 && y < 41)
                    return c.stayOnTopColor;
                return Background(x, y);
            },
            c.online ? "Online on" : "StayOnTop on");
    }
}

TEST_F(CardPanelTest, ToggleLampsPaintOnlyTheLamps)
{
    QImage image = Patterned(492, 490);
    PaintToggleLamps(image, true, true);
    ExpectPixels(
        image, {0, 0, 492, 490},
        [](int x, int y) {
            if (x >= 10 && x < 22 && y >= 36 && y < 41)
                return Color{0xF5AE98};
            if (x >= 63 && x < 75 && y >= 36 && y < 41)
                return Color{0x98DFF5};
            return Background(x, y);
        },
        "lamps on");
}

TEST_F(CardPanelTest, EmptyCardLeavesTheBackgroundElsewhere)
{
    // Away from the panel pieces the whole background shows, this card's
    // drawing having erased nothing of it.
    QImage panel = Draw(TestCard());
    ExpectPixels(
        panel, {0, 0, 230, 490},
        [](int x, int y) {
            bool lamp = (x >= 10 && x < 22 && y >= 36 && y < 41) ||
                        (x >= 63 && x < 75 && y >= 36 && y < 41);
            return lamp ? kLight : Background(x, y);
        },
        "left side");
    ExpectPixels(panel, {0, 212, 492, 490}, Background, "below the panel");
}

// Where a text changed the panel: the pixels that differ from the same card
// drawn without it.
struct TextMark {
    Rect changed{10000, 10000, -1, -1}; // bounding box, right and bottom excluded
    int textColored = 0;
};

TextMark MarkOf(const QImage& with, const QImage& without, Color textColor)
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

TEST_F(CardPanelTest, NameAndNumbersCentredInTheirBoxes)
{
    struct TextCase {
        CardField field;
        std::string text;
        int points;
        int boxLeft;
        int boxWidth;
        int y;
        int rowsFrom; // the inside of the box's frame
        int rowsTo;   // excluded
    };
    const std::vector<TextCase> cases{
        {kFieldName, Sjis("剣士クエンドル"), 12, 299, 159, 69, 64, 87},
        {kFieldName, "I", 12, 299, 159, 69, 64, 87},
        {kFieldHP, "30", 14, 289, 67, 162, 159, 182},
        {kFieldAP, "7", 14, 392, 67, 162, 159, 182},
        {kFieldTP, "12345", 14, 289, 67, 191, 188, 211},
        {kFieldMV, "2", 14, 392, 67, 191, 188, 211},
    };
    QImage without = Draw(TestCard());
    for (const TextCase& c : cases) {
        auto [width, height] = Measure(c.text, c.points, true);
        int x0 = c.boxLeft + CenterOffset(width, c.boxWidth);
        TextMark mark = MarkOf(Draw(TestCard().Set(c.field, c.text)), without, kLight);
        // The opaque cells span exactly the text's advance width and the
        // glyphs stay within it; a glyph may rise a pixel above its cells,
        // but not out of its box.
        EXPECT_EQ(mark.changed.left, x0) << c.text;
        EXPECT_EQ(mark.changed.right, x0 + width) << c.text;
        EXPECT_GE(mark.changed.top, c.rowsFrom) << c.text;
        EXPECT_LE(mark.changed.top, c.y) << c.text;
        EXPECT_GE(mark.changed.bottom, c.y + height) << c.text;
        EXPECT_LE(mark.changed.bottom, c.rowsTo) << c.text;
        EXPECT_GT(mark.textColored, 0) << c.text;
    }
}

// A text wider than its box takes the largest smaller pixel size that fits,
// down to 8, centred on the standard text's rows; narrower than that it
// starts at the box's left edge. Nothing of it leaves the box.
TEST_F(CardPanelTest, TextsWiderThanTheirBoxShrinkAndStayInside)
{
    struct WideCase {
        CardField field;
        std::string text;
        int points;
        int boxLeft;
        int boxWidth;
        int y;
        int standardHeight;
        bool fitsAtEight;
    };
    const std::vector<WideCase> cases{
        {kFieldName, Sjis("とても長い名前のカードです"), 12, 299, 159, 69, 16, true},
        {kFieldHP, "123456", 14, 289, 67, 162, 19, true},
        {kFieldAP, "1234567", 14, 392, 67, 162, 19, true},
        {kFieldTP, "1234567890", 14, 289, 67, 191, 19, true},
        {kFieldMV, "1234567890123456", 14, 392, 67, 191, 19, false},
        {kFieldName, Sjis("とても長い名前のカードですとても長い名前のカードです"), 12, 299, 159, 69,
         16, false},
    };
    QImage without = Draw(TestCard());
    for (const WideCase& c : cases) {
        ASSERT_GT(Measure(c.text, c.points, true).first, c.boxWidth)
            << c.text << " should be wider than its box";
        int pixels = c.standardHeight;
        int width = 0;
        do {
            --pixels;
            width = MeasurePixels(c.text, pixels, true);
        } while (width > c.boxWidth && pixels > 8);
        ASSERT_EQ(width <= c.boxWidth, c.fitsAtEight) << c.text;

        TextMark mark = MarkOf(Draw(TestCard().Set(c.field, c.text)), without, kLight);
        const int top = c.y + (c.standardHeight - pixels) / 2;
        if (c.fitsAtEight) {
            const int x0 = c.boxLeft + (c.boxWidth - width) / 2;
            // The cells from x0 on; a smaller glyph may overhang them by a
            // pixel, but not the box.
            EXPECT_EQ(mark.changed.left, x0) << c.text;
            EXPECT_GE(mark.changed.right, x0 + width) << c.text;
            EXPECT_LE(mark.changed.right, c.boxLeft + c.boxWidth) << c.text;
        } else {
            EXPECT_EQ(mark.changed.left, c.boxLeft) << c.text;
            EXPECT_EQ(mark.changed.right, c.boxLeft + c.boxWidth) << c.text;
        }
        EXPECT_GE(mark.changed.top, c.y) << c.text;
        EXPECT_LE(mark.changed.top, top) << c.text;
        EXPECT_GE(mark.changed.bottom, top + pixels) << c.text;
        EXPECT_LE(mark.changed.bottom, c.y + c.standardHeight) << c.text;
        EXPECT_GT(mark.textColored, 0) << c.text;
    }
}

// Pixels of the number line strip, between the range box and the right bar.
struct StripInk {
    int firstChanged = 10000;
    int lastChanged = -1;
    int lastRow = -1;
    std::set<int> columnsOf; // columns holding the colour looked for
};

StripInk InkInStrip(const QImage& panel, int fromX, int toX, Color color)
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

TEST_F(CardPanelTest, NumberLineShowsTheNumberInFullWidth)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"12", "No." + ToFullWidth("12")},
        {"0", "No." + ToFullWidth("---")},
        {"5", "No." + ToFullWidth("5")}, // not padded
        {"", "No."},
    };
    for (const auto& [no, shown] : cases) {
        QImage panel =
            Draw(TestCard().Set(kFieldNo, no).Set(kFieldRarity, "2").Set(kFieldGrade, "3"));
        int width = Measure(shown, 8, false).first;
        // Left of the rarity label, which is right-aligned far from here.
        StripInk ink = InkInStrip(panel, 290, 400, 0x464C4D);
        EXPECT_EQ(ink.firstChanged, 297) << no;
        EXPECT_EQ(ink.lastChanged, 297 + width - 1) << no;
        EXPECT_LE(ink.lastRow, 62) << no << ": the strip ends above the name box";
        ASSERT_FALSE(ink.columnsOf.empty()) << no;
        EXPECT_GE(*ink.columnsOf.begin(), 297) << no;
        EXPECT_LT(*ink.columnsOf.rbegin(), 297 + width) << no;
    }
}

TEST_F(CardPanelTest, RarityLabelEndsAtTheBoxRowsRightEdge)
{
    const std::vector<std::tuple<std::string, std::string, std::string, Color>> cases{
        // rarity, grade, label, colour
        {"2", "3", Sjis("Ｒ３"), 0x006699},
        {"5", "", Sjis("ＳＳ"), 0x33AA33},
        {"x", "", Sjis("？"), 0x000000},
    };
    for (const auto& [rarity, grade, label, color] : cases) {
        QImage panel = Draw(TestCard().Set(kFieldRarity, rarity).Set(kFieldGrade, grade));
        int width = Measure(label, 8, false).first;
        StripInk ink = InkInStrip(panel, 400, 466, color);
        EXPECT_EQ(ink.firstChanged, 458 - width) << rarity;
        EXPECT_EQ(ink.lastChanged, 457) << rarity;
        EXPECT_LE(ink.lastRow, 62) << rarity << ": the strip ends above the name box";
        ASSERT_FALSE(ink.columnsOf.empty()) << rarity;
        EXPECT_GE(*ink.columnsOf.begin(), 458 - width) << rarity;
        EXPECT_LT(*ink.columnsOf.rbegin(), 458) << rarity;
    }
}

TEST_F(CardPanelTest, EachDrawingErasesThePreviousCard)
{
    TestCard full;
    full.Set(kFieldNo, "12").Set(kFieldName, "Quendle").Set(kFieldRange, "5").Set(kFieldPips, "4");
    full.Set(kFieldTopBar, "rg")
        .Set(kFieldLeftBar, "o")
        .Set(kFieldRightBar, "p")
        .Set(kFieldHP, "40");
    QImage fresh = Draw(TestCard());
    Draw(full);
    EXPECT_EQ(Draw(TestCard()), fresh);
}

// The panel at a device pixel ratio of 2, against the same card at 1.
class CardPanelAtRatioTwo : public CardPanelTest {
protected:
    QImage DrawAt(const TestCard& card, int ratio)
    {
        QImage buffer = MakeBitmap(492, 490, ratio);
        QImage bitmap;
        const QImage scaledBackground = ScaledArtwork(background, ratio);
        const QImage scaledBase = ScaledArtwork(rangeBase, ratio);
        const QImage scaledAll = ScaledArtwork(rangeAll, ratio);
        PanelContext context{buffer, bitmap, scaledBackground, scaledBase, scaledAll, family,
                             true,   true};
        DrawCardPanel(context, card.Record());
        return buffer;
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

bool InTextBox(int x, int y)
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

// Everything but the texts is the 1x picture with each pixel a whole 2 x 2
// block: background, lamps, bars with their outlines, range cells, lit boxes.
TEST_F(CardPanelAtRatioTwo, ShapesAreWholeBlocksOfTheOneTimesColours)
{
    const QImage one = DrawAt(FullCard(), 1);
    const QImage two = DrawAt(FullCard(), 2);
    ASSERT_EQ(two.size(), QSize(984, 980));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    int mismatches = 0;
    for (int y = 0; y < 490; ++y) {
        for (int x = 0; x < 492; ++x) {
            if (InTextBox(x, y))
                continue;
            const Color want = PixelAt(one, x, y);
            for (int d = 0; d < 4; ++d) {
                const Color got = PixelAt(two, 2 * x + d % 2, 2 * y + d / 2);
                if (got != want && ++mismatches <= 5)
                    ADD_FAILURE() << "logical (" << x << ", " << y << ") device offset " << d
                                  << ": " << std::hex << got << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Text is rendered at the device's resolution, not doubled: some logical
// pixels of a glyph hold device pixels of different coverage. A text that
// fits and one that had to shrink both stay inside their box.
TEST_F(CardPanelAtRatioTwo, TextsAreSharpAndStayInTheirBoxes)
{
    const QImage withoutName = DrawAt(FullCard().Set(kFieldName, ""), 2);
    for (const std::string& name :
         {Sjis("剣士クエンドル"), Sjis("とても長い名前のカードですとても長い名前")}) {
        const QImage two = DrawAt(FullCard().Set(kFieldName, name), 2);
        int mixedBlocks = 0;
        int outside = 0;
        for (int y = 2 * 60; y < 2 * 92; ++y) {
            for (int x = 2 * 290; x < 2 * 466; ++x) {
                if (PixelAt(two, x, y) == PixelAt(withoutName, x, y))
                    continue;
                const bool inBox = x >= 2 * 299 && x < 2 * 458 && y >= 2 * 69 && y < 2 * 85;
                outside += !inBox;
            }
        }
        for (int y = 69; y < 85; ++y) {
            for (int x = 299; x < 458; ++x) {
                const Color first = PixelAt(two, 2 * x, 2 * y);
                mixedBlocks += PixelAt(two, 2 * x + 1, 2 * y) != first ||
                               PixelAt(two, 2 * x, 2 * y + 1) != first ||
                               PixelAt(two, 2 * x + 1, 2 * y + 1) != first;
            }
        }
        EXPECT_GT(mixedBlocks, 10) << "the name looks doubled from 1x";
        EXPECT_EQ(outside, 0) << "device pixels changed outside the name box";
    }
}

} // namespace
} // namespace qnd
