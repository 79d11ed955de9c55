/*
 * Converts 0xBBGGRR colours to Qt's and back, and paints boxes through a QPainter. Outlines and
 * frames all go through Fill, which keeps the colour conversion and the included right and bottom
 * edges in one place. The painter works on the caller's image, which must outlive the Artist.
 */
#include "picture.h"

namespace qnd::artgen {

QColor ToQColor(Color color)
{
    // Red is the low byte: 0x91A3D4 gives red 0xD4, green 0xA3, blue 0x91.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

Color PixelColor(const QImage& image, int x, int y)
{
    // Alpha is dropped, so the result compares directly with the palette.
    const QRgb rgb = image.pixel(x, y);
    return static_cast<Color>(qRed(rgb)) | static_cast<Color>(qGreen(rgb)) << 8 |
           static_cast<Color>(qBlue(rgb)) << 16;
}

QImage NewPicture(int width, int height, Color color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ToQColor(color));
    image.setDotsPerMeterX(3780); // 96 pixels per inch
    image.setDotsPerMeterY(3780);
    return image;
}

Artist::Artist(QImage& image) : painter_(&image)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(Qt::NoPen);
}

void Artist::Fill(const Box& box, Color color)
{
    painter_.fillRect(box.left, box.top, box.Width(), box.Height(), ToQColor(color));
}

void Artist::Outline(const Box& box, Color color)
{
    Fill({box.left, box.top, box.right, box.top}, color);
    Fill({box.left, box.bottom, box.right, box.bottom}, color);
    Fill({box.left, box.top, box.left, box.bottom}, color);
    Fill({box.right, box.top, box.right, box.bottom}, color);
}

void Artist::RoundOutline(const Box& box, Color color)
{
    // Each side stops one pixel short at both ends; the corners keep what was there.
    Fill({box.left + 1, box.top, box.right - 1, box.top}, color);
    Fill({box.left + 1, box.bottom, box.right - 1, box.bottom}, color);
    Fill({box.left, box.top + 1, box.left, box.bottom - 1}, color);
    Fill({box.right, box.top + 1, box.right, box.bottom - 1}, color);
}

void Artist::Framed(const Box& box, Color inside)
{
    Outline(box, kBlack);
    Fill(Inside(box), inside);
}

void Artist::Copy(int x, int y, const QImage& picture)
{
    // The transparent key colour is copied like any other, so DrawTitleStrip crops the faces'
    // margins first.
    painter_.drawImage(x, y, picture);
}

} // namespace qnd::artgen
