#include <carddata/fieldcodes.h>

#include <text/cp932.h>
#include <text/keyword_match.h>

#include <array>
#include <limits>

namespace qnd {
namespace {

struct RarityStyle {
    const char* label; // Shift-JIS
    bool showsGrade;
    Color color;
};

// Indexed by the rarity code 0..5.
constexpr std::array<RarityStyle, 6> kRarityStyles{{
    {"\x82\x72\x82\x62", false, 0x000000}, // ＳＣ
    {"\x82\x6D", true, 0x000000},          // Ｎ + grade
    {"\x82\x71", true, 0x006699},          // Ｒ + grade
    {"\x82\x72", false, 0x009900},         // Ｓ
    {"\x82\x64", false, 0x990099},         // Ｅ
    {"\x82\x72\x82\x72", false, 0x33AA33}, // ＳＳ
}};
constexpr const char* kUnknownRarityLabel = "\x81\x48"; // ？
constexpr Color kUnknownRarityColor = 0x000000;

struct CategoryTest {
    const char* contains; // Shift-JIS
    const char* code;
};

// Tested in this order; the last test that holds decides.
constexpr std::array<CategoryTest, 12> kCategoryTests{{
    {"\x8C\x95\x8C\x6E\x83\x41\x83\x43\x83\x65\x83\x80", "SA"}, // 剣系アイテム
    {"\x8F\x65\x8C\x6E\x83\x41\x83\x43\x83\x65\x83\x80", "GN"}, // 銃系アイテム
    {"\x8F\xF1\x8C\x6E\x83\x41\x83\x43\x83\x65\x83\x80", "CN"}, // 杖系アイテム
    {"\x96\x68\x8B\xEF", "SH"},                                 // 防具
    {"\x83\x7D\x83\x4F", "SH"},                                 // マグ
    {"\x8C\xB4\x90\xB6", "NA"},                                 // 原生
    {"\x82\x60\x82\x61", "AB"},                                 // ＡＢ
    {"\x83\x81\x83\x4A", "MC"},                                 // メカ
    {"\x82\x63\x82\x65", "DF"},                                 // ＤＦ
    {"\x83\x41\x83\x4E\x83\x56\x83\x87\x83\x93", "AC"},         // アクション
    {"\x83\x65\x83\x4E\x83\x6A\x83\x62\x83\x4E", "AC"},         // テクニック
    {"\x83\x41\x83\x56\x83\x58\x83\x67", "AS"},                 // アシスト
}};

const RarityStyle* FindRarityStyle(std::string_view rarity)
{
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
        return kUnknownRarityLabel;
    std::string label = style->label;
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
        if (ContainsIgnoringCase(category, test.contains))
            code = test.code;
    }
    return code;
}

std::string PadZeros(std::string_view text, std::size_t width)
{
    std::string padded;
    if (text.size() < width)
        padded.assign(width - text.size(), '0');
    padded += text;
    return padded;
}

std::string TextBefore(std::string_view separator, std::string_view text)
{
    auto at = separator.empty() ? std::string_view::npos : text.find(separator);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string TextAfter(std::string_view separator, std::string_view text)
{
    auto at = separator.empty() ? std::string_view::npos : text.find(separator);
    return std::string(at == std::string_view::npos ? text : text.substr(at + separator.size()));
}

} // namespace qnd
