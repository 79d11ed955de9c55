// The committed pictures against the windows' own layout tables: wherever a
// window draws over its background, puts a control on it or wears a face,
// the picture must show what the window expects there. Moving a place in a
// table without redrawing the artwork (or the other way round) fails here.
// Colours are written out, 0xBBGGRR.

#include <look/dialog_layout.h>
#include <look/layout_places.h>
#include <look/main_window_layout.h>
#include <look/panel_layout.h>
#include <look/settings_dialog_layout.h>
#include <main_window/card_panel.h> // RangeCellRect
#include <platform/canvas.h>        // PointsToPixels

#include "support/pixels.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Sizes in failure messages as width x height.
static void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}

namespace qnd::test {
namespace {

constexpr Color kBlack = 0x000000;
constexpr Color kBody = 0xD4E2E5;
constexpr Color kPanel = 0xC4D4D6;
constexpr Color kDarkBox = 0x747C7E;
constexpr Color kBarSlot = 0xB8C6C9;
constexpr Color kRangeBox = 0x7C8587;
constexpr Color kSmallBoxEdge = 0x373A3B;
constexpr Color kRangeLetter = 0x91A3D4;
constexpr Color kTransparent = 0xFF00FF;
constexpr Color kDialogBand = 0x778082;

QImage Resource(const char* file)
{
    return QImage(QStringLiteral(":/artwork/") + QLatin1String(file));
}

// The pixels of the places, whatever way a table writes them.
QRect Pixels(const Rect& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QRect Pixels(const ControlPlace& place)
{
    return QRect(place.left, place.top, place.width, place.height);
}

QRect Pixels(const HitArea& area)
{
    return QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
}

QRect Ring(const QRect& box)
{
    return box.adjusted(-1, -1, 1, 1);
}

std::string Hex(Color color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", color);
    return text;
}

// Every pixel of the area has the colour. An empty area, or one reaching
// out of the picture, fails: a check must look at something.
testing::AssertionResult AllOf(const QImage& image, const QRect& area, Color color)
{
    if (area.isEmpty() || !image.rect().contains(area))
        return testing::AssertionFailure()
               << "the area (" << area.left() << ", " << area.top() << ") - (" << area.right()
               << ", " << area.bottom() << ") is not inside the picture";
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const Color found = PixelAt(image, x, y);
            if (found != color)
                return testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << Hex(found) << ", not " << Hex(color);
        }
    }
    return testing::AssertionSuccess();
}

// The one-pixel outline of the box, its corners included unless told.
testing::AssertionResult OutlineOf(const QImage& image, const QRect& box, Color color,
                                   bool corners = true)
{
    const int cut = corners ? 0 : 1;
    const QRect sides[] = {
        QRect(QPoint(box.left() + cut, box.top()), QPoint(box.right() - cut, box.top())),
        QRect(QPoint(box.left() + cut, box.bottom()), QPoint(box.right() - cut, box.bottom())),
        QRect(QPoint(box.left(), box.top() + cut), QPoint(box.left(), box.bottom() - cut)),
        QRect(QPoint(box.right(), box.top() + cut), QPoint(box.right(), box.bottom() - cut)),
    };
    for (const QRect& side : sides) {
        testing::AssertionResult result = AllOf(image, side, color);
        if (!result)
            return result;
    }
    return testing::AssertionSuccess();
}

// The smallest box around the pixels of the area in the colour; empty when
// there are none.
QRect InkBounds(const QImage& image, const QRect& area, Color color)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (PixelAt(image, x, y) == color)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

struct PlaceCase {
    const char* what;
    QRect place;
    Color color;
};

void ExpectPlaces(const QImage& image, const std::vector<PlaceCase>& cases)
{
    for (const PlaceCase& c : cases)
        EXPECT_TRUE(AllOf(image, c.place, c.color)) << c.what;
}

// A text place of the card panel: the cells of its standard-size text.
QRect TextCells(const CentredBox& box, int points)
{
    return QRect(box.x, box.y, box.width, PointsToPixels(points));
}

// --- The main window --------------------------------------------------------

TEST(MainWindowArtwork, PlacesTheWindowDrawsOnOrCoversShowTheirColour)
{
    const QImage background = Resource("frmbase.png");
    const MainWindowLayout& window = kMainWindowLayout;
    const PanelLayout& panel = kPanelLayout;
    ASSERT_EQ(background.size(), QSize(window.clientWidth, window.clientHeight));
    ASSERT_EQ(background.size(), QSize(panel.backBufferWidth, panel.backBufferHeight));

    // A number place's last column is the right outline of its box, which
    // the number's room leaves out.
    const auto number = [&](const CentredBox& box) {
        return TextCells(box, panel.numberFontPoints).adjusted(0, 0, -1, 0);
    };
    const int numberLineHeight = PointsToPixels(panel.numberLineFontPoints);
    ExpectPlaces(
        background,
        {
            // The unlit lamps are the body itself: only the outline shows.
            {"Online lamp", Pixels(panel.onlineLamp), kBody},
            {"StayOnTop lamp", Pixels(panel.stayOnTopLamp), kBody},
            {"top bar",
             QRect(panel.topBarAt.x, panel.topBarAt.y, panel.topBarLength, panel.topBarHeight),
             kBarSlot},
            {"left bar",
             QRect(panel.leftBarAt.x, panel.leftBarAt.y, panel.sideBarWidth, panel.sideBarLength),
             kBarSlot},
            {"right bar",
             QRect(panel.rightBarAt.x, panel.rightBarAt.y, panel.sideBarWidth, panel.sideBarLength),
             kBarSlot},
            {"name", TextCells(panel.name, panel.nameFontPoints), kDarkBox},
            {"HP", number(panel.hp), kDarkBox},
            {"AP", number(panel.ap), kDarkBox},
            {"TP", number(panel.tp), kDarkBox},
            {"MV", number(panel.mv), kDarkBox},
            {"number line",
             QRect(QPoint(panel.numberLineAt.x, panel.numberLineAt.y),
                   QPoint(panel.rarityRight - 1, panel.numberLineAt.y + numberLineHeight - 1)),
             kPanel},
            // The controls lie inside their frames, on the colour they fill with.
            {"keyword box", Pixels(window.keyword), kPanel},
            {"result grid", Pixels(window.result), kPanel},
            {"card text view", Pixels(window.cardText), kDarkBox},
        });
}

TEST(MainWindowArtwork, LampsAreOutlinedInsideTheirHitAreas)
{
    const QImage background = Resource("frmbase.png");
    const struct {
        const char* what;
        Rect lamp;
        HitArea hit;
    } lamps[] = {{"Online", kPanelLayout.onlineLamp, kPanelLayout.onlineHit},
                 {"StayOnTop", kPanelLayout.stayOnTopLamp, kPanelLayout.stayOnTopHit}};
    for (const auto& lamp : lamps) {
        const QRect outline = Ring(Pixels(lamp.lamp));
        EXPECT_TRUE(OutlineOf(background, outline, kBlack, false)) << lamp.what;
        for (const QPoint corner :
             {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()})
            EXPECT_EQ(PixelAt(background, corner.x(), corner.y()), kBody)
                << lamp.what << " lamp's corner " << corner.x() << ", " << corner.y();
        EXPECT_TRUE(Pixels(lamp.hit).contains(outline)) << lamp.what;
    }
}

TEST(MainWindowArtwork, TheCardPanelLightsTheInsidesOfTheSevenBoxes)
{
    const QImage background = Resource("frmbase.png");
    const PanelLayout& panel = kPanelLayout;
    for (int i = 0; i < PanelLayout::kPipBoxes; ++i) {
        const QRect inside(panel.pipFirstLeft + panel.pipPitch * i, panel.pipTop, panel.pipSize,
                           panel.pipSize);
        EXPECT_TRUE(AllOf(background, inside, kDarkBox)) << "box " << i;
        EXPECT_TRUE(OutlineOf(background, Ring(inside), kSmallBoxEdge)) << "box " << i;
    }
}

// The window covers the range box with the empty grid and the grid's lower
// block with the whole-block picture.
TEST(MainWindowArtwork, RangePicturesFitTheGrid)
{
    const QImage background = Resource("frmbase.png");
    const QImage base = Resource("rangebase.png");
    const QImage all = Resource("rangeall.png");
    const PanelLayout& panel = kPanelLayout;
    const QPoint at(panel.rangeGridAt.x, panel.rangeGridAt.y);
    ASSERT_EQ(base.size(), QSize(panel.rangeGridWidth, panel.rangeGridHeight));
    ASSERT_EQ(all.size(), QSize(panel.rangeGridWidth, panel.rangeGridHeight - panel.rangeAllAt.y));

    EXPECT_TRUE(background.copy(QRect(at, base.size())).convertToFormat(QImage::Format_RGB32) ==
                base.convertToFormat(QImage::Format_RGB32))
        << "the empty grid is what the range box shows under it";
    // The rings of the outermost cells lie just outside the grid.
    const QRect first = Pixels(RangeCellRect(0, 0)).translated(at);
    const QRect last = Pixels(RangeCellRect(0, 5)).translated(at);
    EXPECT_TRUE(
        AllOf(background, QRect(first.left() - 1, first.top(), 1, first.height()), kDarkBox))
        << "upper ring, left of the grid";
    EXPECT_TRUE(AllOf(background, QRect(last.left(), last.bottom() + 1, last.width(), 1), kBlack))
        << "lower ring, below the grid";

    // Upper block (rows 0-2) bare; lower block (rows 3-5) dark but for its centre.
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool dark = row >= 3 && !(column == 1 && row == 4);
            EXPECT_TRUE(
                AllOf(base, Pixels(RangeCellRect(column, row)), dark ? kDarkBox : kRangeBox))
                << "cell " << column << ", " << row;
        }
    }
    const Rect upper = RangeCellRect(0, 0);
    const Rect lower = RangeCellRect(0, 3);
    EXPECT_TRUE(AllOf(base, QRect(upper.right, upper.top, 1, 6), kDarkBox)) << "upper ring";
    EXPECT_TRUE(AllOf(base, QRect(upper.right + 1, 0, 1, base.height()), kRangeBox)) << "gap";
    EXPECT_TRUE(AllOf(base, QRect(lower.right, lower.top, 1, 6), kBlack)) << "lower ring";
    const Rect centre = RangeCellRect(1, 4);
    EXPECT_TRUE(AllOf(base, QRect(centre.left - 1, centre.top - 1, 1, 8), kRangeBox))
        << "no ring around the centre cell";

    // The whole lower block: its cells lit, where the letter leaves them.
    const QPoint block(panel.rangeAllAt.x, panel.rangeAllAt.y);
    const QRect topLeft = Pixels(RangeCellRect(0, 3)).translated(-block);
    const QRect bottomRight = Pixels(RangeCellRect(2, 5)).translated(-block);
    EXPECT_EQ(PixelAt(all, topLeft.left(), topLeft.top()), kPanel);
    EXPECT_EQ(PixelAt(all, bottomRight.right(), bottomRight.bottom()), kPanel);
    EXPECT_TRUE(AllOf(all, QRect(topLeft.right() + 1, 0, 1, 4), kBlack)) << "ring";
    EXPECT_TRUE(AllOf(all, QRect(topLeft.right() + 2, 0, 1, 4), kRangeBox)) << "gap";
    EXPECT_TRUE(AllOf(all, QRect(topLeft.right() + 3, 0, 1, 4), kBlack)) << "next ring";
    EXPECT_TRUE(AllOf(all, QRect(11, 3, 2, 1), kRangeLetter)) << "the A's top";
    EXPECT_TRUE(AllOf(all, QRect(11, 15, 2, 1), kRangeLetter)) << "the A's crossbar";
    EXPECT_TRUE(AllOf(all, QRect(11, 10, 2, 1), kPanel)) << "the A's hole";
    EXPECT_TRUE(all.mirrored(true, false) == all) << "the A is symmetric";
}

// --- Button faces ---------------------------------------------------------------

QSize FaceSize(const ControlPlace& button)
{
    return QSize(button.width + kFaceMargins.left + kFaceMargins.right,
                 button.height + kFaceMargins.top + kFaceMargins.bottom);
}

// The part of a face that shows on its button.
QRect Visible(const QImage& face)
{
    return QRect(
        QPoint(kFaceMargins.left, kFaceMargins.top),
        QPoint(face.width() - 1 - kFaceMargins.right, face.height() - 1 - kFaceMargins.bottom));
}

// The face is its button's size plus the transparent margin, and nothing
// of the margin's colour shows on the button.
void ExpectFaceFits(const QImage& face, const ControlPlace& button, const char* what)
{
    ASSERT_EQ(face.size(), FaceSize(button)) << what;
    const QRect visible = Visible(face);
    const QRect margins[] = {
        QRect(0, 0, face.width(), kFaceMargins.top),
        QRect(0, 0, kFaceMargins.left, face.height()),
        QRect(QPoint(visible.right() + 1, 0), QPoint(face.width() - 1, face.height() - 1)),
        QRect(QPoint(0, visible.bottom() + 1), QPoint(face.width() - 1, face.height() - 1)),
    };
    for (const QRect& margin : margins)
        EXPECT_TRUE(AllOf(face, margin, kTransparent)) << what << " margin";
    EXPECT_TRUE(InkBounds(face, visible, kTransparent).isEmpty()) << what;
}

TEST(MainWindowArtwork, ButtonFacesFitTheirButtons)
{
    const QImage background = Resource("frmbase.png");
    const struct {
        const char* file;
        ControlPlace button;
        bool onBackground; // drawn into the background under the button too
    } faces[] = {{"btn_config.png", kMainWindowLayout.config, false},
                 {"btn_minimize.png", kMainWindowLayout.minimize, true},
                 {"btn_quit.png", kMainWindowLayout.quit, true}};
    for (const auto& f : faces) {
        const QImage face = Resource(f.file);
        ExpectFaceFits(face, f.button, f.file);
        if (face.size() != FaceSize(f.button))
            continue;
        EXPECT_TRUE(OutlineOf(face, Visible(face), kBlack)) << f.file;
        if (f.onBackground) {
            EXPECT_TRUE(background.copy(Pixels(f.button)).convertToFormat(QImage::Format_RGB32) ==
                        face.copy(Visible(face)).convertToFormat(QImage::Format_RGB32))
                << f.file << " under its button";
        }
    }
    // The config button lies on a box of the same outline.
    EXPECT_TRUE(OutlineOf(background, Pixels(kMainWindowLayout.config), kBlack));
}

TEST(MainWindowArtwork, TheTitleStripEndsWithTheLastRowTheWindowIsDraggedBy)
{
    const QImage background = Resource("frmbase.png");
    const HitArea& strip = kPanelLayout.titleStripHit;
    EXPECT_TRUE(AllOf(background, QRect(0, strip.bottom, background.width(), 1), kBlack));
    EXPECT_TRUE(AllOf(background, QRect(1, 2, 8, strip.bottom - 2), kDarkBox)) << "band";
    EXPECT_TRUE(OutlineOf(background, background.rect(), kBlack)) << "the window's edge";
}

// --- The dialogs ------------------------------------------------------------------

TEST(DialogArtworkPlaces, MessageDialogControlsLieOnTheBareBody)
{
    const QImage image = Resource("dlgbase.png");
    const MessageDialogLayout& layout = kMessageDialogLayout;
    ASSERT_EQ(image.size(), QSize(layout.width, layout.height));
    // With Cancel hidden, its place must show nothing but the body.
    ExpectPlaces(image, {{"message", Pixels(layout.message), kBody},
                         {"OK", Pixels(layout.ok), kBody},
                         {"Cancel", Pixels(layout.cancel), kBody}});
}

TEST(DialogArtworkPlaces, SettingsDialogControlsLieOnTheirPlaces)
{
    const QImage image = Resource("subbase.png");
    const SettingsDialogLayout& layout = kSettingsDialogLayout;
    ASSERT_EQ(image.size(), QSize(layout.width, layout.height));
    for (const OptionBox& option : layout.options)
        EXPECT_TRUE(AllOf(image, Pixels(option.place), kBody)) << option.caption;
    for (const ControlPlace& button : {layout.ok, layout.cancel}) {
        EXPECT_TRUE(OutlineOf(image, Pixels(button), kBlack)) << button.left;
        EXPECT_TRUE(AllOf(image, Pixels(button).adjusted(1, 1, -1, -1), kPanel)) << button.left;
    }
    const int strip = kDialogDragStrip.bottom;
    EXPECT_TRUE(AllOf(
        image, QRect(QPoint(4, strip + 2), QPoint(layout.width - 4, layout.ok.top - 1)), kBody))
        << "the body above the buttons";
}

// The title band fills the drag strip, whose last row is the body's top line.
TEST(DialogArtworkPlaces, TitleStripIsTheDragStrip)
{
    const int bottom = kDialogDragStrip.bottom;
    for (const auto& [file, width] : {std::pair{"dlgbase.png", kMessageDialogLayout.width},
                                      {"subbase.png", kSettingsDialogLayout.width}}) {
        const QImage image = Resource(file);
        EXPECT_LE(width - 1, kDialogDragStrip.right) << file;
        EXPECT_TRUE(AllOf(image, QRect(2, bottom, width - 4, 1), kBlack)) << file;
        EXPECT_TRUE(AllOf(image, QRect(2, 2, 7, bottom - 2), kDialogBand)) << file;
        EXPECT_TRUE(AllOf(image, QRect(width - 11, 2, 10, bottom - 2), kDialogBand)) << file;
    }
}

// One pair of faces serves all four dialog buttons; their corners take the
// body colour around the buttons. (What the faces show inside is checked
// with the dialogs' tests.)
TEST(DialogArtworkPlaces, OkAndCancelFacesFitEveryDialogButton)
{
    for (const char* file : {"btn_ok.png", "btn_cancel.png"}) {
        const QImage face = Resource(file);
        for (const ControlPlace& button : {kMessageDialogLayout.ok, kMessageDialogLayout.cancel,
                                           kSettingsDialogLayout.ok, kSettingsDialogLayout.cancel})
            ExpectFaceFits(face, button, file);
        if (face.size() != FaceSize(kMessageDialogLayout.ok))
            continue;
        const QRect visible = Visible(face);
        EXPECT_TRUE(OutlineOf(face, visible, kBlack, false)) << file;
        for (const QPoint corner :
             {visible.topLeft(), visible.topRight(), visible.bottomLeft(), visible.bottomRight()})
            EXPECT_EQ(PixelAt(face, corner.x(), corner.y()), kBody) << file;
    }
}

// --- Every picture ------------------------------------------------------------------

QImage ArtworkFile(const std::string& file)
{
    return QImage(QString::fromStdString(QUENDLE_ARTWORK_DIR + file));
}

// The installed icons: square at their size, clear around the card's corners,
// the lens in the lit lamp's blue at the same place at every size.
TEST(AppIcon, EverySizeIsTheSameDrawing)
{
    for (const int size : {48, 64, 128, 256}) {
        const QImage icon = ArtworkFile("icon_" + std::to_string(size) + ".png");
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0) << size;
        const int cell = size / 16;
        EXPECT_EQ(icon.pixel(11 * cell, 11 * cell), qRgb(0x98, 0xAE, 0xF5)) << size;
    }
}

TEST(Artwork, EveryPictureHasAtMostSixteenColours)
{
    for (const char* file :
         {"frmbase.png", "btn_config.png", "btn_minimize.png", "btn_quit.png", "rangebase.png",
          "rangeall.png", "dlgbase.png", "subbase.png", "btn_ok.png", "btn_cancel.png",
          "icon_48.png", "icon_64.png", "icon_128.png", "icon_256.png"}) {
        const QImage image = ArtworkFile(file);
        ASSERT_FALSE(image.isNull()) << file;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_LE(colours.size(), 16) << file;
    }
}

} // namespace
} // namespace qnd::test
