// The application icon: a card under a magnifying glass, drawn on a grid of
// 16 x 16 cells in the windows' own colours and scaled by whole cells to
// each size a desktop menu asks for, so every size stays crisp and the same
// program always gives the same bytes.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdint>
#include <vector>

namespace qnd::artgen {

inline constexpr int kIconCells = 16;
// The sizes installed under the hicolor theme; each a whole multiple of the grid.
inline constexpr std::array kIconSizes = {48, 64, 128, 256};

// '.' is transparent; every other letter names a colour of kIconPalette.
// The card: title band with the colour bar, the dark name box, text lines;
// the lens, with its highlight, lies over the card's lower right corner.
inline constexpr std::array<const char*, kIconCells> kIconCellRows = {
    ".KKKKKKKKK......", "KDDDDDDDDDK.....", "KDRRRYYYYDK.....", "KDDDDDDDDDK.....",
    "KBBBBBBBBBK.....", "KBDDDDDDDBK.....", "KBBBBBBBBBK.....", "KBPPPPPPBKKK....",
    "KBBBBBBBKLLLK...", "KBPPPPPKLWLLLK..", "KBBBBBBKLLLLLK..", "KBPPPPPKLLLLLK..",
    "KBBBBBBBKLLLK...", "KBPPPPPPBKKK.KK.", "KBBBBBBBBBK..KKK", ".KKKKKKKKK....KK",
};

constexpr bool IconRowsAreSquare()
{
    for (const char* row : kIconCellRows) {
        int length = 0;
        while (row[length] != '\0') {
            ++length;
        }
        if (length != kIconCells) {
            return false;
        }
    }
    return true;
}
static_assert(IconRowsAreSquare(), "every icon row holds 16 cells");
static_assert(kIconSizes[0] % kIconCells == 0 && kIconSizes[1] % kIconCells == 0 &&
              kIconSizes[2] % kIconCells == 0 && kIconSizes[3] % kIconCells == 0);

struct IconColor {
    char cell;
    std::uint32_t rgb; // 0xRRGGBB
};
inline constexpr std::array kIconPalette = {
    IconColor{'K', 0x000000}, // outlines and the handle
    IconColor{'D', 0x7E7C74}, // the title strip's dark grey
    IconColor{'R', 0xEE6666}, // the card panel's red bar segment
    IconColor{'Y', 0xEEEE66}, // and its yellow one
    IconColor{'B', 0xE5E2D4}, // the window body
    IconColor{'P', 0xD6D4C4}, // the panels' fill, here lines of text
    IconColor{'L', 0x98AEF5}, // the lit lamp's blue
    IconColor{'W', 0xEAE8DD}, // the highlight on the lens
};

inline QColor IconCellColor(char cell)
{
    for (const IconColor& color : kIconPalette) {
        if (color.cell == cell) {
            return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | color.rgb));
        }
    }
    return Qt::transparent;
}

inline QImage DrawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(3780); // 96 pixels per inch, as the other pictures
    image.setDotsPerMeterY(3780);
    const int cell = size / kIconCells;
    QPainter painter(&image);
    for (int row = 0; row < kIconCells; ++row) {
        for (int column = 0; column < kIconCells; ++column) {
            const QColor color = IconCellColor(kIconCellRows[row][column]);
            if (color.alpha() != 0) {
                painter.fillRect(column * cell, row * cell, cell, cell, color);
            }
        }
    }
    return image;
}

} // namespace qnd::artgen
