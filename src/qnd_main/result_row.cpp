#include "qnd_main/result_row.h"

#include <carddata/cardrecord.h>

#include <string>

namespace qnd {

namespace {

constexpr std::string_view kNumberPrefix = "No.";
constexpr std::string_view kNoNumber = "0";
constexpr std::string_view kNoNumberShown = "---";
constexpr std::size_t kNumberWidth = 3;

void DrawText(Canvas& canvas, const PixelPos& at, std::string_view text)
{
    canvas.TextOut(at.x, at.y, text);
}

// The four texts, in an order that lets the name paint over the lower edge
// of the first line where the two overlap.
void DrawRowTexts(Canvas& canvas, const CardRecord& card)
{
    const ResultRowLayout& layout = kResultRowLayout;
    std::string_view no = card.No() == kNoNumber ? kNoNumberShown : card.No();
    canvas.SetFont(layout.smallFontPoints, false, layout.text);
    DrawText(canvas, layout.numberAt, std::string(kNumberPrefix) + PadZeros(no, kNumberWidth));
    canvas.SetFont(layout.smallFontPoints, false, RarityColor(card.Rarity()));
    DrawText(canvas, layout.rarityAt, RarityLabel(card.Rarity(), card.Grade()));
    canvas.SetFont(layout.smallFontPoints, false, layout.text);
    DrawText(canvas, layout.categoryAt, CategoryCode(card.Category()));
    canvas.SetFont(layout.nameFontPoints, true, layout.text);
    DrawText(canvas, layout.nameAt, card.Name());
}

} // namespace

void DrawResultRow(QImage& work, const QString& family, std::string_view line, bool selected, int width)
{
    const ResultRowLayout& layout = kResultRowLayout;
    // The grid paints a row per visible cell: a picture of the right size
    // is reused, and its bottom row, never painted, stays as it was made.
    if (work.width() != width || work.height() != layout.height)
        work = MakeBitmap(width, layout.height);
    Canvas canvas(work, family);
    bool noResults = line == kNoResultsRow;
    canvas.SetBrush(selected && !noResults ? layout.selectedFill : layout.fill);
    canvas.FillRect({0, 0, width, layout.height - 1});
    if (noResults)
        return;
    DrawRowTexts(canvas, CardRecord::FromLine(line));
}

} // namespace qnd
