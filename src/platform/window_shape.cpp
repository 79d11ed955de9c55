#include <platform/window_shape.h>

#include <QWidget>
#include <QWindow>

namespace qnd {

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

// The windows were shaped by a round-rectangle region from (0, 0) to
// (w + 1, h + 1) with a 2 x 2 corner ellipse. Region rectangles exclude
// their right and bottom edges, and the round-rectangle region gives up one
// more column and row at the right and bottom, so those bounds cover the
// pixels 0 .. w - 1 x 0 .. h - 1: exactly the window. A 2 x 2 ellipse is the
// smallest rounding there is; we take it to remove the one outermost pixel
// at each corner, the same pixel the canvas's 2 x 2 rounded outlines leave
// out, so that the window's edge follows the rounded black frame of its
// artwork. What remains is the window less (0, 0), (w - 1, 0), (0, h - 1)
// and (w - 1, h - 1).
QRegion RoundedWindowRegion(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QRegion region(0, 0, width, height);
    const int right = width - 1;
    const int bottom = height - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        region -= QRegion(corner.x(), corner.y(), 1, 1);
    return region;
}

void ApplyWindowRegion(QWidget* window, int width, int height)
{
    window->setMask(RoundedWindowRegion(width, height));
}

void StartWindowMove(QWidget* widget)
{
    if (QWindow* handle = widget->window()->windowHandle())
        handle->startSystemMove();
}

void SetStayOnTop(QWidget* window, bool on)
{
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible)
        window->show();
}

} // namespace qnd
