#pragma once
// Words in the pixel font (pixel_font.h), in the styles the pictures use.

#include "picture.h"
#include "pixel_font.h"

#include <array>
#include <string>
#include <string_view>

namespace qnd::artgen {

// How the five glyph rows become pixels: each column is scaleX pixels wide,
// row r is rowHeights[r] pixels high (0 drops it: the four-pixel variant
// leaves out the fourth row, which keeps E, F, A, R and P readable).
struct TextStyle {
    int scaleX;
    std::array<int, kGlyphRows> rowHeights;
    int letterGap;  // pixels between two glyphs
    int spaceWidth; // pixels a space adds between two words' gaps
};

inline constexpr TextStyle kSmallText = {1, {1, 1, 1, 1, 1}, 1, 3};
inline constexpr TextStyle kFooterText = {1, {1, 1, 1, 0, 1}, 1, 3};
inline constexpr TextStyle kLabelText = {2, {2, 2, 2, 2, 2}, 2, 6};
// Nine rows for the title strip: every row doubled but the middle one, so
// that the letters fill the nine rows and E's middle bar stays thin.
inline constexpr TextStyle kTitleText = {2, {2, 2, 1, 2, 2}, 4, 8};
// The message dialog's title: the small letters with one pixel between them,
// which the outline fills, and a word gap wide enough to read as one.
inline constexpr TextStyle kOutlinedTitleText = {1, {1, 1, 1, 1, 1}, 1, 7};
// The settings dialog's title: eleven rows (the bars stay two and one
// pixels thick), and one pixel between letters so that CONFIG fits its place.
inline constexpr TextStyle kSettingsTitleText = {2, {2, 3, 1, 3, 2}, 1, 8};

int TextHeight(const TextStyle& style);
int TextWidth(std::string_view text, const TextStyle& style);

// Draws text with its first pixel column at x and its first row at y and
// returns the box the text takes; its ink lies within.
Box DrawText(Artist& artist, int x, int y, std::string_view text, const TextStyle& style,
             Color color);

// Text at (x, y) whose letters carry a one-pixel outline; returns the box of
// letters and outline together, one pixel larger all round than the letters.
Box DrawOutlinedText(Artist& artist, int x, int y, std::string_view text, const TextStyle& style,
                     Color color, Color edge);

// Where a word was put and the place it must stay within, for the check
// that every word fits.
struct TextPlace {
    std::string what;
    Box ink;
    Box allowed;
};

} // namespace qnd::artgen
