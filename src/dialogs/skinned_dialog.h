#pragma once
// What the two skinned dialogs, the message dialog and the settings dialog,
// are built from: a frameless window of a fixed size in the body colour with
// the 12-pixel Japanese face, a copy of its background picture to paint from
// (`dialogBuffer`), the title strip that moves it, and the place it opens at.

#include <look/palette.h> // Color
#include <platform/control_place.h>
#include <platform/window_shape.h> // StripDrag

#include <QDialog>
#include <QImage>
#include <QString>

#include <string_view>

class QMouseEvent;
class QPaintEvent;
class QWidget;

namespace qnd {

class SpeedButton;

inline constexpr Color kDialogBody = palette::kBody;
inline constexpr int kDialogFontPixels = 12;
// Both dialogs' OK and CANCEL buttons wear the same faces.
inline constexpr const char* kOkFace = ":/artwork/btn_ok.png";
inline constexpr const char* kCancelFace = ":/artwork/btn_cancel.png";
// ... and a reader calls them by the words on the faces.
inline constexpr const char* kOkCaption = "OK";
inline constexpr const char* kCancelCaption = "CANCEL";

// A Shift-JIS message as a label shows it: the label breaks lines at a line
// feed, our messages end their lines with CR LF.
QString DialogText(std::string_view sjis);

// A left press here moves the dialog, both bounds included: the title strip
// and the line under it. The right bound is the settings dialog's width, so
// in the narrower message dialog only the height limits.
bool InDragStrip(int x, int y);

// Frameless, fixed to the client size, in the body colour and the dialog
// face. The caption never shows; it names the window to the window system.
void SetUpSkinnedDialog(QDialog* dialog, int width, int height, const QString& caption);

// The picture of the resource drawn at (0, 0) into a bitmap of the client
// size at a whole device pixel ratio; a missing picture leaves the bitmap in
// the body colour.
QImage MakeDialogBuffer(const QString& resource, int width, int height, int ratio = 1);

// Qt opens a dialog centred over its parent each time it is shown, unless it
// has been placed explicitly. Both dialogs open centred on the screen the
// first time and where they were left afterwards: placing the dialog once,
// before its first showing, does both, since a window the user has dragged
// keeps the place the window system gave it.
//
// The place is set before the dialog's native window exists, so that it is
// made there. A window made at (0, 0) and moved while it was being mapped
// could be left, under a reparenting X window manager, with Qt's idea of its
// place still at (0, 0); the first drag then started the system move from a
// pointer position off by the dialog's own place, and the dialog jumped by
// that much (about 1 in 10 fresh starts under openbox).
class OpeningPlace {
public:
    // Called as the dialog is about to show.
    void BeforeShow(QWidget* dialog);

private:
    bool placed_ = false;
};

// The form both dialogs are: it paints its `dialogBuffer`, opens where
// OpeningPlace says, and moves by its title strip.
class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    const QImage& dialogBuffer() const { return dialogBuffer_; }
    // Places the dialog before its native window is made at the first
    // showing (see OpeningPlace).
    void setVisible(bool visible) override;

protected:
    SkinnedDialog(QWidget* parent, int width, int height, const QString& caption);

    // The part of setUp both dialogs share: `dialogBuffer` from the
    // background picture, and the region, set once since nothing recreates
    // a dialog's window later.
    void makeSkin(const QString& background);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Hands the dialog to the window system to move with the pointer, at
    // the first motion of a drag from the strip; tests that cannot move a
    // window see the call here.
    virtual void startMove();

private:
    int width_;
    int height_;
    QString background_;
    QImage dialogBuffer_;
    OpeningPlace openingPlace_;
    StripDrag stripDrag_;
};

} // namespace qnd
