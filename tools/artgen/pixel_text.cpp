/*
 * Turns strings into filled rectangles, with a cursor moving right through the text and the style
 * setting the size of each glyph cell. The outlined form reuses plain drawing on a mask.
 */
#include "pixel_text.h"

namespace qnd::artgen {
namespace {

void DrawGlyph(Artist& artist, int x, int y, const Glyph& glyph, const TextStyle& style,
               Color color)
{
    int rowTop = y;
    for (int row = 0; row < kGlyphRows; ++row) {
        const int rowHeight = style.rowHeights[row];
        // A row of height 0 paints nothing and leaves rowTop unchanged, so the next row closes up:
        // kFooterText loses its fourth row and stands 4 pixels high.
        for (int column = 0; column < glyph.width && rowHeight > 0; ++column) {
            if (GlyphBit(glyph, row, column)) {
                const int left = x + column * style.scaleX;
                // Box edges are inclusive, hence the - 1: with scaleX 2, column 1 of a glyph at x
                // = 10 covers pixels 12 and 13.
                artist.Fill({left, rowTop, left + style.scaleX - 1, rowTop + rowHeight - 1}, color);
            }
        }
        rowTop += rowHeight;
    }
}

} // namespace

int TextHeight(const TextStyle& style)
{
    int height = 0;
    for (int rowHeight : style.rowHeights) {
        height += rowHeight;
    }
    return height;
}

// Must follow the same rules as the loop in DrawText, which builds its box from this width. The
// letter gap precedes every glyph but the first, even after a space: "A B" in kSmallText is 4 + 3
// + 1 + 4 = 12. Characters without a glyph, lowercase letters included, add nothing.
int TextWidth(std::string_view text, const TextStyle& style)
{
    int width = 0;
    bool first = true;
    for (char ch : text) {
        if (ch == ' ') {
            width += style.spaceWidth;
            continue;
        }
        const Glyph* glyph = FindGlyph(ch);
        if (glyph == nullptr) {
            continue;
        }
        width += (first ? 0 : style.letterGap) + glyph->width * style.scaleX;
        first = false;
    }
    return width;
}

Box DrawText(Artist& artist, int x, int y, std::string_view text, const TextStyle& style,
             Color color)
{
    const Box ink = {x, y, x + TextWidth(text, style) - 1, y + TextHeight(style) - 1};
    int cursor = x;
    bool first = true;
    for (char ch : text) {
        if (ch == ' ') {
            cursor += style.spaceWidth;
            continue;
        }
        const Glyph* glyph = FindGlyph(ch);
        if (glyph == nullptr) {
            continue;
        }
        cursor += first ? 0 : style.letterGap;
        first = false;
        DrawGlyph(artist, cursor, y, *glyph, style, color);
        cursor += glyph->width * style.scaleX;
    }
    return ink;
}

// The letters are drawn alone into a mask first; the outline is every pixel
// that touches them.
Box DrawOutlinedText(Artist& artist, int x, int y, std::string_view text, const TextStyle& style,
                     Color color, Color edge)
{
    const Box letters = {x, y, x + TextWidth(text, style) - 1, y + TextHeight(style) - 1};
    const QImage mask =
        Paint(NewPicture(letters.Width(), letters.Height(), kTransparent),
              [&](Artist& maskArtist) { DrawText(maskArtist, 0, 0, text, style, color); });
    // The box test comes first because the outlined area reaches one pixel beyond the mask. The
    // mask starts at 0, 0, so picture coordinates are shifted back by x and y.
    const auto inLetters = [&](int px, int py) {
        return letters.Contains({px, py, px, py}) && PixelColor(mask, px - x, py - y) == color;
    };
    const Box withEdge = {x - 1, y - 1, letters.right + 1, letters.bottom + 1};
    DrawOutlinedShape(artist, withEdge, inLetters, color, edge);
    return withEdge;
}

} // namespace qnd::artgen
