/*
 * Builds the frameless window that dialogs with a painted background derive from, and runs it. The
 * constructor fixes size, colours and font; a derived class then calls makeSkin, which fills the
 * buffer that paintEvent draws from. Showing goes through setVisible, which has the dialog placed
 * before Qt makes it visible. The mouse handlers share one drag state: a press in the strip arms
 * it, motion may turn it into a window move, and a release clears it.
 */
#include <dialogs/skinned_dialog.h>

#include <look/dialog_layout.h>
#include <platform/canvas.h>
#include <platform/device_pointer.h>
#include <platform/speed_button.h>
#include <platform/ui_font.h>
#include <platform/window_shape.h>
#include <text/cp932.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace qnd {

namespace {

// The screen the program's windows are on: the main window's, when the
// dialog has one above it.
QScreen* OpeningScreen(const QWidget* dialog)
{
    // The parent may be a control inside a window, so window() climbs to the top-level one;
    // without a parent the dialog's own screen counts.
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    return anchor->screen();
}

} // namespace

QString DialogText(std::string_view sjis)
{
    QString text = QString::fromUtf8(ToUtf8(sjis));
    // "a\r\nb" becomes "a\nb"; a lone CR or LF stays as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

bool InDragStrip(int x, int y)
{
    return PointInRect(x, y, kDialogDragStrip);
}

void SetUpSkinnedDialog(QDialog* dialog, int width, int height, const QString& caption)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(width, height);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, ToQColor(kDialogBody));
    dialog->setPalette(palette);
    dialog->setFont(JapaneseUiFont(JapaneseUiFamily(), kDialogFontPixels));
}

QImage MakeDialogBuffer(const QString& resource, int width, int height, int ratio)
{
    QImage buffer = MakeBitmap(width, height, ratio);
    buffer.fill(ToQColor(kDialogBody));
    const QImage picture(resource);
    if (!picture.isNull()) {
        QPainter painter(&buffer);
        // Source mode overwrites the body colour instead of blending with it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0,
                          ScaledArtwork(picture.convertToFormat(QImage::Format_RGB32), ratio));
    }
    return buffer;
}

void OpeningPlace::BeforeShow(QWidget* dialog)
{
    if (placed_)
        return;
    // Set before the screen is looked up, so a showing that finds no screen also uses up the one
    // placement.
    placed_ = true;
    const QScreen* screen = OpeningScreen(dialog);
    if (!screen)
        return;
    // size() is already right before the first showing because SetUpSkinnedDialog fixed it.
    dialog->move(OpeningPosition(screen->availableGeometry(), dialog->size()));
}

SkinnedDialog::SkinnedDialog(QWidget* parent, int width, int height, const QString& caption)
    : QDialog(parent)
    , width_(width)
    , height_(height)
{
    SetUpSkinnedDialog(this, width, height, caption);
    PrepareSkinnedWindow(this);
    DevicePointer::Follow(this);
}

void SkinnedDialog::makeSkin(const QString& background)
{
    // Kept because paintEvent loads the picture again when the pixel ratio changes.
    background_ = background;
    dialogBuffer_ =
        MakeDialogBuffer(background, width_, height_, WholePixelRatio(devicePixelRatioF()));
    ApplyWindowRegion(this, width_, height_);
}

void SkinnedDialog::paintEvent(QPaintEvent* /*event*/)
{
    // A move to a screen of another ratio redraws the buffer for it.
    const int ratio = WholePixelRatio(devicePixelRatioF());
    if (PixelRatio(dialogBuffer_) != ratio)
        dialogBuffer_ = MakeDialogBuffer(background_, width_, height_, ratio);
    QPainter painter(this);
    painter.drawImage(0, 0, dialogBuffer_);
    CutCornersInDrawing(painter, width_, height_);
}

void SkinnedDialog::setVisible(bool visible)
{
    // Hiding must not count as the first showing, or the placement would be spent on it.
    if (visible)
        openingPlace_.BeforeShow(this);
    QDialog::setVisible(visible);
}

// Presses on the controls stay with them.
void SkinnedDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = ButtonPixel(this, *event);
    // Any new press drops the earlier one first, so a right click or a press outside the strip
    // leaves no drag armed.
    stripDrag_.released();
    if (event->button() == Qt::LeftButton && InDragStrip(at.x(), at.y()))
        stripDrag_.pressed(event->globalPosition());
}

// The press grab passes to the window system once a move starts.
void SkinnedDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (stripDrag_.moved(*event))
        startMove();
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent*)
{
    stripDrag_.released();
}

void SkinnedDialog::startMove()
{
    StartWindowMove(this);
}

} // namespace qnd
