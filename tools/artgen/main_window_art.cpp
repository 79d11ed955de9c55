#include "main_window_art.h"

#include "picture_layout.h"

#include <cstdlib>

namespace qnd::artgen {
namespace {

// A title button: a dark grey square outlined in black.
QImage NewTitleFace()
{
    return Paint(NewPicture(kTitleFace.width, kTitleFace.height, kTransparent),
                 [](Artist& artist) { artist.Framed(Visible(kTitleFace), kDarkLight); });
}

// The empty range grid at (originX, originY): upper-block cells in the box
// colour with faint rings, lower-block cells dark with black rings, the
// centre cell bare. The outermost rings fall outside the grid.
void DrawRangeGrid(Artist& artist, int originX, int originY)
{
    for (int row = 0; row < kRangeRows; ++row) {
        for (int column = 0; column < kRangeColumns; ++column) {
            if (column == kRangeCentreColumn && row == kRangeCentreRow) {
                continue;
            }
            const Box cell = RangeCell(originX, originY, column, row);
            const bool lower = row >= kRangeLowerRow;
            artist.Outline(Ring(cell), lower ? kBlack : kDark);
            if (lower) {
                artist.Fill(cell, kDark);
            }
        }
    }
}

void DrawTitleStrip(Artist& artist, const QImage& minimizeFace, const QImage& quitFace,
                    std::vector<TextPlace>& places)
{
    artist.Fill(kTitleBand, kDark);
    artist.Fill({kTitleBand.left, kTitleBand.top, kTitleBand.right, kTitleBand.top}, kDarkLight);
    artist.Fill({0, kTitleBottomLine, kWindowWidth - 1, kTitleBottomLine}, kBlack);
    const Box title = DrawText(artist, kTitleBox.left, kTitleBox.top, kTitle, kTitleText, kBody);
    places.push_back({"title", title, kTitleBox});
    const Box visible = Visible(kTitleFace);
    const auto face = [&](const QImage& picture) {
        return picture.copy(visible.left, visible.top, visible.Width(), visible.Height());
    };
    const ControlPlace& minimize = kMainWindowLayout.minimize;
    const ControlPlace& quit = kMainWindowLayout.quit;
    artist.Copy(minimize.left, minimize.top, face(minimizeFace));
    artist.Copy(quit.left, quit.top, face(quitFace));
}

void DrawCardPanelFrames(Artist& artist, std::vector<TextPlace>& places)
{
    for (const Frame& frame : kFrames) {
        artist.Framed(frame.box, frame.inside);
    }
    DrawRangeGrid(artist, kRangeGridX, kRangeGridY);
    for (int i = 0; i < kSmallBoxCount; ++i) {
        artist.Outline(Ring(SmallBoxInside(i)), kBoxEdge);
    }
    for (const Label& label : kNumberLabels) {
        const Box inside = Inside(kFrames[label.frame].box);
        const int y = inside.top + (inside.Height() - TextHeight(kLabelText)) / 2;
        const int x = inside.left + kLabelIndent - 1;
        const Box ink = DrawText(artist, x, y, label.text, kLabelText, kSlot);
        const Box beforeNumber = {inside.left, inside.top, label.numberX - 1, inside.bottom};
        places.push_back({label.text, ink, beforeNumber});
    }
}

// The capital A of the whole-range picture, as a mask: two legs three pixels
// thick that spread from a flat four-pixel top (row 1) to twenty pixels at
// the bottom (row 22), and a two-row crossbar; symmetric about the
// picture's middle, between columns 11 and 12.
bool InLetterA(int x, int y)
{
    constexpr int kTop = 1;
    constexpr int kBottom = kRangeAllSize - 2;
    // Distances from the middle, which lies between two pixels, count half
    // pixels so that they stay whole: the letter reaches 4 (two pixels) out
    // at the top and 20 (ten pixels) at the bottom; a leg is 6 (three) thick.
    constexpr int kTopReach = 4;
    constexpr int kBottomReach = 20;
    constexpr int kLeg = 6;
    constexpr int kBarTop = 14;
    constexpr int kBarBottom = 15;
    if (y < kTop || y > kBottom) {
        return false;
    }
    const int reach = kTopReach + (y - kTop) * (kBottomReach - kTopReach) / (kBottom - kTop);
    const int distance = std::abs(2 * x + 1 - kRangeAllSize);
    if (distance >= reach) {
        return false;
    }
    return distance >= reach - kLeg || (y >= kBarTop && y <= kBarBottom);
}

// The letter in its fill colour with a one-pixel black outline around it.
void DrawLetterA(Artist& artist)
{
    DrawOutlinedShape(artist, {0, 0, kRangeAllSize - 1, kRangeAllSize - 1}, InLetterA, kRangeA,
                      kBlack);
}

} // namespace

QImage DrawMinimizeFace()
{
    return Paint(NewTitleFace(), [](Artist& artist) {
        artist.Fill({4, 10, 8, 11}, kBlack); // the bar the window shrinks to
    });
}

QImage DrawQuitFace()
{
    return Paint(NewTitleFace(), [](Artist& artist) {
        // Two-pixel strokes from (4, 4) and (12, 4) down to row 11,
        // symmetric about the face's middle column 8.
        constexpr int kStrokeRows = 8;
        for (int k = 0; k < kStrokeRows; ++k) {
            artist.Fill({4 + k, 4 + k, 5 + k, 4 + k}, kBlack);
            artist.Fill({11 - k, 4 + k, 12 - k, 4 + k}, kBlack);
        }
    });
}

QImage DrawConfigFace(std::vector<TextPlace>& places)
{
    const QImage blank = NewPicture(kConfigFace.width, kConfigFace.height, kTransparent);
    return Paint(blank, [&](Artist& artist) {
        const Box visible = Visible(kConfigFace);
        artist.Framed(visible, kBody);
        const char* word = "CONFIG";
        const int x = visible.left + (visible.Width() - TextWidth(word, kSmallText)) / 2;
        const int y = visible.top + (visible.Height() - TextHeight(kSmallText)) / 2;
        places.push_back(
            {"CONFIG", DrawText(artist, x, y, word, kSmallText, kInk), Inside(visible)});
    });
}

QImage DrawBackground(const QImage& minimizeFace, const QImage& quitFace,
                      std::vector<TextPlace>& places)
{
    return Paint(NewPicture(kWindowWidth, kWindowHeight, kBody), [&](Artist& artist) {
        artist.Outline(kWindow, kBlack);
        artist.Outline(kInnerLine, kBlack);
        DrawTitleStrip(artist, minimizeFace, quitFace, places);
        for (const Lamp& lamp : kLamps) {
            artist.RoundOutline(lamp.outline, kBlack);
            const Box ink = DrawText(artist, lamp.labelBox.left, lamp.labelBox.top, lamp.label,
                                     kSmallText, kInk);
            places.push_back({lamp.label, ink, lamp.labelBox});
        }
        DrawCardPanelFrames(artist, places);
        const Box ink =
            DrawText(artist, kFooterBox.left, kFooterBox.top, kFooter, kFooterText, kInk);
        places.push_back({"footer", ink, kFooterBox});
    });
}

QImage CutRangeBase(const QImage& background)
{
    return background.copy(kRangeGridX, kRangeGridY, kRangeBaseWidth, kRangeBaseHeight);
}

// All nine cells of the lower block lit, black-grey-black lines between
// them (each cell's black ring, grey between two rings), and the A over them.
QImage DrawRangeAll()
{
    return Paint(NewPicture(kRangeAllSize, kRangeAllSize, kDarkLight), [](Artist& artist) {
        for (int row = 0; row < kRangeLowerRows; ++row) {
            for (int column = 0; column < kRangeColumns; ++column) {
                const Box cell = RangeCell(0, 0, column, row);
                artist.Outline(Ring(cell), kBlack);
                artist.Fill(cell, kPanel);
            }
        }
        DrawLetterA(artist);
    });
}

} // namespace qnd::artgen
