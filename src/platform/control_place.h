#pragma once
// A control's place on its window, in client pixels, as the layout tables
// of the windows give it.
#include <QWidget>

namespace qnd {

struct ControlPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline void Place(QWidget* widget, const ControlPlace& place)
{
    widget->setGeometry(place.left, place.top, place.width, place.height);
}

} // namespace qnd
