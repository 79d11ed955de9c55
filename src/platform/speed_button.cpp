#include <platform/speed_button.h>

#include <look/palette.h>
#include <platform/canvas.h>
#include <platform/device_pointer.h>

#include <QMouseEvent>
#include <QPainter>

namespace qnd {

namespace {

// The key reads the same as 0xRRGGBB and as 0xBBGGRR.
constexpr QRgb kTransparentKey = palette::kTransparentKey;
constexpr int kMarginLeft = kFaceMargins.left;
constexpr int kMarginTop = kFaceMargins.top;
constexpr int kMarginRight = kFaceMargins.right;
constexpr int kMarginBottom = kFaceMargins.bottom;
// How far a held-down face moves, to the right and down.
constexpr QPoint kPressedShift(1, 1);

// Done once when the face is set, so that painting is a plain blend.
QImage WithKeyTransparent(const QImage& face)
{
    QImage argb = face.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((line[x] & RGB_MASK) == kTransparentKey)
                line[x] = 0;
        }
    }
    return argb;
}

// The event with its position moved to the top-left corner of the logical
// pixel under the pointer, so that the base class's rounding keeps that
// pixel.
QMouseEvent OnPixel(const QWidget* button, const QMouseEvent& event)
{
    return QMouseEvent(event.type(), QPointF(ButtonPixel(button, event)), event.scenePosition(),
                       event.globalPosition(), event.button(), event.buttons(), event.modifiers(),
                       event.pointingDevice());
}

} // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::setFace(const QImage& face)
{
    face_ = WithKeyTransparent(face);
    shownFace_ = QImage();
    updateGeometry();
    update();
}

QSize SpeedButton::sizeHint() const
{
    if (face_.isNull())
        return {};
    return {face_.width() - kMarginLeft - kMarginRight,
            face_.height() - kMarginTop - kMarginBottom};
}

void SpeedButton::paintEvent(QPaintEvent* /*event*/)
{
    if (face_.isNull())
        return;
    const int ratio = WholePixelRatio(devicePixelRatioF());
    if (PixelRatio(shownFace_) != ratio || shownFace_.isNull())
        shownFace_ = ScaledArtwork(face_, ratio);
    QPainter painter(this);
    const QPoint origin(-kMarginLeft, -kMarginTop);
    painter.drawImage(isDown() ? origin + kPressedShift : origin, shownFace_);
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    QMouseEvent onPixel = OnPixel(this, *event);
    QAbstractButton::mousePressEvent(&onPixel);
    event->setAccepted(onPixel.isAccepted());
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent onPixel = OnPixel(this, *event);
    QAbstractButton::mouseMoveEvent(&onPixel);
    event->setAccepted(onPixel.isAccepted());
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent onPixel = OnPixel(this, *event);
    QAbstractButton::mouseReleaseEvent(&onPixel);
    event->setAccepted(onPixel.isAccepted());
}

SpeedButton* MakeSpeedButton(QWidget* parent, const ControlPlace& place, const QString& face)
{
    auto* button = new SpeedButton(parent);
    button->setFace(QImage(face));
    Place(button, place);
    return button;
}

} // namespace qnd
