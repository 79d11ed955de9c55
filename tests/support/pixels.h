#pragma once
// Reading pictures in the program's colour form, for the pixel tests.

#include <platform/canvas.h>

#include <QImage>

namespace qnd::test {

inline Color PixelAt(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

} // namespace qnd::test
