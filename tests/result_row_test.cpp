// The result list's row pictures: fills exactly, texts by the spans their
// glyphs must stay in.

#include <main_window/result_row.h>

#include "support/card_fields.h"
#include "support/test_support.h"
#include "support/widgets.h"

#include <carddata/cardrecord.h>
#include <carddata/fieldcodes.h>
#include <text/commatext.h>
#include <text/cp932.h>

#include <gtest/gtest.h>

#include <support/pixels.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

using test::kFamily;

constexpr Color kFill = 0xC4D4D6;
constexpr Color kSelectedFill = 0x8D989A;
constexpr Color kBlack = 0x000000;
constexpr int kLastPaintedRow = 35;

using test::PixelAt;

std::string Line(std::string_view no, std::string_view rarity, std::string_view grade,
                 std::string_view name, std::string_view category)
{
    return test::CardFields()
        .Set(kFieldNo, no)
        .Set(kFieldRarity, rarity)
        .Set(kFieldGrade, grade)
        .Set(kFieldName, name)
        .Set(kFieldCategory, category)
        .Line();
}

int TextWidth(std::string_view text, int points, bool bold)
{
    QImage scratch = MakeBitmap(1, 1);
    Canvas canvas(scratch, kFamily);
    canvas.SetFont(points, bold, kBlack);
    return canvas.TextWidth(text);
}

// Columns, within the rows top..bottom - 1, holding a pixel other than the
// row's fill (any ink) or exactly the given colour.
struct Ink {
    std::set<int> any;
    std::set<int> ofColor;
};

Ink InkIn(const QImage& row, int top, int bottom, Color fill, Color color)
{
    Ink ink;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < row.width(); ++x) {
            Color got = PixelAt(row, x, y);
            if (got != fill)
                ink.any.insert(x);
            if (got == color)
                ink.ofColor.insert(x);
        }
    }
    return ink;
}

bool AnyIn(const std::set<int>& columns, int from, int to)
{
    auto first = columns.lower_bound(from);
    return first != columns.end() && *first < to;
}

// The first text line, above where the name's glyphs can reach.
constexpr int kFirstLineTop = 0;
constexpr int kFirstLineBottom = 15;

void ExpectPlainRows(const QImage& row, Color fill, int fromX, int toX, const std::string& what)
{
    int mismatches = 0;
    for (int y = 0; y <= kLastPaintedRow; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (PixelAt(row, x, y) != fill && ++mismatches <= 3)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") not the row fill";
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

void ExpectBottomRowUntouched(const QImage& row)
{
    QImage blank = MakeBitmap(row.width(), row.height());
    for (int x = 0; x < row.width(); ++x)
        ASSERT_EQ(PixelAt(row, x, 36), PixelAt(blank, x, 36)) << "bottom row at x " << x;
}

TEST(ResultRow, NoneRowIsPlainWhetherSelectedOrNot)
{
    for (bool selected : {false, true}) {
        QImage work = MakeBitmap(3, 3);
        DrawResultRow(work, kFamily, "none", selected);
        ASSERT_EQ(work.size(), QSize(216, 37));
        ExpectPlainRows(work, kFill, 0, 216, selected ? "selected none row" : "none row");
        ExpectBottomRowUntouched(work);
    }
}

TEST(ResultRow, FillFollowsSelection)
{
    std::string line = Line("5", "1", "2", "A", "");
    for (bool selected : {false, true}) {
        QImage work;
        DrawResultRow(work, kFamily, line, selected, 230);
        ASSERT_EQ(work.size(), QSize(230, 37));
        Color fill = selected ? kSelectedFill : kFill;
        // Beside and above the texts the row is its plain fill.
        ExpectPlainRows(work, fill, 0, 8, "left margin");
        ExpectPlainRows(work, fill, 200, 230, "right end");
        for (int x = 0; x < 230; ++x)
            ASSERT_EQ(PixelAt(work, x, 0), fill) << "top row at x " << x;
        ExpectBottomRowUntouched(work);
    }
}

// Where the rarity label starts: at x 46, or two pixels after the number's
// end when the number reaches further.
int LabelLeft(const std::string& number)
{
    return std::max(46, 8 + TextWidth(number, 8, false) + 2);
}

TEST(ResultRow, FirstLineTextsInTheirPlaces)
{
    struct FirstLineCase {
        std::string no;
        std::string shown;
    };
    const std::vector<FirstLineCase> cases{
        {"0", "No.---"}, // ends well before 46: the label keeps its place
        {"5", "No.005"}, // would lose its last column under the label
        {"1234", "No.1234"},
    };
    std::string rarity = Sjis("Ｒ３");
    std::string category = "SA";
    for (const FirstLineCase& c : cases) {
        std::string line = Line(c.no, "2", "3", "", Sjis("剣系アイテム"));
        const int numberEnd = 8 + TextWidth(c.shown, 8, false);
        const int rarityLeft = LabelLeft(c.shown);
        const int shift = rarityLeft - 46;
        const int rarityEnd = rarityLeft + TextWidth(rarity, 8, false);
        const int categoryLeft = 70 + shift;
        const int categoryEnd = categoryLeft + TextWidth(category, 8, false);
        ASSERT_LT(rarityEnd, categoryLeft) << c.no;

        for (bool selected : {false, true}) {
            QImage work;
            DrawResultRow(work, kFamily, line, selected);
            Color fill = selected ? kSelectedFill : kFill;
            Ink black = InkIn(work, kFirstLineTop, kFirstLineBottom, fill, kBlack);
            Ink rarityInk = InkIn(work, kFirstLineTop, kFirstLineBottom, fill, 0x006699);

            for (int x : black.any) {
                bool inSpan = (x >= 8 && x < numberEnd) || (x >= rarityLeft && x < rarityEnd) ||
                              (x >= categoryLeft && x < categoryEnd);
                EXPECT_TRUE(inSpan) << c.no << ": ink at x " << x;
            }
            EXPECT_TRUE(AnyIn(black.ofColor, 8, numberEnd)) << c.no;
            EXPECT_TRUE(AnyIn(black.ofColor, categoryLeft, categoryEnd)) << c.no;
            EXPECT_FALSE(AnyIn(black.ofColor, rarityLeft, rarityEnd))
                << "the label is drawn in its rarity colour";
            EXPECT_TRUE(AnyIn(rarityInk.ofColor, rarityLeft, rarityEnd)) << c.no;
            EXPECT_EQ(rarityInk.ofColor.size(),
                      static_cast<std::size_t>(
                          std::count_if(rarityInk.ofColor.begin(), rarityInk.ofColor.end(),
                                        [&](int x) { return x >= rarityLeft && x < rarityEnd; })))
                << c.no;
        }
    }
    // In the program's face a four-digit number is 46 pixels wide.
    EXPECT_EQ(LabelLeft("No.1234"), 56);
}

// The number's pixels are those of the number drawn alone: nothing after it
// paints over any of its columns.
TEST(ResultRow, NumberNeverCoveredByTheLabel)
{
    for (std::string no : {"0", "5", "999", "1234", "123456"}) {
        std::string line = Line(no, "2", "3", "", Sjis("剣系アイテム"));
        QImage row;
        DrawResultRow(row, kFamily, line, false);
        std::string shown = no == "0" ? "No.---" : "No." + PadZeros(no, 3);
        QImage alone = MakeBitmap(216, 37);
        Canvas canvas(alone, kFamily);
        canvas.SetBrush(kFill);
        canvas.FillRect({0, 0, 216, 36});
        canvas.SetFont(8, false, kBlack);
        canvas.TextOut(8, 5, shown);
        const int end = 8 + TextWidth(shown, 8, false);
        for (int y = kFirstLineTop; y < 15; ++y)
            for (int x = 8; x < end + 2; ++x)
                ASSERT_EQ(PixelAt(row, x, y), PixelAt(alone, x, y))
                    << no << " at (" << x << ", " << y << ")";
    }
}

TEST(ResultRow, NumberPaddedToThreeDigits)
{
    struct NumberCase {
        std::string no;
        std::string shown;
        std::string before; // the last glyph lies between
        std::string upTo;   // the ends of these two texts
    };
    const std::vector<NumberCase> cases{
        {"5", "No.005", "No.00", "No.005"},
        {"42", "No.042", "No.04", "No.042"},
        {"0", "No.---", "No.--", "No.---"},
        {"1234", "No.1234", "No.123", "No.1234"},
    };
    for (const NumberCase& c : cases) {
        QImage work;
        DrawResultRow(work, kFamily, Line(c.no, "", "", "", ""), false);
        Ink ink = InkIn(work, kFirstLineTop, kFirstLineBottom, kFill, kBlack);
        int end = 8 + TextWidth(c.shown, 8, false);
        int glyphFrom = 8 + TextWidth(c.before, 8, false);
        int glyphTo = 8 + TextWidth(c.upTo, 8, false);
        ASSERT_LT(glyphFrom, glyphTo) << c.no;
        EXPECT_TRUE(AnyIn(ink.any, glyphFrom, glyphTo)) << c.no << " shows no last glyph";
        EXPECT_FALSE(AnyIn(ink.any, end, LabelLeft(c.shown)))
            << c.no << " shows more than " << c.shown;
        EXPECT_FALSE(AnyIn(ink.any, 0, 8)) << c.no;
    }
}

TEST(ResultRow, CategoryWithoutCodeShowsNothingAfterTheLabel)
{
    QImage work;
    DrawResultRow(work, kFamily, Line("5", "3", "", "", Sjis("なにもない")), false);
    int labelLeft = LabelLeft("No.005");
    int labelEnd = labelLeft + TextWidth(Sjis("Ｓ"), 8, false);
    Ink ink = InkIn(work, kFirstLineTop, kFirstLineBottom, kFill, kBlack);
    EXPECT_FALSE(AnyIn(ink.any, labelEnd, 216));
    EXPECT_TRUE(AnyIn(ink.any, labelLeft, labelEnd));
}

TEST(ResultRow, NameInLargeBoldType)
{
    std::string name = Sjis("剣士クエンドル");
    QImage work;
    DrawResultRow(work, kFamily, Line("5", "3", "", name, ""), true);
    int nameEnd = 10 + TextWidth(name, 12, true);
    ASSERT_GT(nameEnd, 10 + TextWidth(name, 8, false))
        << "12 points bold is wider than the small type";
    // Below the first line's reach only the name has glyphs.
    Ink ink = InkIn(work, 18, kLastPaintedRow + 1, kSelectedFill, kBlack);
    ASSERT_FALSE(ink.ofColor.empty());
    EXPECT_GE(*ink.any.begin(), 10);
    EXPECT_LT(*ink.any.rbegin(), nameEnd);
    // A name in the small type would end well before this.
    EXPECT_TRUE(AnyIn(ink.any, 10 + TextWidth(name, 8, false) + 4, nameEnd));
}

// At a device pixel ratio of 2 the row is 216 x 37 logical pixels: the fill
// in whole 2 x 2 blocks, the texts rendered at the device's resolution, and
// the rarity label where it stands at 1.
TEST(ResultRow, AtRatioTwoFillsWholeBlocksAndTextIsSharp)
{
    const std::string number = "No.1234";
    const std::string rarity = Sjis("Ｒ３");
    QImage work;
    DrawResultRow(work, kFamily, Line("1234", "2", "3", Sjis("剣士クエンドル"), ""), true, 216, 2);
    ASSERT_EQ(work.size(), QSize(432, 74));
    EXPECT_EQ(work.devicePixelRatio(), 2.0);

    // Beside the texts: plain selected fill down to device row 71; row 36
    // (device rows 72 and 73) is left as made.
    const int nameEnd = 10 + TextWidth(Sjis("剣士クエンドル"), 12, true);
    for (int y = 0; y < 72; ++y)
        for (int x = 2 * (nameEnd + 2); x < 432; ++x)
            ASSERT_EQ(PixelAt(work, x, y), kSelectedFill) << "device (" << x << ", " << y << ")";
    for (int x = 0; x < 432; ++x)
        ASSERT_EQ(PixelAt(work, x, 72), 0xFFFFFFu) << "device row 72 at x " << x;

    // The label's colour only inside its place, in device pixels.
    const int labelLeft = LabelLeft(number);
    const int labelEnd = labelLeft + TextWidth(rarity, 8, false);
    int labelPixels = 0;
    int mixedBlocks = 0;
    for (int y = 0; y < 2 * kFirstLineBottom; ++y) {
        for (int x = 0; x < 432; ++x) {
            if (PixelAt(work, x, y) != 0x006699)
                continue;
            ++labelPixels;
            EXPECT_TRUE(x >= 2 * labelLeft && x < 2 * labelEnd) << "label ink at device x " << x;
        }
    }
    for (int y = 5; y < 15; ++y) {
        for (int x = 8; x < 8 + TextWidth(number, 8, false); ++x) {
            const Color first = PixelAt(work, 2 * x, 2 * y);
            mixedBlocks += PixelAt(work, 2 * x + 1, 2 * y) != first ||
                           PixelAt(work, 2 * x, 2 * y + 1) != first;
        }
    }
    EXPECT_GT(labelPixels, 0);
    EXPECT_GT(mixedBlocks, 5) << "the number looks doubled from 1x";
}

} // namespace
} // namespace qnd
