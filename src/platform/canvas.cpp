#include <platform/canvas.h>

#include <platform/ui_font.h>

#include <text/cp932.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qnd {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultPoints = 8;
constexpr Color kPenColor = 0x000000;
constexpr Color kDefaultFontColor = 0x000000;
constexpr Color kBlankBitmapColor = 0xFFFFFF;

QString TextOf(std::string_view sjis)
{
    return QString::fromUtf8(ToUtf8(sjis));
}

// No character is narrower than a device pixel, and nothing the windows draw
// on is as wide as this many of them (the main window is 492 pixels, 1,968
// at a ratio of 4): the characters of a text past these lie beyond the right
// edge wherever it starts, and are neither measured nor drawn. A width
// measured this way is still wider than any box, so every "does it fit"
// stays the same, and a name of megabytes costs what one of a box's width
// does.
constexpr std::size_t kMostVisibleCharacters = 2048;

QString VisibleTextOf(std::string_view sjis)
{
    std::size_t end = 0;
    for (std::size_t n = 0; end < sjis.size() && n < kMostVisibleCharacters; ++n)
        end += CharLength(sjis, end);
    return TextOf(sjis.substr(0, end));
}

// Metrics as a painter on the image lays text out; an image without a size
// has no resolution to offer, and pixel-sized fonts do not depend on it.
QFontMetrics MetricsOn(const QFont& font, const QImage& image)
{
    return image.isNull() ? QFontMetrics(font) : QFontMetrics(font, &image);
}

// A QRect from our (left, top, right, bottom) form; a rectangle whose right
// or bottom edge does not lie past its left or top edge is empty.
QRect ToQRect(int left, int top, int right, int bottom)
{
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

// Every operation paints and ends at once, so no painter outlives a call and
// the image stays free to be resized or copied between calls.
class ImagePainter {
public:
    explicit ImagePainter(QImage& image, const QRect* clip = nullptr)
    {
        if (!image.isNull() && painter_.begin(&image)) {
            painter_.setRenderHint(QPainter::Antialiasing, false);
            if (clip)
                painter_.setClipRect(*clip);
        }
    }
    bool IsActive() const { return painter_.isActive(); }
    QPainter* operator->() { return &painter_; }
    void Fill(const QRect& rect, Color color)
    {
        if (!rect.isEmpty())
            painter_.fillRect(rect, ToQColor(color));
    }

private:
    QPainter painter_;
};

} // namespace

QColor ToQColor(Color color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

Color FromQColor(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return static_cast<Color>(qRed(rgb)) | static_cast<Color>(qGreen(rgb)) << 8 |
           static_cast<Color>(qBlue(rgb)) << 16;
}

int PointsToPixels(int points)
{
    // Point sizes are positive, so adding half the divisor rounds half up.
    return (points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch;
}

int WholePixelRatio(double devicePixelRatio)
{
    return std::max(1, static_cast<int>(std::lround(devicePixelRatio)));
}

int PixelRatio(const QImage& picture)
{
    return WholePixelRatio(picture.devicePixelRatio());
}

int LogicalWidth(const QImage& picture)
{
    return picture.width() / PixelRatio(picture);
}

int LogicalHeight(const QImage& picture)
{
    return picture.height() / PixelRatio(picture);
}

QImage MakeBitmap(int width, int height, int ratio)
{
    QImage image(width * ratio, height * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ToQColor(kBlankBitmapColor));
    return image;
}

QImage ScaledArtwork(const QImage& picture, int ratio)
{
    if (picture.isNull() || ratio <= 1)
        return picture;
    QImage scaled = picture.scaled(picture.width() * ratio, picture.height() * ratio,
                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

Canvas::Canvas(QImage& image, QString family) : image_(&image), family_(std::move(family))
{
    SetFont(kDefaultPoints, false, kDefaultFontColor);
}

void Canvas::SetFont(int points, bool bold, Color color)
{
    SetFontPixels(PointsToPixels(points), bold, color);
}

void Canvas::SetFontPixels(int pixels, bool bold, Color color)
{
    font_ = JapaneseUiFont(family_, pixels, bold);
    fontColor_ = color;
}

void Canvas::SetClip(const Rect& rect)
{
    clipped_ = true;
    clip_ = rect;
}

void Canvas::ClearClip()
{
    clipped_ = false;
}

const QRect* Canvas::Clip(QRect& storage) const
{
    if (!clipped_)
        return nullptr;
    storage = ToQRect(clip_.left, clip_.top, clip_.right, clip_.bottom);
    return &storage;
}

void Canvas::FillRect(const Rect& rect)
{
    QRect clip;
    ImagePainter painter(*image_, Clip(clip));
    painter.Fill(ToQRect(rect.left, rect.top, rect.right, rect.bottom), brush_);
}

void Canvas::RoundRect(const Rect& rect)
{
    QRect clip;
    ImagePainter painter(*image_, Clip(clip));
    if (!painter.IsActive())
        return;
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    if (r <= l || b <= t)
        return;
    // Inside first, then the four edges; each edge stops one pixel short of
    // the corners, which leaves the corner pixels as they were.
    painter.Fill(ToQRect(l + 1, t + 1, r - 1, b - 1), brush_);
    painter.Fill(ToQRect(l + 1, t, r - 1, t + 1), kPenColor);
    painter.Fill(ToQRect(l + 1, b - 1, r - 1, b), kPenColor);
    painter.Fill(ToQRect(l, t + 1, l + 1, b - 1), kPenColor);
    painter.Fill(ToQRect(r - 1, t + 1, r, b - 1), kPenColor);
}

void Canvas::TextOut(int x, int y, std::string_view sjis)
{
    QRect clip;
    ImagePainter painter(*image_, Clip(clip));
    if (!painter.IsActive())
        return;
    const QString text = VisibleTextOf(sjis);
    const QFontMetrics metrics = MetricsOn(font_, *image_);
    const int width = metrics.horizontalAdvance(text);
    painter.Fill(ToQRect(x, y, x + width, y + CellHeight()), brush_);
    painter->setFont(font_);
    painter->setPen(ToQColor(fontColor_));
    painter->drawText(QPoint(x, y + Baseline()), text);
}

// The face's em box is the same at every size: asked once per weight, and
// only for a text drawn, not for each size a text is measured at.
int Canvas::Baseline()
{
    double& emBoxAscent = emBoxAscent_[font_.bold() ? 1 : 0];
    if (emBoxAscent < 0)
        emBoxAscent = EmBoxAscent(font_);
    return CellBaseline(font_.pixelSize(), emBoxAscent);
}

int Canvas::TextWidth(std::string_view sjis) const
{
    return MetricsOn(font_, *image_).horizontalAdvance(VisibleTextOf(sjis));
}

// The character height the windows are laid out for: 16 pixels at 12
// points. Qt rounds ascent and descent up separately, which for IPA P Gothic
// makes ascent + descent one pixel taller and would paint a text's
// background over the outline below its box.
int Canvas::CellHeight() const
{
    return font_.pixelSize();
}

void Canvas::Draw(int x, int y, const QImage& picture)
{
    QRect clip;
    ImagePainter painter(*image_, Clip(clip));
    if (!painter.IsActive())
        return;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(x, y), picture);
}

} // namespace qnd
