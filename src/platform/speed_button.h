#pragma once
// A flat button that shows a face picture and never takes the keyboard focus.
//
// A face carries a margin of the transparent colour 0xFF00FF, one pixel at
// the top and left and three at the right and bottom, so a 220 x 13 button
// has a 224 x 17 face. The face is drawn one pixel up and left of the
// button, which puts its visible part exactly on the button; while the
// button is held down it is drawn one pixel lower and to the right.

#include <platform/control_place.h>

#include <QAbstractButton>
#include <QImage>

namespace qnd {

class SpeedButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // Takes a copy of the face with its 0xFF00FF pixels made transparent.
    void setFace(const QImage& face);
    const QImage& face() const { return face_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The button's area holds the logical pixel under the pointer, at any
    // device pixel ratio: Qt's own test rounds the position instead.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage face_;
    QImage shownFace_; // the face at the screen's device pixel ratio
};

// A speed button at its place with the face of an artwork resource.
SpeedButton* MakeSpeedButton(QWidget* parent, const ControlPlace& place, const QString& face);

} // namespace qnd
