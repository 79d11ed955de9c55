// The card panel's drawing routines alone, pixel by pixel: the colour bars,
// the centring rule and the range grid.
#include "card_panel_fixture.h"

#include <gtest/gtest.h>

namespace qnd::test {
namespace {

// Each drawing routine is called directly and its result compared with expected segments, cells or
// colours, so a failure points at one routine rather than the assembled panel. The bar routines
// size the image they are handed, while the range tests draw into the fixture's work image from
// rangeBase and rangeAll. Cells are pairs of column (0 to 2) and row (0 to 5).
TEST(CardPanelBars, SegmentsOfOneToFiveLetters)
{
    for (const BarCase& c : kBarCases) {
        QImage work;
        DrawHorizontalBar(work, c.letters);
        ASSERT_EQ(work.size(), QSize(200, 8)) << c.letters;
        ExpectBar(work, 0, 0, false, c.top, "top bar \"" + c.letters + "\"");

        // The same image now has to go from 200 x 8 to 8 x 154, so neither routine may rely on the
        // size it receives.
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
    // Half of 67 - 80 is -6.5 and must give -6, where rounding down would give -7. A text one
    // pixel too wide still starts at 0.
    for (const auto& [text, box, offset] : cases)
        EXPECT_EQ(CenterOffset(text, box), offset) << text << " in " << box;
}

TEST_F(RangeGridTest, CellsNamedByTheCode)
{
    // Digits lie as on a numeric keypad in rows 3 to 5: 7 and 9 name the outer cells of row 3, 1
    // and 3 those of row 5. A repeated letter, as in "46aa", changes nothing.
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
        // The picture is 51 rows high, so its rows 27 to 50 show rows 0 to 23 of rangeAll. Both
        // values of multi expect the same colours.
        ExpectPixels(
            work, {0, 0, 24, 51},
            [&](int x, int y) { return y < 27 ? kRangeBaseFill : PixelAt(rangeAll, x, y - 27); },
            multi ? "\"a\", multi-category" : "\"a\"");
    }
}

} // namespace
} // namespace qnd::test
