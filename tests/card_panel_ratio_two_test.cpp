// The card panel at device pixel ratio 2: shapes in whole blocks of the
// one-times colours, texts sharp and in their boxes.
#include "card_panel_fixture.h"

#include <gtest/gtest.h>

namespace qnd::test {
namespace {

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
} // namespace qnd::test
