#pragma once
// The logical pixel a pointer event falls on. At a device pixel ratio above
// 1 an event's position has a fraction; the pixel holding it is the floor of
// each coordinate, where rounding would give the next pixel to the right or
// below from the middle of a pixel on.

#include <QPoint>
#include <QPointF>

#include <cmath>

namespace qnd {

inline QPoint PointerPixel(const QPointF& position)
{
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

} // namespace qnd
