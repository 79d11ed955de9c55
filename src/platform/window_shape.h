#pragma once
// The frameless windows' shape and the hit test of their mouse areas.

#include <look/layout_places.h> // HitArea

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>

class QMouseEvent;
class QPainter;
class QWidget;

namespace qnd {

// True exactly when left <= x <= right and top <= y <= bottom: all four
// bounds belong to the area.
bool PointInRect(int x, int y, int left, int top, int right, int bottom);

inline bool PointInRect(int x, int y, const HitArea& area)
{
    return PointInRect(x, y, area.left, area.top, area.right, area.bottom);
}

// The region of a width x height window with its corners rounded by a
// 2 x 2 ellipse: the whole window less its four corner pixels, in logical
// pixels (s x s device pixels each at a device pixel ratio of s).
QRegion RoundedWindowRegion(int width, int height);

// Gives the window the rounded region as its mask, which also repaints it.
// A window passes its own width and height.
void ApplyWindowRegion(QWidget* window, int width, int height);

// What the window system does with a skinned, frameless window. On X the
// mask cuts the corners, a window can be kept above others, and a frameless
// window can only be minimised once it has a frame (the frame is dropped
// again at the next activation). Qt's Wayland platform takes the mask only
// as the area that receives input and has no request to keep a window
// above, but minimises a frameless window as it is; a flag change there
// makes a new surface, which the compositor places anew.
struct WindowSystemTraits {
    bool cornersCutByDrawing = false; // translucent window, transparent corner pixels
    bool keepsAbove = true;
    bool minimiseNeedsFrame = true;
};
// The traits of a Qt platform by its name; any platform not in the table
// (xcb, offscreen) is treated as X is.
WindowSystemTraits TraitsOfPlatform(const QString& platformName);
// The traits of the platform this application runs on.
WindowSystemTraits CurrentWindowSystem();

// Called in a skinned top-level's constructor, before its native window
// exists: where the drawing cuts the corners, the window is translucent.
void PrepareSkinnedWindow(QWidget* window);
// Called after the window's picture is painted: where the drawing cuts the
// corners, the four corner pixels of the width x height window become
// transparent, the same pixels the mask leaves out.
void CutCornersInDrawing(QPainter& painter, int width, int height);

// Hands the window to the window system to move with the pointer while the
// button is held, as a title bar would. Does nothing before the window has
// been shown (it has no native window then).
void StartWindowMove(QWidget* widget);

// A left press on a title strip moves the window only once the pointer
// moves with the button still held: a click, press and release in one
// place, leaves the window where it is and not following the pointer. The
// window system moves the window from where the pointer is when it takes
// over, so the first motion's own distance (a device pixel or two, as a
// hand moves) is not part of the move.
class StripDrag {
public:
    // A left press on the strip, at the pointer's global position.
    void pressed(const QPointF& globalPosition) { from_ = globalPosition; }
    // At a motion of the pointer over the window: true for the first motion
    // with the left button held that leaves the pressed place; the drag is
    // the window system's from then on.
    bool moved(const QMouseEvent& event);
    void released() { from_.reset(); }

private:
    std::optional<QPointF> from_;
};

// Keeps the window above other applications' windows, or lets it be covered
// again. Changing this flag recreates the native window, which Qt hides;
// a visible window is shown again. Whoever calls this applies the window
// region afterwards, as after every recreation of the window. Where the
// window system cannot keep a window above, nothing changes: the window
// stays where it is, and only the caller's setting records the wish.
void SetStayOnTop(QWidget* window, bool on);

// Where a window of the size opens in a screen's available area (the screen
// without the panels that stay above windows): centred on each axis where it
// fits, otherwise at the area's left or top edge, so that the title strip, a
// skinned window's only move handle, is always on the screen.
QPoint OpeningPosition(const QRect& available, const QSize& window);

} // namespace qnd
