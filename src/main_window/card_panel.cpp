#include <main_window/card_panel.h>

#include <carddata/fieldcodes.h>
#include <main_window/card_number.h>
#include <text/cp932.h>
#include <text/keyword_match.h>
#include <text/sjis_literal.h>
#include <text/whole_numbers.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qnd {

namespace {

struct BarColor {
    char letter;
    Color color;
};

constexpr std::array<BarColor, 6> kBarColors{{
    {'g', 0x66EE66}, // green
    {'o', 0x5577CC}, // orange
    {'p', 0xDD66BB}, // purple
    {'r', 0x6666EE}, // red
    {'s', 0xEECC66}, // sky blue
    {'y', 0x66EEEE}, // yellow
}};
constexpr Color kUnknownBarColor = 0x888888;

// Range codes name cells like a numeric keypad in the lower block and by
// letters in the upper block; the lower block's centre has no key.
struct RangeKey {
    char key;
    int column;
    int row;
};

constexpr std::array<RangeKey, 17> kRangeKeys{{
    {'g', 0, 0},
    {'h', 1, 0},
    {'i', 2, 0},
    {'d', 0, 1},
    {'e', 1, 1},
    {'f', 2, 1},
    {'a', 0, 2},
    {'b', 1, 2},
    {'c', 2, 2},
    {'7', 0, 3},
    {'8', 1, 3},
    {'9', 2, 3},
    {'4', 0, 4},
    {'6', 2, 4},
    {'1', 0, 5},
    {'2', 1, 5},
    {'3', 2, 5},
}};
constexpr std::string_view kRangeWholeLowerBlock = "a";
constexpr std::string_view kRangeAroundCentre = "5";
constexpr std::string_view kRangeAroundCentreCells = "12346789";

constexpr std::string_view kMultiCategory = SjisText<"複">;

const RangeKey* FindRangeKey(char key)
{
    auto found = std::find_if(kRangeKeys.begin(), kRangeKeys.end(),
                              [key](const RangeKey& k) { return k.key == key; });
    return found == kRangeKeys.end() ? nullptr : &*found;
}

// Longer codes than the segment tables cover show their first letters only,
// so the drawing never leaves the bar.
std::string_view BarLetters(std::string_view letters)
{
    return letters.substr(0, std::min<std::size_t>(letters.size(), PanelLayout::kMaxBarLetters));
}

// Segment k of a bar as (start, end) along the bar, end excluded.
struct Span {
    int start;
    int end;
};

Span SegmentSpan(const BarSegment& segment, std::size_t k)
{
    int start = static_cast<int>(k) * (segment.length + segment.gap);
    return {start, start + segment.length};
}

// Draws the segments of a bar whose length runs along x (horizontal) or y.
void DrawBar(QImage& work, std::string_view letters, bool vertical, int ratio)
{
    const PanelLayout& layout = kPanelLayout;
    int length = vertical ? layout.sideBarLength : layout.topBarLength;
    int thickness = vertical ? layout.sideBarWidth : layout.topBarHeight;
    work = vertical ? MakeBitmap(thickness, length, ratio) : MakeBitmap(length, thickness, ratio);

    Canvas canvas(work, QString());
    canvas.SetBrush(kPanelColors.barBackground);
    canvas.FillRect({0, 0, LogicalWidth(work), LogicalHeight(work)});

    std::string_view shown = BarLetters(letters);
    if (shown.empty())
        return;
    const auto& table = vertical ? layout.sideBarSegments : layout.topBarSegments;
    const BarSegment& segment = table[shown.size() - 1];
    for (std::size_t k = 0; k < shown.size(); ++k) {
        Span span = SegmentSpan(segment, k);
        canvas.SetBrush(BarLetterColor(shown[k]));
        canvas.RoundRect(vertical ? Rect{0, span.start, thickness, span.end}
                                  : Rect{span.start, 0, span.end, thickness});
    }
}

void DrawLitBoxes(Canvas& canvas, std::string_view pips)
{
    const PanelLayout& layout = kPanelLayout;
    canvas.SetBrush(kPanelColors.litBox);
    for (int i = PanelLayout::kPipBoxes - LitBoxCount(pips); i < PanelLayout::kPipBoxes; ++i) {
        int left = layout.pipFirstLeft + layout.pipPitch * i;
        canvas.FillRect(
            {left, layout.pipTop, left + layout.pipSize, layout.pipTop + layout.pipSize});
    }
}

void DrawBoxTexts(Canvas& canvas, const CardRecord& card)
{
    const PanelLayout& layout = kPanelLayout;
    const Color color = kPanelColors.boxText;
    canvas.SetBrush(kPanelColors.boxFill);
    DrawCentred(canvas, layout.name, layout.nameFontPoints, true, color, card.Name());
    DrawCentred(canvas, layout.hp, layout.numberFontPoints, true, color, card.HP());
    DrawCentred(canvas, layout.ap, layout.numberFontPoints, true, color, card.AP());
    DrawCentred(canvas, layout.tp, layout.numberFontPoints, true, color, card.TP());
    DrawCentred(canvas, layout.mv, layout.numberFontPoints, true, color, card.MV());
}

// The number line's two texts at one pixel size, and where each may paint.
struct NumberLineFit {
    int pixels = 0;
    int numberWidth = 0;
    int labelWidth = 0;
    int labelPart = 0; // the strip's right part the label keeps
};

// The number and the label side by side in the strip, at the standard size
// when they fit. Otherwise both take the largest smaller pixel size at which
// they fit, down to the smallest, as a name too wide for its box does; when
// even that is too wide, the label keeps what the number leaves, at least
// half the strip (or its own width when less), and each is clipped to its
// part.
NumberLineFit FitNumberLine(Canvas& canvas, std::string_view number, std::string_view label)
{
    const PanelLayout& layout = kPanelLayout;
    const int width = layout.rarityRight - layout.numberLineAt.x;
    NumberLineFit fit{PointsToPixels(layout.numberLineFontPoints), canvas.TextWidth(number),
                      canvas.TextWidth(label), 0};
    while (fit.numberWidth + fit.labelWidth > width && fit.pixels > layout.smallestFittedPixels) {
        canvas.SetFontPixels(--fit.pixels, false, kPanelColors.numberLineText);
        fit.numberWidth = canvas.TextWidth(number);
        fit.labelWidth = canvas.TextWidth(label);
    }
    fit.labelPart = std::min(fit.labelWidth, std::max(width - fit.numberWidth, width / 2));
    return fit;
}

// The card number (unpadded, full width) from the left of the strip and the
// rarity label ending at the box row's right edge; neither leaves the strip.
void DrawNumberLine(Canvas& canvas, const CardRecord& card)
{
    const PanelLayout& layout = kPanelLayout;
    const std::string number = std::string(kNumberPrefix) + ToFullWidth(ShownNumber(card.No()));
    const std::string label = RarityLabel(card.Rarity(), card.Grade());
    const Color labelColor = RarityColor(card.Rarity());
    const int left = layout.numberLineAt.x;
    const int right = layout.rarityRight;
    const int y = layout.numberLineAt.y;
    const int standard = PointsToPixels(layout.numberLineFontPoints);

    canvas.SetBrush(kPanelColors.panelFill);
    canvas.SetFont(layout.numberLineFontPoints, false, kPanelColors.numberLineText);
    const NumberLineFit fit = FitNumberLine(canvas, number, label);
    const Rect& strip = layout.numberLineRoom;
    if (fit.pixels == standard) {
        canvas.SetClip(strip);
        canvas.TextOut(left, y, number);
        canvas.SetFont(layout.numberLineFontPoints, false, labelColor);
        canvas.TextOut(right - fit.labelWidth, y, label);
        canvas.ClearClip();
        return;
    }
    // Centred on the standard text's rows; a label wider than its part
    // shows its beginning, as a clipped name does.
    const int textY = y + (standard - fit.pixels) / 2;
    const int labelLeft = right - fit.labelPart;
    canvas.SetClip({left, y, labelLeft, y + standard});
    canvas.TextOut(left, textY, number);
    canvas.SetFontPixels(fit.pixels, false, labelColor);
    canvas.SetClip({labelLeft, y, right, y + standard});
    canvas.TextOut(labelLeft, textY, label);
    canvas.ClearClip();
}

} // namespace

int LitBoxCount(std::string_view pips)
{
    std::optional<std::int64_t> value = ParseDecimal(pips);
    if (!value)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(*value, 0, PanelLayout::kPipBoxes));
}

void DrawCentred(Canvas& canvas, const CentredBox& box, int points, bool bold, Color color,
                 std::string_view text)
{
    if (text.empty())
        return;
    const int standard = PointsToPixels(points);
    // The box's part inside its frame; a text fits when its centred cells
    // lie within it.
    const Rect room{std::max(box.x, box.room.left), box.room.top,
                    std::min(box.x + box.width, box.room.right), box.room.bottom};
    const auto fits = [&](int width) {
        const int left = box.x + CenterOffset(width, box.width);
        return left >= room.left && left + width <= room.right;
    };
    canvas.SetFont(points, bold, color);
    int width = canvas.TextWidth(text);
    canvas.SetClip(box.room);
    if (fits(width)) {
        canvas.TextOut(box.x + CenterOffset(width, box.width), box.y, text);
        canvas.ClearClip();
        return;
    }
    int pixels = standard;
    while (!fits(width) && pixels > kPanelLayout.smallestFittedPixels) {
        canvas.SetFontPixels(--pixels, bold, color);
        width = canvas.TextWidth(text);
    }
    const int x = fits(width) ? box.x + CenterOffset(width, box.width) : room.left;
    canvas.SetClip({room.left, std::max(box.y, room.top), room.right,
                    std::min(box.y + standard, room.bottom)});
    canvas.TextOut(x, box.y + (standard - pixels) / 2, text);
    canvas.ClearClip();
}

Color BarLetterColor(char letter)
{
    for (const BarColor& entry : kBarColors) {
        if (entry.letter == letter)
            return entry.color;
    }
    return kUnknownBarColor;
}

int CenterOffset(int textWidth, int boxWidth)
{
    // C++ division truncates toward zero, as the layout wants for overflow.
    return (boxWidth - textWidth) / 2;
}

Rect RangeCellRect(int column, int row)
{
    int pitch = kPanelLayout.rangeCellSize + kPanelLayout.rangeCellGap;
    int left = pitch * column;
    int top = pitch * row;
    return {left, top, left + kPanelLayout.rangeCellSize, top + kPanelLayout.rangeCellSize};
}

void PaintToggleLamps(QImage& backBuffer, bool online, bool stayOnTop)
{
    Canvas canvas(backBuffer, QString());
    canvas.SetBrush(online ? kPanelColors.lampOnline : kPanelColors.lampOff);
    canvas.FillRect(kPanelLayout.onlineLamp);
    canvas.SetBrush(stayOnTop ? kPanelColors.lampStayOnTop : kPanelColors.lampOff);
    canvas.FillRect(kPanelLayout.stayOnTopLamp);
}

void PaintBackground(QImage& backBuffer, const QImage& background, bool online, bool stayOnTop)
{
    Canvas(backBuffer, QString()).Draw(0, 0, background);
    PaintToggleLamps(backBuffer, online, stayOnTop);
}

void DrawHorizontalBar(QImage& work, std::string_view letters, int ratio)
{
    DrawBar(work, letters, false, ratio);
}

void DrawVerticalBar(QImage& work, std::string_view letters, int ratio)
{
    DrawBar(work, letters, true, ratio);
}

void DrawRangeGrid(QImage& work, std::string_view range, bool multiCategory,
                   const QImage& rangeBase, const QImage& rangeAll, int ratio)
{
    const PanelLayout& layout = kPanelLayout;
    work = MakeBitmap(layout.rangeGridWidth, layout.rangeGridHeight, ratio);
    Canvas canvas(work, QString());
    canvas.Draw(0, 0, rangeBase);
    if (range == kRangeWholeLowerBlock) {
        canvas.Draw(layout.rangeAllAt.x, layout.rangeAllAt.y, rangeAll);
        return;
    }
    std::string_view cells = range == kRangeAroundCentre ? kRangeAroundCentreCells : range;
    canvas.SetBrush(multiCategory ? kPanelColors.rangeCellMulti : kPanelColors.rangeCell);
    for (char key : cells) {
        if (const RangeKey* cell = FindRangeKey(key))
            canvas.FillRect(RangeCellRect(cell->column, cell->row));
    }
}

void DrawCardPanel(const PanelContext& context, const CardRecord& card)
{
    const PanelLayout& layout = kPanelLayout;
    const int ratio = PixelRatio(context.backBuffer);
    PaintBackground(context.backBuffer, context.background, context.online, context.stayOnTop);
    Canvas canvas(context.backBuffer, context.family);

    DrawHorizontalBar(context.workBitmap, card.TopBar(), ratio);
    canvas.Draw(layout.topBarAt.x, layout.topBarAt.y, context.workBitmap);
    DrawVerticalBar(context.workBitmap, card.LeftBar(), ratio);
    canvas.Draw(layout.leftBarAt.x, layout.leftBarAt.y, context.workBitmap);
    DrawVerticalBar(context.workBitmap, card.RightBar(), ratio);
    canvas.Draw(layout.rightBarAt.x, layout.rightBarAt.y, context.workBitmap);

    bool multiCategory = ContainsIgnoringCase(card.Category(), kMultiCategory);
    DrawRangeGrid(context.workBitmap, card.Range(), multiCategory, context.rangeBase,
                  context.rangeAll, ratio);
    canvas.Draw(layout.rangeGridAt.x, layout.rangeGridAt.y, context.workBitmap);

    DrawLitBoxes(canvas, card.Pips());
    DrawBoxTexts(canvas, card);
    DrawNumberLine(canvas, card);
}

} // namespace qnd
