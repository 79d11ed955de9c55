#pragma once
// The one typeface of Quendle's artwork: capitals and digits five pixels
// high, drawn from bit rows so that every picture is the same on every
// machine, whatever fonts it has. Each row holds `width` bits; the highest of
// them is the leftmost pixel.
//
// The widths are chosen so that the words of the main window fill their
// places exactly: ONLINE is 31 pixels wide and ONTOP 28 (O, N and T are five
// wide, E, L and P four, I three).

#include <array>
#include <cstdint>

namespace qnd::artgen {

inline constexpr int kGlyphRows = 5;

struct Glyph {
    char ch;
    int width;
    std::array<std::uint8_t, kGlyphRows> rows;
};

inline constexpr Glyph kPixelFont[] = {
    {'A', 4, {0b0110, 0b1001, 0b1111, 0b1001, 0b1001}},
    {'B', 4, {0b1110, 0b1001, 0b1110, 0b1001, 0b1110}},
    {'C', 4, {0b0111, 0b1000, 0b1000, 0b1000, 0b0111}},
    {'D', 4, {0b1110, 0b1001, 0b1001, 0b1001, 0b1110}},
    {'E', 4, {0b1111, 0b1000, 0b1110, 0b1000, 0b1111}},
    {'F', 4, {0b1111, 0b1000, 0b1110, 0b1000, 0b1000}},
    {'G', 5, {0b01111, 0b10000, 0b10011, 0b10001, 0b01110}},
    {'H', 4, {0b1001, 0b1001, 0b1111, 0b1001, 0b1001}},
    {'I', 3, {0b111, 0b010, 0b010, 0b010, 0b111}},
    {'J', 4, {0b0001, 0b0001, 0b0001, 0b1001, 0b0110}},
    {'K', 4, {0b1001, 0b1010, 0b1100, 0b1010, 0b1001}},
    {'L', 4, {0b1000, 0b1000, 0b1000, 0b1000, 0b1111}},
    {'M', 5, {0b10001, 0b11011, 0b10101, 0b10001, 0b10001}},
    {'N', 5, {0b10001, 0b11001, 0b10101, 0b10011, 0b10001}},
    {'O', 5, {0b01110, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', 4, {0b1110, 0b1001, 0b1110, 0b1000, 0b1000}},
    {'Q', 5, {0b01110, 0b10001, 0b10001, 0b10010, 0b01101}},
    {'R', 4, {0b1110, 0b1001, 0b1110, 0b1010, 0b1001}},
    {'S', 4, {0b0111, 0b1000, 0b0110, 0b0001, 0b1110}},
    {'T', 5, {0b11111, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', 5, {0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', 5, {0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', 5, {0b10001, 0b10001, 0b10101, 0b11011, 0b10001}},
    {'X', 5, {0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {'Y', 5, {0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {'Z', 4, {0b1111, 0b0001, 0b0110, 0b1000, 0b1111}},
    {'0', 4, {0b0110, 0b1011, 0b1101, 0b1001, 0b0110}},
    {'1', 3, {0b010, 0b110, 0b010, 0b010, 0b111}},
    {'2', 4, {0b1110, 0b0001, 0b0110, 0b1000, 0b1111}},
    {'3', 4, {0b1110, 0b0001, 0b0110, 0b0001, 0b1110}},
    {'4', 4, {0b1001, 0b1001, 0b1111, 0b0001, 0b0001}},
    {'5', 4, {0b1111, 0b1000, 0b1110, 0b0001, 0b1110}},
    {'6', 4, {0b0111, 0b1000, 0b1110, 0b1001, 0b0110}},
    {'7', 4, {0b1111, 0b0001, 0b0010, 0b0100, 0b0100}},
    {'8', 4, {0b0110, 0b1001, 0b0110, 0b1001, 0b0110}},
    {'9', 4, {0b0110, 0b1001, 0b0111, 0b0001, 0b1110}},
    {'.', 1, {0b0, 0b0, 0b0, 0b0, 0b1}},
    {'-', 3, {0b000, 0b000, 0b111, 0b000, 0b000}},
};

// Null for a character the font does not hold; a space is not a glyph but
// a gap (see TextStyle in pixel_text.h).
inline constexpr const Glyph* FindGlyph(char ch)
{
    for (const Glyph& glyph : kPixelFont) {
        if (glyph.ch == ch) {
            return &glyph;
        }
    }
    return nullptr;
}

inline constexpr bool GlyphBit(const Glyph& glyph, int row, int column)
{
    return ((glyph.rows[row] >> (glyph.width - 1 - column)) & 1) != 0;
}

} // namespace qnd::artgen
