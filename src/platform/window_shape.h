#pragma once
// The frameless windows' shape and the hit test of their mouse areas.

#include <look/layout_places.h> // HitArea

#include <QRegion>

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

// Hands the window to the window system to move with the pointer while the
// button is held, as a title bar would. Does nothing before the window has
// been shown (it has no native window then).
void StartWindowMove(QWidget* widget);

// Keeps the window above other applications' windows, or lets it be covered
// again. Changing this flag recreates the native window, which Qt hides;
// a visible window is shown again. Whoever calls this applies the window
// region afterwards, as after every recreation of the window.
void SetStayOnTop(QWidget* window, bool on);

} // namespace qnd
