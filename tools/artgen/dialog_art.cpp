#include "dialog_art.h"

#include "picture_layout.h"

#include <utility>

namespace qnd::artgen {
namespace {

// The frame both dialogs share (see kDialogTitleBottomLine).
void DrawDialogFrame(Artist& artist, int width, int height)
{
    const Box window = {0, 0, width - 1, height - 1};
    const Box frame = Inside(window);
    artist.Outline(window, kBlack);
    artist.Fill(frame, kGrey);
    // The light lines stop short of the far corners, which belong to the
    // unlit bottom row and right column.
    artist.Fill({frame.left, frame.top, frame.right - 1, frame.top}, kGreyLight);
    artist.Fill({frame.left, frame.top, frame.left, frame.bottom - 1}, kGreyLight);
    const Box bodyFrame = {kDialogBodyInset - 1, kDialogTitleBottomLine, width - kDialogBodyInset,
                           height - kDialogBodyInset};
    artist.Framed(bodyFrame, kBody);
    const Box body = Inside(bodyFrame);
    artist.Fill({body.left, body.top, body.right, body.top}, kHighlight);
    artist.Fill({body.left, body.top, body.left, body.bottom}, kHighlight);
}

// A dialog button: black outline whose corner pixels take the colour of the
// body the buttons lie on, a light bevel along the inner top and left, and
// the word centred on the face.
QImage DrawDialogFace(const char* word, Color ink, const Box& wordBox,
                      std::vector<TextPlace>& places)
{
    const QImage blank = NewPicture(kDialogFace.width, kDialogFace.height, kTransparent);
    return Paint(blank, [&](Artist& artist) {
        const Box visible = Visible(kDialogFace);
        artist.RoundOutline(visible, kBlack);
        const Box& v = visible;
        for (const auto& [x, y] : {std::pair{v.left, v.top},
                                   {v.right, v.top},
                                   {v.left, v.bottom},
                                   {v.right, v.bottom}}) {
            artist.Dot(x, y, kBody);
        }
        const Box inside = Inside(visible);
        artist.Fill(inside, kPanel);
        artist.Fill({inside.left, inside.top, inside.right, inside.top}, kBevel);
        artist.Fill({inside.left, inside.top, inside.left, inside.bottom}, kBevel);
        const int x = visible.left + (visible.Width() - TextWidth(word, kSmallText)) / 2;
        const int y = visible.top + (visible.Height() - TextHeight(kSmallText)) / 2;
        places.push_back({word, DrawText(artist, x, y, word, kSmallText, ink), wordBox});
    });
}

} // namespace

// The title is centred in its place, the outline included. Nothing lies
// under the buttons: with Cancel hidden, its place shows the bare body.
QImage DrawMessageBackground(std::vector<TextPlace>& places)
{
    const DialogLayout& layout = kMessageDialog;
    return Paint(NewPicture(layout.width, layout.height, kGrey), [&](Artist& artist) {
        DrawDialogFrame(artist, layout.width, layout.height);
        const Box& place = layout.titleBox;
        const TextStyle& style = kOutlinedTitleText;
        const int x = place.left + 1 + (place.Width() - 2 - TextWidth(layout.title, style)) / 2;
        const int y = place.top + 1 + (place.Height() - 2 - TextHeight(style)) / 2;
        const Box ink = DrawOutlinedText(artist, x, y, layout.title, style, kSlot, kTitleEdge);
        places.push_back({"message dialog title", ink, place});
    });
}

QImage DrawSettingsBackground(std::vector<TextPlace>& places)
{
    const DialogLayout& layout = kSettingsDialog;
    return Paint(NewPicture(layout.width, layout.height, kGrey), [&](Artist& artist) {
        DrawDialogFrame(artist, layout.width, layout.height);
        const Box& place = layout.titleBox;
        const Box ink =
            DrawText(artist, place.left, place.top, layout.title, kSettingsTitleText, kSlot);
        places.push_back({"settings dialog title", ink, place});
        for (const Box& box : kSettingsButtonBoxes) {
            artist.Framed(box, kPanel);
        }
    });
}

QImage DrawOkFace(std::vector<TextPlace>& places)
{
    return DrawDialogFace("OK", kBlack, kOkWordBox, places);
}

QImage DrawCancelFace(std::vector<TextPlace>& places)
{
    return DrawDialogFace("CANCEL", kCancelInk, kCancelWordBox, places);
}

} // namespace qnd::artgen
