#pragma once
// Shift-JIS constants written as UTF-8 in the source: SjisText<"＋"> is the
// code page 932 form of the literal, converted while compiling, so the
// program's own texts read as what they say and cost nothing at run time.
// Only the characters of the table below convert; a literal with any other
// non-ASCII character does not compile until its code is added there (the
// text tests check every entry against the system's converter).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qnd {

namespace sjis_literal {

struct CharCode {
    char32_t unicode;
    std::uint16_t cp932; // lead byte << 8 | second byte
};

// The characters of the program's own texts, sorted by code point.
inline constexpr CharCode kCharCodes[] = {
    {0x2026, 0x8163}, // …
    {0x203B, 0x81A6}, // ※
    {0x3000, 0x8140}, // 　
    {0x3001, 0x8141}, // 、
    {0x3002, 0x8142}, // 。
    {0x3042, 0x82A0}, // あ
    {0x3044, 0x82A2}, // い
    {0x3048, 0x82A6}, // え
    {0x304B, 0x82A9}, // か
    {0x304C, 0x82AA}, // が
    {0x304D, 0x82AB}, // き
    {0x3057, 0x82B5}, // し
    {0x3059, 0x82B7}, // す
    {0x305B, 0x82B9}, // せ
    {0x305F, 0x82BD}, // た
    {0x3063, 0x82C1}, // っ
    {0x3066, 0x82C4}, // て
    {0x3067, 0x82C5}, // で
    {0x3068, 0x82C6}, // と
    {0x306A, 0x82C8}, // な
    {0x306B, 0x82C9}, // に
    {0x306E, 0x82CC}, // の
    {0x307B, 0x82D9}, // ほ
    {0x307E, 0x82DC}, // ま
    {0x3089, 0x82E7}, // ら
    {0x308A, 0x82E8}, // り
    {0x308B, 0x82E9}, // る
    {0x308C, 0x82EA}, // れ
    {0x308F, 0x82ED}, // わ
    {0x3092, 0x82F0}, // を
    {0x3093, 0x82F1}, // ん
    {0x30A1, 0x8340}, // ァ
    {0x30A2, 0x8341}, // ア
    {0x30A4, 0x8343}, // イ
    {0x30AA, 0x8349}, // オ
    {0x30AB, 0x834A}, // カ
    {0x30AF, 0x834E}, // ク
    {0x30B0, 0x834F}, // グ
    {0x30B5, 0x8354}, // サ
    {0x30B7, 0x8356}, // シ
    {0x30B9, 0x8358}, // ス
    {0x30BF, 0x835E}, // タ
    {0x30C3, 0x8362}, // ッ
    {0x30C6, 0x8365}, // テ
    {0x30C7, 0x8366}, // デ
    {0x30C8, 0x8367}, // ト
    {0x30C9, 0x8368}, // ド
    {0x30CB, 0x836A}, // ニ
    {0x30D0, 0x836F}, // バ
    {0x30D5, 0x8374}, // フ
    {0x30D7, 0x8376}, // プ
    {0x30DE, 0x837D}, // マ
    {0x30E0, 0x8380}, // ム
    {0x30E1, 0x8381}, // メ
    {0x30E7, 0x8387}, // ョ
    {0x30E9, 0x8389}, // ラ
    {0x30EB, 0x838B}, // ル
    {0x30F3, 0x8393}, // ン
    {0x30FB, 0x8145}, // ・
    {0x30FC, 0x815B}, // ー
    {0x4E00, 0x88EA}, // 一
    {0x4E2D, 0x9286}, // 中
    {0x4E86, 0x97B9}, // 了
    {0x4FDD, 0x95DB}, // 保
    {0x4FE1, 0x904D}, // 信
    {0x5177, 0x8BEF}, // 具
    {0x5207, 0x90D8}, // 切
    {0x5263, 0x8C95}, // 剣
    {0x539F, 0x8CB4}, // 原
    {0x53D7, 0x8EF3}, // 受
    {0x5408, 0x8D87}, // 合
    {0x540D, 0x96BC}, // 名
    {0x554F, 0x96E2}, // 問
    {0x5728, 0x8DDD}, // 在
    {0x58CA, 0x89F3}, // 壊
    {0x5B58, 0x91B6}, // 存
    {0x5B8C, 0x8AAE}, // 完
    {0x5F85, 0x91D2}, // 待
    {0x5FDC, 0x899E}, // 応
    {0x63A5, 0x90DA}, // 接
    {0x65B0, 0x9056}, // 新
    {0x660E, 0x96BE}, // 明
    {0x66F8, 0x8F91}, // 書
    {0x6700, 0x8DC5}, // 最
    {0x6756, 0x8FF1}, // 杖
    {0x751F, 0x90B6}, // 生
    {0x78BA, 0x8A6D}, // 確
    {0x7B54, 0x939A}, // 答
    {0x7CFB, 0x8C6E}, // 系
    {0x7D42, 0x8F49}, // 終
    {0x7D76, 0x90E2}, // 絶
    {0x7D9A, 0x91B1}, // 続
    {0x7F72, 0x8F90}, // 署
    {0x81F4, 0x9276}, // 致
    {0x884C, 0x8D73}, // 行
    {0x8907, 0x95A1}, // 複
    {0x8A3C, 0x8FD8}, // 証
    {0x8A8D, 0x9446}, // 認
    {0x8EE2, 0x935D}, // 転
    {0x9001, 0x9197}, // 送
    {0x9014, 0x9372}, // 途
    {0x9283, 0x8F65}, // 銃
    {0x9632, 0x9668}, // 防
    {0xFF08, 0x8169}, // （
    {0xFF09, 0x816A}, // ）
    {0xFF0B, 0x817B}, // ＋
    {0xFF0D, 0x817C}, // －
    {0xFF1F, 0x8148}, // ？
    {0xFF21, 0x8260}, // Ａ
    {0xFF22, 0x8261}, // Ｂ
    {0xFF23, 0x8262}, // Ｃ
    {0xFF24, 0x8263}, // Ｄ
    {0xFF25, 0x8264}, // Ｅ
    {0xFF26, 0x8265}, // Ｆ
    {0xFF2E, 0x826D}, // Ｎ
    {0xFF32, 0x8271}, // Ｒ
    {0xFF33, 0x8272}, // Ｓ
};

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8 {
    char bytes[N]{};
    consteval Utf8(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = text[i];
    }
    constexpr std::size_t size() const { return N - 1; } // without the NUL
};

// The conversion runs while compiling because kBytes is a constant; the
// steps are constexpr rather than consteval, which clang 14 does not take
// inside a template.

// The code point of the UTF-8 sequence at at, which moves past it. A
// sequence that is not UTF-8 ends the compilation.
constexpr char32_t Decode(const char* text, std::size_t size, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || at + length > size)
        throw "not UTF-8";
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            throw "not UTF-8";
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

constexpr std::uint16_t CodeOf(char32_t unicode)
{
    for (const CharCode& entry : kCharCodes) {
        if (entry.unicode == unicode)
            return entry.cp932;
    }
    throw "a character without an entry in kCharCodes";
}

template <Utf8 text>
constexpr std::size_t SjisSize()
{
    std::size_t size = 0;
    for (std::size_t at = 0; at < text.size();)
        size += Decode(text.bytes, text.size(), at) < 0x80 ? 1 : 2;
    return size;
}

// The Shift-JIS bytes and a NUL after them, so that data() is a C string.
template <Utf8 text>
constexpr std::array<char, SjisSize<text>() + 1> Convert()
{
    std::array<char, SjisSize<text>() + 1> out{};
    std::size_t put = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t unicode = Decode(text.bytes, text.size(), at);
        if (unicode < 0x80) {
            out[put++] = static_cast<char>(unicode);
        } else {
            const std::uint16_t code = CodeOf(unicode);
            out[put++] = static_cast<char>(code >> 8);
            out[put++] = static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

template <Utf8 text>
inline constexpr std::array<char, SjisSize<text>() + 1> kBytes = Convert<text>();

} // namespace sjis_literal

template <sjis_literal::Utf8 text>
inline constexpr std::string_view SjisText{sjis_literal::kBytes<text>.data(),
                                           sjis_literal::kBytes<text>.size() - 1};

} // namespace qnd
