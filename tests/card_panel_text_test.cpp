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
        int roomRight; // the box's frame, excluded: a number box ends on it
    };
    const std::vector<WideCase> cases{
        {kFieldName, Sjis("とても長い名前のカードです"), 12, 299, 159, 69, 16, true, 458},
        {kFieldHP, "123456", 14, 289, 67, 162, 19, true, 355},
        {kFieldAP, "1234567", 14, 392, 67, 162, 19, true, 458},
        {kFieldTP, "1234567890", 14, 289, 67, 191, 19, true, 355},
        {kFieldMV, "1234567890123456", 14, 392, 67, 191, 19, false, 458},
        {kFieldName, Sjis("とても長い名前のカードですとても長い名前のカードです"), 12, 299, 159, 69,
         16, false, 458},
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
            EXPECT_LE(mark.changed.right, c.roomRight) << c.text;
        } else {
            EXPECT_EQ(mark.changed.left, c.boxLeft) << c.text;
            EXPECT_EQ(mark.changed.right, c.roomRight) << c.text;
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

// The number line as the plain rule draws it: the number's cells at
// (297, 52), the label's ending at x 458, at the standard size.
QImage StandardNumberLine(QImage panel, const QString& family, const std::string& number,
                          const std::string& label, Color labelColor)
{
    Canvas canvas(panel, family);
    canvas.SetBrush(0xC4D4D6);
    canvas.SetFont(8, false, 0x464C4D);
    canvas.TextOut(297, 52, number);
    canvas.SetFont(8, false, labelColor);
    canvas.TextOut(458 - canvas.TextWidth(label), 52, label);
    return panel;
}

// Texts that fit side by side keep every pixel of the plain rule: neither
// shrinks, moves nor is clipped.
TEST_F(CardPanelTest, NumberLineThatFitsKeepsItsPixels)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        // number, grade, label (rarity 2 shows its grade)
        {"12", "3", Sjis("Ｒ３")},
        {"1234567", "12345", Sjis("Ｒ１２３４５")},
        {"0", "", Sjis("Ｒ")},
    };
    for (const auto& [no, grade, label] : cases) {
        const TestCard card =
            TestCard().Set(kFieldNo, no).Set(kFieldRarity, "2").Set(kFieldGrade, grade);
        const QImage panel = Draw(card);
        const QImage expected = StandardNumberLine(
            panel, family, "No." + ToFullWidth(ShownNumber(no)), label, 0x006699);
        EXPECT_EQ(panel, expected) << no << " " << grade;
    }
}

// A number line too wide for the strip between x 297 and 458 shrinks like a
// name and is then clipped: nothing of it paints outside the strip's rows
// 52 to 62 and columns 297 to 457, and both texts still show.
TEST_F(CardPanelTest, NumberLineTooWideStaysInsideTheStrip)
{
    const std::string thirtyDigits = "123456789012345678901234567890";
    const std::string thirtyLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
    const std::vector<std::tuple<std::string, std::string, const char*>> cases{
        {thirtyDigits, "3", "a 30-digit number"},
        {"12", thirtyLetters, "a 30-character grade"},
        {thirtyDigits, thirtyLetters, "both"},
        {"1234567890", "1234567", "together just too wide"},
    };
    for (const auto& [no, grade, what] : cases) {
        const QImage panel =
            Draw(TestCard().Set(kFieldNo, no).Set(kFieldRarity, "2").Set(kFieldGrade, grade));
        int outside = 0;
        int numberInk = 0;
        int labelInk = 0;
        std::set<int> numberColumns;
        std::set<int> labelColumns;
        // From below the top bar down to the name's rows, between the range
        // grid and the right bar: the background everywhere but the strip.
        for (int y = 47; y < 69; ++y) {
            for (int x = 290; x < 466; ++x) {
                const Color got = PixelAt(panel, x, y);
                const bool inStrip = x >= 297 && x < 458 && y >= 52 && y < 63;
                if (!inStrip) {
                    if (got != Background(x, y) && ++outside <= 5)
                        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") painted";
                    continue;
                }
                // Fully covered pixels only: a half-covered pixel of one
                // colour can look like a tint of the other.
                if (got == 0x464C4D) {
                    ++numberInk;
                    numberColumns.insert(x);
                }
                if (got == 0x006699) {
                    ++labelInk;
                    labelColumns.insert(x);
                }
            }
        }
        EXPECT_EQ(outside, 0) << what;
        ASSERT_GT(numberInk, 0) << what << ": no number drawn";
        ASSERT_GT(labelInk, 0) << what << ": no rarity label drawn";
        EXPECT_LT(*numberColumns.rbegin(), *labelColumns.begin())
            << what << ": the number runs into the label";
        // The number's opaque cells begin at the strip's left edge.
        EXPECT_NE(PixelAt(panel, 297, 53), Background(297, 53)) << what;
    }
}

} // namespace
} // namespace qnd::test
