// The platform layer under the windows: canvas pixels, fonts, the window
// shape and hit test, speed buttons and the error report. Runs offscreen.
#include <platform/canvas.h>
#include <platform/error_report.h>
#include <platform/pointer.h>
#include <platform/speed_button.h>
#include <platform/ui_font.h>
#include <platform/wheel_notches.h>
#include <platform/window_shape.h>

#include <fileio/file_error.h>
#include <look/panel_layout.h>

#include <support/pixels.h>
#include <support/test_support.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

// Colours hold blue in the high byte and red in the low one, so 0x0000EE is a red and 0xEE0000 a
// blue throughout these tests. White doubles as the mark of an untouched pixel.
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kBlack = 0x000000;

using test::PixelAt;

// The explicit fill is needed only for other backgrounds, since a bitmap from MakeBitmap already
// starts white; two tests below rely on that and paint on one directly.
QImage BlankImage(int width, int height, Color color = kWhite)
{
    QImage image = MakeBitmap(width, height);
    image.fill(ToQColor(color));
    return image;
}

// Compares every pixel with a picture drawn as text, one string per row,
// each character standing for a colour through legend.
void ExpectPicture(const QImage& image, const std::vector<std::string>& rows,
                   const std::map<char, Color>& legend)
{
    // The size checks must be fatal because rows[y][x] is indexed without a bounds check
    // afterwards. ASSERT leaves only this helper, so the calling test carries on after a mismatch.
    // A character absent from the legend makes at() throw, which fails the test.
    ASSERT_EQ(image.height(), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.width(), static_cast<int>(rows[y].size()));
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(PixelAt(image, x, y), legend.at(rows[y][x])) << "pixel " << x << ", " << y;
    }
}

QString UiFamily()
{
    return JapaneseUiFamily();
}

// Colours -----------------------------------------------------------------

TEST(PlatformColor, ProgramColoursAreBlueGreenRed)
{
    // 0xD4E2E5 splits into blue D4, green E2 and red E5. The three bytes differ, so a swap of red
    // and blue on the way to Qt cannot go unnoticed.
    const QColor body = ToQColor(0xD4E2E5);
    EXPECT_EQ(body.red(), 0xE5);
    EXPECT_EQ(body.green(), 0xE2);
    EXPECT_EQ(body.blue(), 0xD4);
    EXPECT_EQ(FromQColor(QColor(0x01, 0x02, 0x03)), 0x030201u);
    for (Color color : {0x000000u, 0xFFFFFFu, 0xF5AE98u, 0x98DFF5u, 0x0000FFu})
        EXPECT_EQ(FromQColor(ToQColor(color)), color) << std::hex << color;
}

TEST(PlatformColor, PointsToPixelsAt96Dpi)
{
    // At 96 dpi a point is 4/3 of a pixel, and the result is rounded to the nearest whole one: 8
    // points give 10.67 and so 11, while 10 points give 13.33 and so 13. Truncation would fail on
    // 8, 11 and 14.
    const struct {
        int points;
        int pixels;
    } cases[] = {{8, 11}, {12, 16}, {14, 19}, {9, 12}, {10, 13}, {11, 15}, {3, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PointsToPixels(c.points), c.pixels) << c.points << " points";
}

TEST(PlatformCanvas, MakeBitmapIsRgb32OfTheSize)
{
    const QImage image = MakeBitmap(200, 8);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(200, 8));
    // A size of zero gives a null image, which the test of operations on an image without size
    // builds on.
    EXPECT_TRUE(MakeBitmap(0, 0).isNull());
}

// Pictures for a device pixel ratio: the logical size, each logical pixel a
// whole block of device pixels.
TEST(PlatformCanvas, BitmapsAndArtworkAtRatioTwo)
{
    // The third argument is the pixel ratio: 3 x 2 logical pixels become 6 x 4 device pixels, and
    // the logical size is got back by dividing by the ratio. A null image must still report a
    // ratio of 1, so that this division stays possible.
    const QImage bitmap = MakeBitmap(3, 2, 2);
    EXPECT_EQ(bitmap.size(), QSize(6, 4));
    EXPECT_EQ(bitmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(LogicalWidth(bitmap), 3);
    EXPECT_EQ(LogicalHeight(bitmap), 2);
    EXPECT_EQ(PixelRatio(QImage()), 1);

    // Nearest neighbour: no blend of the two colours anywhere.
    QImage art = MakeBitmap(2, 1);
    // Only the left pixel is set; the right one keeps the bitmap's initial white. At ratio 2
    // device columns 0 and 1 must then be black and columns 2 and 3 white, in both rows.
    art.setPixelColor(0, 0, ToQColor(kBlack));
    const QImage scaled = ScaledArtwork(art, 2);
    ASSERT_EQ(scaled.size(), QSize(4, 2));
    EXPECT_EQ(scaled.devicePixelRatio(), 2.0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(scaled, x, y), x < 2 ? kBlack : kWhite) << x << ", " << y;
}

// A rounded outline at ratio 2 is two device pixels wide and leaves a whole
// 2 x 2 block out at each corner.
TEST(PlatformCanvas, RoundRectAtRatioTwoIsWholeBlocks)
{
    QImage image = MakeBitmap(4, 4, 2);
    Canvas canvas(image, QString());
    canvas.SetBrush(0x123456);
    canvas.RoundRect({0, 0, 4, 4});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Integer division maps a device pixel to its logical one: device columns 0 and 1
            // belong to logical 0, columns 6 and 7 to logical 3. The corner is tested before the
            // edge below because each corner pixel also counts as an edge.
            const int lx = x / 2;
            const int ly = y / 2;
            const bool corner = (lx == 0 || lx == 3) && (ly == 0 || ly == 3);
            const bool edge = lx == 0 || lx == 3 || ly == 0 || ly == 3;
            const Color want = corner ? kWhite : edge ? kBlack : Color{0x123456};
            EXPECT_EQ(PixelAt(image, x, y), want) << "device (" << x << ", " << y << ")";
        }
    }
}

TEST(PlatformCanvas, ScreenRatiosRoundToWholeFactors)
{
    // Halves go up, so 1.5 becomes 2 while 1.25 stays at 1. A screen ratio below one, such as 0.5,
    // still has to give 1, as a factor of 0 would leave no picture.
    const std::vector<std::pair<double, int>> cases{{1.0, 1}, {1.25, 1}, {1.5, 2},
                                                    {2.0, 2}, {2.75, 3}, {0.5, 1}};
    for (const auto& [screen, whole] : cases)
        EXPECT_EQ(WholePixelRatio(screen), whole) << screen;
}

// Shapes ------------------------------------------------------------------

TEST(PlatformCanvas, FillRectCoversLeftTopButNotRightBottom)
{
    QImage image = BlankImage(8, 7);
    Canvas canvas(image, UiFamily());
    canvas.SetBrush(0x2040F0);
    // The four numbers are left, top, right and bottom, with right and bottom exclusive: columns 2
    // to 5 and rows 1 to 4 are painted, a 4 x 4 block. Unlike RoundRect, FillRect draws no
    // outline.
    canvas.FillRect({2, 1, 6, 5});
    ExpectPicture(
        image, {"........", "..oooo..", "..oooo..", "..oooo..", "..oooo..", "........", "........"},
        {{'.', kWhite}, {'o', 0x2040F0}});
}

TEST(PlatformCanvas, EmptyOrInvertedRectanglesPaintNothing)
{
    QImage image = BlankImage(6, 6);
    Canvas canvas(image, UiFamily());
    canvas.SetBrush(kBlack);
    // Three ways to be empty: no width (left and right both 3), inverted (right 2 before left 4)
    // and no height (top and bottom both 2). The last goes through RoundRect, whose black outline
    // must not appear either.
    canvas.FillRect({3, 1, 3, 5});
    canvas.FillRect({4, 4, 2, 2});
    canvas.RoundRect({1, 2, 5, 2});
    EXPECT_EQ(image, BlankImage(6, 6));
}

TEST(PlatformCanvas, RoundRectOutlinesWithoutCornersAndFillsInside)
{
    // The background is neither white, black nor the brush, so a corner pixel that was painted at
    // all would show. The outline is black without being asked for; only the inside takes the
    // brush.
    QImage image = BlankImage(10, 8, 0x112233);
    Canvas canvas(image, UiFamily());
    canvas.SetBrush(0x66EEEE);
    canvas.RoundRect({1, 1, 9, 7});
    ExpectPicture(image,
                  {"..........", "..######..", ".#oooooo#.", ".#oooooo#.", ".#oooooo#.",
                   ".#oooooo#.", "..######..", ".........."},
                  {{'.', 0x112233}, {'#', kBlack}, {'o', 0x66EEEE}});
}

TEST(PlatformCanvas, RoundRectSegmentsSideBySideKeepTheirGap)
{
    // Two bar segments of 5 with a gap of 2, as the colour bars lay them out.
    QImage image = BlankImage(12, 4, 0xB8C6C9);
    // With exclusive right bounds the first segment takes columns 0 to 4 and the second 7 to 11,
    // leaving columns 5 and 6 as background. Changing the brush between the calls must not touch
    // the segment already drawn.
    Canvas canvas(image, UiFamily());
    canvas.SetBrush(0x6666EE);
    canvas.RoundRect({0, 0, 5, 4});
    canvas.SetBrush(0x66EE66);
    canvas.RoundRect({7, 0, 12, 4});
    ExpectPicture(image, {".###....###.", "#rrr#..#ggg#", "#rrr#..#ggg#", ".###....###."},
                  {{'.', 0xB8C6C9}, {'#', kBlack}, {'r', 0x6666EE}, {'g', 0x66EE66}});
}

TEST(PlatformCanvas, DrawCopiesEveryPixelOpaque)
{
    QImage picture = MakeBitmap(3, 2);
    // 0xFF00FF is copied here like any other colour, although a speed button's face uses it for
    // its transparent margin: Draw itself has no transparent colour. 0xFFFFFE is one step off
    // white and shows that the copy is exact.
    const Color colours[2][3] = {{0xFF00FF, 0x000000, 0x123456}, {0xABCDEF, 0xFF00FF, 0xFFFFFE}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixelColor(x, y, ToQColor(colours[y][x]));

    QImage image = BlankImage(6, 4, 0x747C7E);
    Canvas canvas(image, UiFamily());
    canvas.Draw(2, 1, picture);
    ExpectPicture(image, {"......", "..mka.", "..bmw.", "......"},
                  {{'.', 0x747C7E},
                   {'m', 0xFF00FF},
                   {'k', 0x000000},
                   {'a', 0x123456},
                   {'b', 0xABCDEF},
                   {'w', 0xFFFFFE}});
}

TEST(PlatformCanvas, DrawClipsAtTheImageEdges)
{
    QImage picture = BlankImage(4, 4, 0x0000EE);
    QImage image = BlankImage(4, 3);
    Canvas canvas(image, UiFamily());
    // The picture would cover rows -2 to 1 and columns 2 to 5. What is left inside the 4 x 3 image
    // is rows 0 and 1 of columns 2 and 3; negative positions cut the picture rather than shift it.
    canvas.Draw(2, -2, picture);
    ExpectPicture(image, {"..rr", "..rr", "...."}, {{'.', kWhite}, {'r', 0x0000EE}});
}

TEST(PlatformCanvas, OperationsOnAnImageWithoutSizeDoNothing)
{
    QImage image = MakeBitmap(0, 0);
    Canvas canvas(image, UiFamily());
    canvas.FillRect({0, 0, 5, 5});
    canvas.RoundRect({0, 0, 5, 5});
    canvas.TextOut(0, 0, "No.");
    canvas.Draw(0, 0, BlankImage(2, 2));
    EXPECT_TRUE(image.isNull());
    // Measuring needs no pixels, so it has to work on a null image, and also before the first
    // SetFont call.
    EXPECT_GT(canvas.TextWidth("No."), 0);
}

// Text --------------------------------------------------------------------

TEST(PlatformCanvas, SetFontGivesPixelSizeStyleAndFace)
{
    QImage image = MakeBitmap(4, 4);
    Canvas canvas(image, UiFamily());
    // The arguments are points, bold and the ink colour; 12 points come out as 16 pixels. The
    // second call below replaces the whole setting, so bold must not linger from the first.
    canvas.SetFont(12, true, 0xD4E2E5);
    EXPECT_EQ(canvas.Font().pixelSize(), 16);
    EXPECT_TRUE(canvas.Font().bold());
    EXPECT_EQ(canvas.Font().family(), UiFamily());
    canvas.SetFont(8, false, 0x464C4D);
    EXPECT_EQ(canvas.Font().pixelSize(), 11);
    EXPECT_FALSE(canvas.Font().bold());
}

TEST(PlatformCanvas, TextWidthMeasuresTheConvertedText)
{
    QImage image = MakeBitmap(4, 4);
    Canvas canvas(image, UiFamily());
    canvas.SetFont(8, false, kBlack);
    const QFontMetrics metrics(canvas.Font());
    EXPECT_EQ(canvas.TextWidth(""), 0);
    // The two bytes are one Shift_JIS character whose second byte is also the ASCII letter A.
    // Measuring byte by byte would therefore give a different width, so the text has to be
    // converted before it is measured.
    EXPECT_EQ(canvas.TextWidth("\x83\x41"), // ア
              metrics.horizontalAdvance(QString::fromUtf8("ア")));
    const int plain = canvas.TextWidth("No.");
    const int numbered = canvas.TextWidth(Sjis("No.１２"));
    EXPECT_GT(plain, 0);
    EXPECT_GT(numbered, plain);
    canvas.SetFont(14, true, kBlack);
    EXPECT_GT(canvas.TextWidth("No."), plain);
}

TEST(PlatformCanvas, TextOutFillsExactlyTheCellsAndDrawsInsideThem)
{
    // Brush and ink both have a blue byte of 0, and so does any blend of the two, while white has
    // 0xFF there. That is what lets a single comparison with white tell painted pixels from
    // untouched ones; other colours chosen here must keep this property.
    constexpr Color kBrush = 0x00FF00;
    constexpr Color kInk = 0x0000FF;
    QImage image = BlankImage(160, 40);
    Canvas canvas(image, UiFamily());
    canvas.SetFont(12, true, kInk);
    canvas.SetBrush(kBrush);
    const std::string text = Sjis("ＡＢ赤12");
    const int x0 = 10;
    const int y0 = 7;
    canvas.TextOut(x0, y0, text);

    const QFontMetrics metrics(canvas.Font());
    const int width = canvas.TextWidth(text);
    // The cell is as high as the font's pixel size, 16 for 12 points, and not as high as the line
    // height of whichever face is in use. The painted box is therefore 16 rows starting at y0.
    const int height = PointsToPixels(12);
    EXPECT_EQ(canvas.CellHeight(), height);
    // The box must end before the right and bottom edges, otherwise there would be no white pixels
    // beyond it to show that painting stopped there.
    ASSERT_LT(x0 + width, image.width());
    ASSERT_LT(y0 + height, image.height());

    // White cannot come out of ink blended on the brush, so every pixel of
    // the box is painted and none outside it is.
    int inkPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inBox = x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
            const Color pixel = PixelAt(image, x, y);
            if (inBox)
                EXPECT_NE(pixel, kWhite) << "unpainted cell pixel " << x << ", " << y;
            else
                EXPECT_EQ(pixel, kWhite) << "paint outside the cells at " << x << ", " << y;
            // The comparison adds 1 for each pixel of pure ink. Without this count a TextOut that
            // only filled the box with the brush would pass every check above.
            inkPixels += pixel == kInk;
        }
    }
    EXPECT_GT(inkPixels, 20);
}

TEST(PlatformCanvas, TextOutPutsTheBaselineAtTheEmBoxAscent)
{
    // An underscore sits on or just below the baseline; drawn with its cell
    // top at y it must show in the lower part of the cell.
    QImage image = BlankImage(40, 40);
    Canvas canvas(image, UiFamily());
    canvas.SetFont(14, false, kBlack);
    canvas.SetBrush(kWhite);
    canvas.TextOut(5, 10, "__");
    const QFontMetrics metrics(canvas.Font());
    const int baseline = CellBaseline(canvas.Font());
    // The search keeps the smallest row holding any ink. Starting at the image height means that
    // if nothing is drawn, top stays at 40 and the upper limit below fails instead of passing
    // unnoticed.
    int top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) != kWhite)
                top = std::min(top, y);
    // One row above the baseline is allowed for, as the stroke may touch the row just over it.
    EXPECT_GE(top, 10 + baseline - 1);
    EXPECT_LT(top, 10 + baseline + metrics.descent());
}

// In IPA P Gothic, whose em box is its line height, the em box's baseline
// is the one Qt's ascent gives at every size the windows draw at, at 1x and
// 2x: with it the pictures are the same as they have always been.
TEST(PlatformFont, InIpaPGothicTheCellBaselineIsTheAscent)
{
    for (int ratio : {1, 2}) {
        // The image is handed to QFontMetrics as the paint device, so the ascent is the one for
        // that pixel ratio. CellBaseline is given only the font, so its one answer has to hold at
        // both ratios.
        QImage image = MakeBitmap(4, 4, ratio);
        for (int pixels = 8; pixels <= 40; ++pixels) {
            for (bool bold : {false, true}) {
                const QFont font = JapaneseUiFont(QStringLiteral("IPAPGothic"), pixels, bold);
                EXPECT_EQ(CellBaseline(font), QFontMetrics(font, &image).ascent())
                    << pixels << " pixels, bold " << bold << ", at " << ratio << "x";
            }
        }
    }
}

TEST(PlatformFont, TheChoiceIsIpaThenTheJapaneseFormThenAnyJapaneseFace)
{
    // The flag says whether the face is offered for Japanese; a name on its own does not qualify.
    const FaceOffer dejaVu{"DejaVu Sans", false};
    const FaceOffer ipa{"IPAPGothic", true};
    const FaceOffer ipaFixed{"IPAGothic", true};
    const FaceOffer notoHk{"Noto Sans CJK HK", true};
    const FaceOffer notoJp{"Noto Sans CJK JP", true};
    const FaceOffer notoKr{"Noto Sans CJK KR", true};
    const FaceOffer notoSc{"Noto Sans CJK SC", true};
    const FaceOffer vl{"VL Gothic", true};
    const FaceOffer takao{"TakaoGothic", true};
    // Rank goes before position: IPAPGothic wins although it is offered last. Position decides
    // between equals, so TakaoGothic, offered ahead of VL Gothic, is chosen. CJK forms of other
    // regions rank below any other Japanese face, as the VL Gothic case shows, but are still taken
    // when nothing else is left. With no usable offer the result is an empty string.
    const struct {
        std::vector<FaceOffer> offers; // in fontconfig's order
        std::string chosen;
    } cases[] = {
        {{dejaVu, vl, ipaFixed, notoJp, ipa}, "IPAPGothic"},
        // The alphabetical first of the CJK forms is Chinese.
        {{dejaVu, notoHk, notoJp, notoKr, notoSc}, "Noto Sans CJK JP"},
        {{vl, notoHk, notoJp}, "Noto Sans CJK JP"},
        {{dejaVu, takao, vl}, "TakaoGothic"},
        {{notoSc, notoKr, vl}, "VL Gothic"},
        {{dejaVu, notoKr}, "Noto Sans CJK KR"}, // better than boxes
        {{dejaVu, {"IPAPGothic", false}}, ""},  // named, but not for Japanese
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string offered;
        for (const FaceOffer& offer : c.offers)
            offered += offer.family + "; ";
        EXPECT_EQ(ChooseJapaneseFamily(c.offers), c.chosen) << offered;
    }
}

TEST(PlatformFont, TheUiFaceIsIpaPGothic)
{
    // The check is fatal so that a machine without the font gives one message naming the package,
    // not a string of mismatches.
    ASSERT_TRUE(QFontDatabase::hasFamily("IPAPGothic"))
        << "IPAPGothic is not installed (package fonts-ipafont-gothic); the windows need it";
    EXPECT_EQ(JapaneseUiFamily(), QString("IPAPGothic"));
    const QFont font = JapaneseUiFont(JapaneseUiFamily(), 13, true);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.bold());
    // QFont only repeats what was requested; QFontInfo tells which face and size were really
    // matched, so a silent substitution shows up here.
    EXPECT_EQ(QFontInfo(font).family(), QString("IPAPGothic"));
    EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
}

// Window shape and hit test ------------------------------------------------

// The logical pixel holding a pointer position is the floor of each
// coordinate, left and above the window too.
TEST(PlatformWindow, PointerPixelIsTheFloor)
{
    // Rounding would move (8.5, 28.5) to (9, 29), which is the corner of a lamp and would count as
    // a hit. Truncation would move -0.5 to column 0, putting a pointer left of the window inside
    // it.
    const std::vector<std::pair<QPointF, QPoint>> cases{{{8.5, 28.5}, {8, 28}},
                                                        {{8.99, 28.0}, {8, 28}},
                                                        {{9.0, 29.0}, {9, 29}},
                                                        {{-0.5, 35.5}, {-1, 35}}};
    for (const auto& [position, pixel] : cases)
        EXPECT_EQ(PointerPixel(position), pixel) << position.x() << ", " << position.y();
}

// Whole notches out of parts of a notch, in either direction.
TEST(PlatformWheel, PartsOfANotchAddUp)
{
    // A notch is 120 units, and the object keeps the unfinished part between calls, so the order
    // of these calls matters. The first 60 gives nothing and the second completes 120. Later, -100
    // gives nothing, and adding 340 makes 240, which is two notches.
    WheelNotches wheel;
    EXPECT_EQ(wheel.Add(60), 0);
    EXPECT_EQ(wheel.Add(60), 1);
    EXPECT_EQ(wheel.Add(-240), -2);
    EXPECT_EQ(wheel.Add(-100), 0);
    EXPECT_EQ(wheel.Add(340), 2);
    EXPECT_EQ(wheel.Add(-20), 0);
}

// The hit rule includes all four bounds: on plain rectangles, and on the
// areas the main window's presses go by, where it also shows those areas lie
// where the lamps and the title strip are.
TEST(PlatformWindow, PointInRectIncludesAllFourBounds)
{
    const PanelLayout& layout = kPanelLayout;
    // Right and bottom belong to a HitArea, unlike the rectangles the canvas paints: this one is
    // 14 columns by 13 rows, and {5, 5, 5, 5} is one pixel rather than nothing. The two kinds of
    // rectangle cannot be exchanged without adjusting the bounds by one.
    const HitArea lamp{9, 29, 22, 41};
    const HitArea strip{0, 0, 492, 20};
    const HitArea pixel{5, 5, 5, 5};
    const struct {
        const char* what;
        HitArea area;
        int x, y;
        bool inside;
    } cases[] = {
        {"lamp-sized", lamp, 9, 29, true},
        {"lamp-sized", lamp, 22, 41, true},
        {"lamp-sized", lamp, 22, 29, true},
        {"lamp-sized", lamp, 9, 41, true},
        {"lamp-sized", lamp, 15, 30, true},
        {"lamp-sized", lamp, 8, 35, false},
        {"lamp-sized", lamp, 23, 35, false},
        {"lamp-sized", lamp, 15, 28, false},
        {"lamp-sized", lamp, 15, 42, false},
        {"lamp-sized", lamp, 8, 28, false},
        {"strip-sized", strip, 0, 20, true},
        {"strip-sized", strip, 492, 0, true},
        {"strip-sized", strip, 0, 21, false},
        {"one pixel", pixel, 5, 5, true},
        {"online lamp", layout.onlineHit, 9, 29, true},
        {"online lamp", layout.onlineHit, 22, 41, true},
        {"online lamp", layout.onlineHit, 15, 30, true},
        {"online lamp", layout.onlineHit, 8, 35, false},
        {"online lamp", layout.onlineHit, 23, 35, false},
        {"online lamp", layout.onlineHit, 15, 42, false},
        {"stay-on-top lamp", layout.stayOnTopHit, 62, 29, true},
        {"stay-on-top lamp", layout.stayOnTopHit, 75, 41, true},
        {"stay-on-top lamp", layout.stayOnTopHit, 61, 35, false},
        {"stay-on-top lamp", layout.stayOnTopHit, 76, 35, false},
        {"title strip", layout.titleStripHit, 0, 20, true},
        {"title strip", layout.titleStripHit, 492, 0, true},
        {"title strip", layout.titleStripHit, 0, 21, false},
    };
    for (const auto& c : cases) {
        const HitArea& a = c.area;
        // The same question goes to both overloads, the one taking an area and the one taking four
        // bounds, so that they cannot drift apart. The rows using the panel layout have literal
        // coordinates, so moving a lamp in the layout means changing them too.
        EXPECT_EQ(PointInRect(c.x, c.y, a), c.inside)
            << c.what << " (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(PointInRect(c.x, c.y, a.left, a.top, a.right, a.bottom), c.inside)
            << c.what << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(PlatformWindow, WindowRegionIsTheWindowLessItsCornerPixels)
{
    constexpr int kWidth = 492;
    constexpr int kHeight = 490;
    QWidget window;
    window.resize(kWidth, kHeight);
    ApplyWindowRegion(&window, kWidth, kHeight);

    // Each corner is out while its two neighbours are in, so the cut is exactly one pixel. Columns
    // run to 491 and rows to 489; 492 and 490 are already outside.
    const struct {
        int x, y;
        bool inside;
    } pixels[] = {
        {0, 0, false},     {491, 0, false},  {0, 489, false}, {491, 489, false}, {1, 0, true},
        {0, 1, true},      {490, 0, true},   {491, 1, true},  {1, 489, true},    {0, 488, true},
        {490, 489, true},  {491, 488, true}, {1, 1, true},    {245, 0, true},    {0, 245, true},
        {246, 245, true},  {492, 0, false},  {492, 1, false}, {0, 490, false},   {1, 490, false},
        {492, 490, false}, {-1, 5, false},   {5, -1, false},
    };
    // The checks run on the region as computed and again on the mask the window received, which
    // shows that ApplyWindowRegion passes it on unchanged.
    for (const QRegion& region : {RoundedWindowRegion(kWidth, kHeight), window.mask()}) {
        for (const auto& p : pixels)
            EXPECT_EQ(region.contains(QPoint(p.x, p.y)), p.inside) << p.x << ", " << p.y;
        // The rectangles of a QRegion do not overlap, so their areas add up to its pixel count:
        // 492 x 490 less 4 is 241076. Together with the bounding rectangle this rules out holes or
        // extra pixels at points the table does not sample.
        int area = 0;
        for (const QRect& rect : region)
            area += rect.width() * rect.height();
        EXPECT_EQ(area, kWidth * kHeight - 4);
        EXPECT_EQ(region.boundingRect(), QRect(0, 0, kWidth, kHeight));
    }
}

TEST(PlatformWindow, StayOnTopKeepsAShownWindowShown)
{
    QWidget window;
    window.resize(40, 30);
    window.show();
    // Qt hides a visible widget when its window flags change, so SetStayOnTop has to show it
    // again, both when setting and when clearing the flag.
    SetStayOnTop(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    SetStayOnTop(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());

    // The opposite case: a window that was not visible must get the flag without being shown as a
    // side effect.
    QWidget hidden;
    SetStayOnTop(&hidden, true);
    EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(hidden.isVisible());
}

// Speed buttons ------------------------------------------------------------

// A 19 x 18 face of a 15 x 14 button: the transparent margin, a blue visible
// part, and one red pixel at the visible part's top-left corner.
QImage TitleButtonFace()
{
    QImage face = BlankImage(19, 18, 0xFF00FF);
    Canvas canvas(face, QString());
    canvas.SetBrush(0xEE0000);
    // This paints columns 1 to 15 and rows 1 to 14, exactly 15 x 14, leaving a margin of one pixel
    // at the left and top and three at the right and bottom. The marker pixel has to be set
    // afterwards, or this fill would cover it.
    canvas.FillRect({1, 1, 16, 15});
    face.setPixelColor(1, 1, ToQColor(0x0000EE));
    return face;
}

QImage Rendered(SpeedButton& button)
{
    // The white fill stands for whatever lies behind the button. The empty render flags leave out
    // Qt's default of painting the widget background, so pixels the button does not paint stay
    // white and can be told apart.
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ToQColor(kWhite));
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(PlatformSpeedButton, FaceFillsTheButtonAndMovesWhileDown)
{
    SpeedButton button;
    button.setFace(TitleButtonFace());
    // The size comes from the face less its margins: 19 - 4 by 18 - 4. While up, face pixel (1, 1)
    // lands on button pixel (0, 0), which is why the marker is expected there.
    EXPECT_EQ(button.sizeHint(), QSize(15, 14));
    button.resize(15, 14);

    const QImage up = Rendered(button);
    EXPECT_EQ(PixelAt(up, 0, 0), 0x0000EEu);
    EXPECT_EQ(PixelAt(up, 1, 1), 0xEE0000u);
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x)
            ASSERT_NE(PixelAt(up, x, y), kWhite) << "face does not cover " << x << ", " << y;

    // While down, the picture moves one pixel right and down, so the marker goes from (0, 0) to
    // (1, 1) and the face's margin enters row 0 and column 0. The far corner (14, 13) is still
    // covered by the visible part.
    button.setDown(true);
    const QImage down = Rendered(button);
    EXPECT_EQ(PixelAt(down, 1, 1), 0x0000EEu);
    EXPECT_EQ(PixelAt(down, 14, 13), 0xEE0000u);
    // The margin shows through, transparent, along the top and left edges.
    for (int x = 0; x < down.width(); ++x)
        EXPECT_EQ(PixelAt(down, x, 0), kWhite) << x;
    for (int y = 0; y < down.height(); ++y)
        EXPECT_EQ(PixelAt(down, 0, y), kWhite) << y;
}

TEST(PlatformSpeedButton, NeverTakesTheFocus)
{
    SpeedButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

// Error report -------------------------------------------------------------

struct ReportLog {
    std::vector<QString> texts;
    // The reporter writes into this log through a captured pointer, so the log must outlive it and
    // stay where it is. Handing over a function also replaces the modal box, which would otherwise
    // block the test.
    ErrorReporter Reporter()
    {
        return ErrorReporter([this](const QString& text) { texts.push_back(text); });
    }
};

TEST(PlatformErrorReport, AFileErrorIsReportedOnceAndStopsTheHandler)
{
    ReportLog log;
    const ErrorReporter reporter = log.Reporter();
    bool ranPastTheThrow = false;
    // Run calls the handler at once and turns an exception into a report and a false result, so
    // nothing escapes to the caller. The assignment after the throw proves that the handler was
    // left at that point.
    const bool finished = reporter.Run([&] {
        throw FileError(FormatFileMessage(kCannotWriteMessage, "/opt/quendle/qnd.ini"));
        ranPastTheThrow = true;
    });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(ranPastTheThrow);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], QString::fromUtf8("/opt/quendle/qnd.ini に書き込めません"));
}

TEST(PlatformErrorReport, OtherExceptionsAreReportedAndNormalRunsAreNot)
{
    ReportLog log;
    const ErrorReporter reporter = log.Reporter();
    // A standard exception is reported with its own what() text. A thrown int carries no message,
    // so the test asks only that some text is shown.
    EXPECT_FALSE(reporter.Run([] { throw std::out_of_range("list index out of bounds (3)"); }));
    EXPECT_FALSE(reporter.Run([] { throw 42; }));
    bool ran = false;
    EXPECT_TRUE(reporter.Run([&] { ran = true; }));
    EXPECT_TRUE(ran);
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[0], QString("list index out of bounds (3)"));
    EXPECT_FALSE(log.texts[1].isEmpty());
}

// The default report is a modal box; a timer closes each one that opens and
// notes what it showed.
struct OpenedBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// A modal box runs its own event loop inside action(), and the timer fires within that loop;
// without it action() would not return. The boxes come back in the order in which they opened.
std::vector<OpenedBox> CloseBoxesWhile(const std::function<void()>& action)
{
    std::vector<OpenedBox> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // On ticks with no modal widget, or one that is not a message box, the cast gives null and
        // nothing happens. The values are copied before accept(), which ends the box's loop and
        // lets its owner destroy it.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            box->accept();
        }
    });
    closer.start(10);
    action();
    closer.stop();
    return boxes;
}

TEST(PlatformErrorReport, DefaultReportIsACriticalBoxTitledWithTheApplication)
{
    // The display name is global to the process. It is put back before the first assertion,
    // because a failing ASSERT returns at once and would leave the changed name to later tests.
    const QString oldName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("Quendle");
    QWidget window;
    const auto boxes = CloseBoxesWhile([&] {
        ErrorReporter(&window).Run(
            [] { throw FileError(FormatFileMessage(kCannotCreateMessage, "a.csv")); });
    });
    QGuiApplication::setApplicationDisplayName(oldName);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QString("Quendle"));
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("ファイル a.csv を作成できません"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

} // namespace
} // namespace qnd
