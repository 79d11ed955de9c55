#pragma once
// A control's place on its window, in client pixels, as the layout tables
// of the windows give it, and the colour it fills its background with.
#include <look/layout_places.h> // ControlPlace
#include <platform/canvas.h>    // Color, ToQColor

#include <QPalette>
#include <QWidget>

namespace qnd {

inline void Place(QWidget* widget, const ControlPlace& place)
{
    widget->setGeometry(place.left, place.top, place.width, place.height);
}

// The background of the control: what an edit box or a view fills (Base)
// and what the control itself shows around it (Window).
inline void SetFillColor(QWidget* widget, Color color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
}

} // namespace qnd
