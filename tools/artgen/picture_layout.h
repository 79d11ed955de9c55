#pragma once
// Where the pictures put their frames, words and faces. Every place a window
// draws over or puts a control on comes from that window's own layout table;
// what only the pictures show (the frames around those places, the slots of
// the bars, the words, the title band) is laid out here.

#include "picture.h"

#include <look/dialog_layout.h>
#include <look/layout_places.h>
#include <look/main_window_layout.h>
#include <look/panel_layout.h>
#include <look/settings_dialog_layout.h>

namespace qnd::artgen {

// The pixels a drawing rectangle covers (its right and bottom edge excluded).
constexpr Box BoxOf(const Rect& rect)
{
    return {rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

constexpr Box BoxOf(const ControlPlace& place)
{
    return {place.left, place.top, place.left + place.width - 1, place.top + place.height - 1};
}

// --- The main background ------------------------------------------------------

inline constexpr int kWindowWidth = kMainWindowLayout.clientWidth;
inline constexpr int kWindowHeight = kMainWindowLayout.clientHeight;
inline constexpr Box kWindow = {0, 0, kWindowWidth - 1, kWindowHeight - 1};
// The title strip's lower line is the last row the window is dragged by.
inline constexpr int kTitleBottomLine = kPanelLayout.titleStripHit.bottom;
// The inner line runs two pixels inside the outer frame; its top side is the
// title strip's lower line.
inline constexpr Box kInnerLine = {2, kTitleBottomLine, kWindowWidth - 3, kWindowHeight - 3};
inline constexpr Box kTitleBand = {1, 1, kWindowWidth - 2, kTitleBottomLine - 1};

struct Frame {
    const char* name;
    Box box;
    Color inside;
};

// Drawn in this order, so the right panel comes before the frames inside it.
inline constexpr Frame kFrames[] = {
    {"keyword box", {7, 52, 226, 69}, kPanel},
    {"result grid", {7, 78, 226, 455}, kPanel},
    // the config button lies over it
    {"config box", BoxOf(kMainWindowLayout.config), kPanel},
    {"right panel", {231, 26, 484, 482}, kPanel},
    {"top bar slot", {249, 33, 466, 46}, kSlot},
    {"left bar slot", {239, 51, 252, 211}, kSlot},
    {"right bar slot", {463, 51, 476, 211}, kSlot},
    {"range box", {257, 51, 292, 116}, kDarkLight},
    {"name box", {297, 63, 458, 87}, kDark},
    {"box row", {297, 92, 458, 116}, kDark},
    {"HP box", {257, 158, 355, 182}, kDark},
    {"AP box", {360, 158, 458, 182}, kDark},
    {"TP box", {257, 187, 355, 211}, kDark},
    {"MV box", {360, 187, 458, 211}, kDark},
    {"text box", {239, 215, 476, 476}, kDark},
};

struct Label {
    const char* text;
    int frame;   // index into kFrames
    int numberX; // where the card panel's number box starts
};
inline constexpr Label kNumberLabels[] = {{"HP", 10, kPanelLayout.hp.x},
                                          {"AP", 11, kPanelLayout.ap.x},
                                          {"TP", 12, kPanelLayout.tp.x},
                                          {"MV", 13, kPanelLayout.mv.x}};
inline constexpr int kLabelIndent = 4; // from the box's outline to the label

// The seven small boxes of the box row, whose insides the card panel lights.
inline constexpr int kSmallBoxCount = PanelLayout::kPipBoxes;

constexpr Box SmallBoxInside(int i)
{
    const PanelLayout& layout = kPanelLayout;
    const int left = layout.pipFirstLeft + layout.pipPitch * i;
    return {left, layout.pipTop, left + layout.pipSize - 1, layout.pipTop + layout.pipSize - 1};
}

// Lamps: outlines without their corner pixels around the places the window
// fills.
struct Lamp {
    Box outline;
    const char* label;
    Box labelBox;
};
inline constexpr Lamp kLamps[] = {
    {Ring(BoxOf(kPanelLayout.onlineLamp)), "ONLINE", {25, 36, 55, 40}},
    {Ring(BoxOf(kPanelLayout.stayOnTopLamp)), "ONTOP", {78, 36, 105, 40}},
};

inline constexpr const char* kTitle = "QUENDLE";
inline constexpr Box kTitleBox = {9, 7, 98, 15};
inline constexpr const char* kFooter = "QUENDLE CARD FINDER";
inline constexpr Box kFooterBox = {7, 479, 163, 482};

// --- The range grid -------------------------------------------------------------

// The card panel copies the empty grid over the range box and the whole
// lower block over the grid's lower half; the grid holds columns x rows
// cells with a gap between two.
inline constexpr int kRangeCell = kPanelLayout.rangeCellSize;
inline constexpr int kRangePitch = kPanelLayout.rangeCellSize + kPanelLayout.rangeCellGap;
inline constexpr int kRangeGridX = kPanelLayout.rangeGridAt.x;
inline constexpr int kRangeGridY = kPanelLayout.rangeGridAt.y;
inline constexpr int kRangeBaseWidth = kPanelLayout.rangeGridWidth;
inline constexpr int kRangeBaseHeight = kPanelLayout.rangeGridHeight;
inline constexpr int kRangeColumns = (kRangeBaseWidth + kPanelLayout.rangeCellGap) / kRangePitch;
inline constexpr int kRangeRows = (kRangeBaseHeight + kPanelLayout.rangeCellGap) / kRangePitch;
inline constexpr int kRangeLowerRow = kPanelLayout.rangeAllAt.y / kRangePitch;
inline constexpr int kRangeLowerRows = kRangeRows - kRangeLowerRow;
// The lower block's centre cell has no key; it stays bare.
inline constexpr int kRangeCentreColumn = kRangeColumns / 2;
inline constexpr int kRangeCentreRow = kRangeLowerRow + kRangeLowerRows / 2;
inline constexpr int kRangeAllSize = kRangeBaseWidth;
static_assert(kRangeAllSize == kRangeBaseHeight - kPanelLayout.rangeAllAt.y,
              "the whole lower block is a square picture");

constexpr Box RangeCell(int originX, int originY, int column, int row)
{
    const int left = originX + kRangePitch * column;
    const int top = originY + kRangePitch * row;
    return {left, top, left + kRangeCell - 1, top + kRangeCell - 1};
}

// --- Button faces -----------------------------------------------------------------

// A face carries the speed buttons' transparent margin; its visible part is
// the button itself.
struct FaceSize {
    int width;
    int height;
};

constexpr FaceSize FaceFor(const ControlPlace& button)
{
    return {button.width + kFaceMargins.left + kFaceMargins.right,
            button.height + kFaceMargins.top + kFaceMargins.bottom};
}

constexpr Box Visible(const FaceSize& face)
{
    return {kFaceMargins.left, kFaceMargins.top, face.width - 1 - kFaceMargins.right,
            face.height - 1 - kFaceMargins.bottom};
}

inline constexpr FaceSize kConfigFace = FaceFor(kMainWindowLayout.config);
inline constexpr FaceSize kTitleFace = FaceFor(kMainWindowLayout.minimize);
static_assert(kMainWindowLayout.minimize.width == kMainWindowLayout.quit.width &&
                  kMainWindowLayout.minimize.height == kMainWindowLayout.quit.height,
              "both title buttons wear faces of one size");
// OK and CANCEL, one pair of faces for both dialogs.
inline constexpr FaceSize kDialogFace = FaceFor(kMessageDialogLayout.ok);
constexpr bool SameSize(const ControlPlace& a, const ControlPlace& b)
{
    return a.width == b.width && a.height == b.height;
}
static_assert(SameSize(kMessageDialogLayout.ok, kMessageDialogLayout.cancel) &&
                  SameSize(kMessageDialogLayout.ok, kSettingsDialogLayout.ok) &&
                  SameSize(kMessageDialogLayout.ok, kSettingsDialogLayout.cancel),
              "every dialog button wears a face of one size");
inline constexpr Box kOkWordBox = {41, 5, 50, 9};
inline constexpr Box kCancelWordBox = {29, 5, 62, 9};

// --- The dialogs ------------------------------------------------------------------

// Both dialogs share one frame: black outside; a grey frame, lit along its
// top and left; the title band above the drag strip's last row; that row a
// black line, the top of the body's black frame; the body in the window
// colour, lit along its top and left.
inline constexpr int kDialogTitleBottomLine = kDialogDragStrip.bottom;
inline constexpr int kDialogBodyInset = 3; // from the window's edge to the body

struct DialogLayout {
    const char* file;
    int width;
    int height;
    const char* title;
    Box titleBox; // the title's letters, and its outline if it has one
};

inline constexpr DialogLayout kMessageDialog = {"dlgbase.png",
                                                kMessageDialogLayout.width,
                                                kMessageDialogLayout.height,
                                                "ONLINE UPDATE",
                                                {129, 8, 200, 14}};
inline constexpr DialogLayout kSettingsDialog = {"subbase.png",
                                                 kSettingsDialogLayout.width,
                                                 kSettingsDialogLayout.height,
                                                 "CONFIG",
                                                 {9, 7, 66, 17}};
// The settings dialog's two buttons lie on outlined boxes of the face colour.
inline constexpr Box kSettingsButtonBoxes[] = {BoxOf(kSettingsDialogLayout.ok),
                                               BoxOf(kSettingsDialogLayout.cancel)};

} // namespace qnd::artgen
