// The card panel's texts: centred in their boxes, shrunk to fit, and the
// number line and rarity label, checked by the spans their glyphs cover.
#include "card_panel_fixture.h"

#include <gtest/gtest.h>

namespace qnd::test {
namespace {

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

} // namespace
} // namespace qnd::test
