// The whole card panel drawn into BackBuffer on synthetic artwork: every
// part in its place, the lamps, the lit boxes, and nothing else touched.
#include "card_panel_fixture.h"

#include <gtest/gtest.h>

namespace qnd::test {
namespace {

// Most tests set a few fields on a TestCard, let the fixture's Draw paint it and compare
// rectangles of the returned panel with a colour worked out for each coordinate. Background
// supplies that colour wherever no part of the panel should have painted. Rectangles are left,
// top, right, bottom, with the right and bottom edges excluded. The lamps are also painted alone
// on a patterned image, and the last test draws several cards in a row to show that none leaves
// traces in the next.
TEST_F(CardPanelTest, BarsInTheirSlots)
{
    QImage panel = Draw(TestCard().Set(kFieldTopBar, "ryg").Set(kFieldLeftBar, "s"));

    // Three letters share the 200 pixels as (200 - 2 * 10) / 3 = 60 each, with gaps of 10 between
    // them. Both ends of a span are included, unlike those of the rectangles below.
    ExpectBar(panel, 258, 36, false, {{0, 59, kRed}, {70, 129, kYellow}, {140, 199, kGreen}},
              "top bar");
    ExpectBar(panel, 242, 55, true, {{0, 153, kSky}}, "left bar");
    ExpectBar(panel, 466, 55, true, {}, "empty right bar");

    // The pixels around each bar are the background's.
    ExpectPixels(panel, {257, 35, 459, 36}, Background, "above the top bar");
    // The bar starts at (258, 36) and is 200 x 8, so row 44 and column 458 are the first ones
    // outside it.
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
    // The 24 x 51 grid at (263, 59) covers columns 263 to 286 and rows 59 to 109; these strips lie
    // directly against it.
    ExpectPixels(panel, {262, 59, 263, 110}, Background, "left of the grid");
    ExpectPixels(panel, {263, 110, 287, 111}, Background, "below the grid");

    // Only the category differs from the card before, so it is the category text that selects the
    // other cell colour.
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
    // Boxes light from the right: 3 pips light boxes 7 - 3 = 4 to 6. Text that is not a number as
    // a whole, such as "3x", lights none.
    for (const auto& [pips, litBoxes] : cases) {
        // A lambda may not capture a structured binding before clang 16.
        const std::set<int>& lit = litBoxes;
        QImage panel = Draw(TestCard().Set(kFieldPips, pips));
        // From the left of the box row (past the range grid) to its right end.
        ExpectPixels(
            panel, {287, 92, 459, 117},
            [&](int x, int y) {
                for (int i : lit) {
                    // A box is 13 pixels wide and the next starts 18 further on, so box 6 covers x
                    // 425 to 437 and five columns of background separate neighbours.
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
    // These left edges are written out instead of computed, as a check independent of the formula
    // in LitBoxes. Column 388 below is the last one before the first lit box.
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
    // Exactly one lamp is on in each case, so two lamps with swapped states or colours would fail.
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
            // The literal is wrapped in Color because all return statements of a lambda without a
            // declared return type must deduce the same type.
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

TEST_F(CardPanelTest, EachDrawingErasesThePreviousCard)
{
    TestCard full;
    full.Set(kFieldNo, "12").Set(kFieldName, "Quendle").Set(kFieldRange, "5").Set(kFieldPips, "4");
    full.Set(kFieldTopBar, "rg")
        .Set(kFieldLeftBar, "o")
        .Set(kFieldRightBar, "p")
        .Set(kFieldHP, "40");
    // The reference has to be taken before the full card is drawn; taken afterwards, it could hold
    // the same leftovers and compare equal.
    QImage fresh = Draw(TestCard());
    Draw(full);
    EXPECT_EQ(Draw(TestCard()), fresh);
}

} // namespace
} // namespace qnd::test
