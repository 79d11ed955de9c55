/*
 * Gives frameless dialogs a fixed size, body colour and Japanese font, and builds a background
 * image from an artwork resource. A separate hit test covers the strip along the top edge.
 * Centring happens once per OpeningPlace object, so later shows keep the dialog's position.
 */
#include <qnd_dlg/dialog_skin.h>

#include <platform/canvas.h>
#include <platform/speed_button.h>
#include <platform/ui_font.h>
#include <platform/window_shape.h>

#include <QDialog>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace qnd {

namespace {

// Bounds are inclusive, as PointInRect takes them: x = 460 and y = 20 still hit.
struct DragStrip {
    int left = 0;
    int top = 0;
    int right = 460;
    int bottom = 20;
};
constexpr DragStrip kDragStrip{};

// The screen the program's windows are on: the main window's, when the
// dialog has one above it.
QScreen* OpeningScreen(const QWidget* dialog)
{
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    return anchor->screen();
}

} // namespace

bool InDragStrip(int x, int y)
{
    return PointInRect(x, y, kDragStrip.left, kDragStrip.top, kDragStrip.right, kDragStrip.bottom);
}

void SetUpSkinnedDialog(QDialog* dialog, int width, int height, const QString& caption)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(width, height);
    QPalette palette = dialog->palette();
    // Child widgets inherit this colour, so a label filling its own background matches the body.
    palette.setColor(QPalette::Window, ToQColor(kDialogBody));
    dialog->setPalette(palette);
    dialog->setFont(JapaneseUiFont(JapaneseUiFamily(), kDialogFontPixels));
}

QImage MakeDialogBuffer(const QString& resource, int width, int height)
{
    QImage buffer = MakeBitmap(width, height);
    buffer.fill(ToQColor(kDialogBody));
    const QImage picture(resource);
    // A picture that fails to load leaves the plain body colour.
    if (!picture.isNull()) {
        QPainter painter(&buffer);
        painter.drawImage(0, 0, picture);
    }
    return buffer;
}

void OpeningPlace::BeforeShow(QWidget* dialog)
{
    if (placed_)
        return;
    // Set before the screen lookup, so a failed lookup is not retried either.
    placed_ = true;
    const QScreen* screen = OpeningScreen(dialog);
    if (!screen)
        return;
    // The full screen, not just its free area; a 330-wide dialog on a 1920-wide screen starting at
    // x = 1920 lands at 1920 + 795 = 2715.
    const QRect area = screen->geometry();
    dialog->move(area.x() + (area.width() - dialog->width()) / 2,
                 area.y() + (area.height() - dialog->height()) / 2);
}

} // namespace qnd
