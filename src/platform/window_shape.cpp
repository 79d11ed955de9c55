#include <platform/window_shape.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <array>

namespace qnd {

namespace {

struct PlatformTraits {
    const char* namePrefix; // wayland, wayland-egl, ...
    WindowSystemTraits traits;
};

constexpr std::array<PlatformTraits, 1> kPlatformTraits{{
    {"wayland", {.cornersCutByDrawing = true, .keepsAbove = false, .minimiseNeedsFrame = false}},
}};

QRegion CornerPixels(int width, int height)
{
    return QRegion(0, 0, width, height) - RoundedWindowRegion(width, height);
}

} // namespace

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

// The window's edge follows the rounded black frame of its artwork, whose
// corner pixels the 2 x 2 rounded outlines leave out: the shape is the whole
// window less its four corner pixels, (0, 0), (w - 1, 0), (0, h - 1) and
// (w - 1, h - 1). The region is in logical pixels and the window system gets
// it scaled by the window's whole device pixel ratio s, so each corner cut
// is s x s device pixels.
QRegion RoundedWindowRegion(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QRegion region(0, 0, width, height);
    const int right = width - 1;
    const int bottom = height - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        region -= QRegion(corner.x(), corner.y(), 1, 1);
    return region;
}

void ApplyWindowRegion(QWidget* window, int width, int height)
{
    window->setMask(RoundedWindowRegion(width, height));
}

WindowSystemTraits TraitsOfPlatform(const QString& platformName)
{
    for (const PlatformTraits& entry : kPlatformTraits) {
        if (platformName.startsWith(QLatin1String(entry.namePrefix)))
            return entry.traits;
    }
    return {};
}

WindowSystemTraits CurrentWindowSystem()
{
    return TraitsOfPlatform(QGuiApplication::platformName());
}

void PrepareSkinnedWindow(QWidget* window)
{
    if (CurrentWindowSystem().cornersCutByDrawing)
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void CutCornersInDrawing(QPainter& painter, int width, int height)
{
    if (!CurrentWindowSystem().cornersCutByDrawing)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& corner : CornerPixels(width, height))
        painter.fillRect(corner, Qt::transparent);
    painter.restore();
}

void StartWindowMove(QWidget* widget)
{
    if (QWindow* handle = widget->window()->windowHandle())
        handle->startSystemMove();
}

bool StripDrag::moved(const QMouseEvent& event)
{
    if (!from_ || !(event.buttons() & Qt::LeftButton) || event.globalPosition() == *from_)
        return false;
    from_.reset();
    return true;
}

void SetStayOnTop(QWidget* window, bool on)
{
    if (!CurrentWindowSystem().keepsAbove)
        return;
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible)
        window->show();
}

QPoint OpeningPosition(const QRect& available, const QSize& window)
{
    auto start = [](int areaStart, int areaLength, int length) {
        return length <= areaLength ? areaStart + (areaLength - length) / 2 : areaStart;
    };
    return {start(available.x(), available.width(), window.width()),
            start(available.y(), available.height(), window.height())};
}

} // namespace qnd
