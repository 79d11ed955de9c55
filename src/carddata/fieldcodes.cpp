/*
 * Turns a card line's codes into labels, colours and short codes through two constant tables, and
 * pads or cuts text. RarityLabel and RarityColor both look up their row with FindRarityStyle, so
 * they agree on which codes are known. Input that fits no row gets a fallback value, not an error.
 */
#include <carddata/fieldcodes.h>

#include <text/cp932.h>
#include <text/keyword_match.h>
#include <text/sjis_literal.h>

#include <array>
#include <limits>

namespace qnd {
namespace {

struct RarityStyle {
    std::string_view label;
    // When false, RarityLabel ignores the grade it is given.
    bool showsGrade;
    Color color;
};

// Indexed by the rarity code 0..5.
constexpr std::array<RarityStyle, 6> kRarityStyles{{
    {SjisText<"ＳＣ">, false, 0x000000},
    {SjisText<"Ｎ">, true, 0x000000}, // + grade
    {SjisText<"Ｒ">, true, 0x006699}, // + grade
    {SjisText<"Ｓ">, false, 0x009900},
    {SjisText<"Ｅ">, false, 0x990099},
    {SjisText<"ＳＳ">, false, 0x33AA33},
}};
constexpr std::string_view kUnknownRarityLabel = SjisText<"？">;
constexpr Color kUnknownRarityColor = 0x000000;

struct CategoryTest {
    std::string_view contains;
    const char* code;
};

// Tested in this order; the last test that holds decides.
constexpr std::array<CategoryTest, 12> kCategoryTests{{
    {SjisText<"剣系アイテム">, "SA"},
    {SjisText<"銃系アイテム">, "GN"},
    {SjisText<"杖系アイテム">, "CN"},
    {SjisText<"防具">, "SH"},
    {SjisText<"マグ">, "SH"},
    {SjisText<"原生">, "NA"},
    {SjisText<"ＡＢ">, "AB"},
    {SjisText<"メカ">, "MC"},
    {SjisText<"ＤＦ">, "DF"},
    {SjisText<"アクション">, "AC"},
    {SjisText<"テクニック">, "AC"},
    {SjisText<"アシスト">, "AS"},
}};

const RarityStyle* FindRarityStyle(std::string_view rarity)
{
    // The range is checked while the code is still signed, before the cast to an index; 6 is the
    // first code too high.
    auto code = ParseDecimal(rarity);
    if (!code || *code < 0 || *code >= static_cast<std::int64_t>(kRarityStyles.size()))
        return nullptr;
    return &kRarityStyles[static_cast<std::size_t>(*code)];
}

} // namespace

std::string RarityLabel(std::string_view rarity, std::string_view grade)
{
    const RarityStyle* style = FindRarityStyle(rarity);
    if (!style)
        return std::string(kUnknownRarityLabel);
    std::string label(style->label);
    if (style->showsGrade)
        label += ToFullWidth(grade);
    return label;
}

Color RarityColor(std::string_view rarity)
{
    const RarityStyle* style = FindRarityStyle(rarity);
    return style ? style->color : kUnknownRarityColor;
}

std::string CategoryCode(std::string_view category)
{
    std::string code;
    for (const CategoryTest& test : kCategoryTests) {
        // No break here: a text that passes both the "NA" and the "MC" test ends as "MC", because
        // the later match overwrites the earlier.
        if (ContainsIgnoringCase(category, test.contains))
            code = test.code;
    }
    return code;
}

std::string PadZeros(std::string_view text, std::size_t width)
{
    std::string padded;
    // Text of width bytes or more comes back uncut, and the unsigned subtraction cannot wrap. "7"
    // at width 3 gets 3 - 1 = 2 zeros: "007".
    if (text.size() < width)
        padded.assign(width - text.size(), '0');
    padded += text;
    return padded;
}

std::string TextBefore(std::string_view separator, std::string_view text)
{
    // An empty separator would be found at 0 and cut everything away, so it counts as not found.
    auto at = separator.empty() ? std::string_view::npos : text.find(separator);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string TextAfter(std::string_view separator, std::string_view text)
{
    auto at = separator.empty() ? std::string_view::npos : text.find(separator);
    // Skips the whole separator: "=" in "a=b=c" is found at 1, which leaves "b=c". A separator at
    // the very end leaves the empty text.
    return std::string(at == std::string_view::npos ? text : text.substr(at + separator.size()));
}

} // namespace qnd
