#include <main_window/result_row.h>

#include <carddata/cardrecord.h>
#include <carddata/fieldcodes.h>
#include <main_window/card_number.h>

#include <algorithm>
#include <string>

namespace qnd {

namespace {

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
    const std::string number =
        std::string(kNumberPrefix) + PadZeros(ShownNumber(card.No()), kNumberWidth);
    canvas.SetFont(layout.smallFontPoints, false, layout.text);
    DrawText(canvas, layout.numberAt, number);
    // A number too long for its place pushes the label and the code along,
    // so that it is never painted over.
    const int numberEnd = layout.numberAt.x + canvas.TextWidth(number);
    const int shift = std::max(0, numberEnd + layout.numberGap - layout.rarityAt.x);
    canvas.SetFont(layout.smallFontPoints, false, RarityColor(card.Rarity()));
    DrawText(canvas, {layout.rarityAt.x + shift, layout.rarityAt.y},
             RarityLabel(card.Rarity(), card.Grade()));
    canvas.SetFont(layout.smallFontPoints, false, layout.text);
    DrawText(canvas, {layout.categoryAt.x + shift, layout.categoryAt.y},
             CategoryCode(card.Category()));
    canvas.SetFont(layout.nameFontPoints, true, layout.text);
    DrawText(canvas, layout.nameAt, card.Name());
}

} // namespace

void DrawResultRow(QImage& work, const QString& family, std::string_view line, bool selected,
                   int width, int ratio)
{
    const ResultRowLayout& layout = kResultRowLayout;
    // The grid paints a row per visible cell: a picture of the right size
    // is reused, and its bottom row, never painted, stays as it was made.
    if (work.width() != width * ratio || work.height() != layout.height * ratio ||
        PixelRatio(work) != ratio)
        work = MakeBitmap(width, layout.height, ratio);
    Canvas canvas(work, family);
    bool noResults = line == kNoResultsRow;
    canvas.SetBrush(selected && !noResults ? layout.selectedFill : layout.fill);
    canvas.FillRect({0, 0, width, layout.height - 1});
    if (noResults)
        return;
    // The texts keep off the unpainted bottom row, which parts the rows,
    // whatever the face's descenders.
    canvas.SetClip({0, 0, width, layout.height - 1});
    DrawRowTexts(canvas, CardRecord::FromLine(line));
}

} // namespace qnd
