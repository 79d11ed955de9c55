#pragma once
// Code page 932 (Shift-JIS as Windows defines it): the character rules the
// card data works by. Every text of the data model is a byte string in this
// code page; conversion to Unicode happens only at the window layer, through
// ToUtf8 and FromUtf8.
//
// All mappings keep the byte length of each character, except ToFullWidth,
// which widens half-width characters to two bytes. None has a length limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// Lead bytes of two-byte characters: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Byte length of the character that begins at pos (pos < text.size()): 2 for
// a lead byte with a byte after it, otherwise 1. A lead byte as the last byte
// of the text counts as a character of its own.
constexpr std::size_t CharLength(std::string_view text, std::size_t pos)
{
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// True when pos (0 <= pos <= text.size()) begins a character, i.e. is not the
// second byte of a two-byte character. Looks back only as far as the nearest
// byte that cannot be a lead byte, so it costs a few bytes, not a scan from
// the start.
bool IsCharBoundary(std::string_view text, std::size_t pos);

// True when the text's last character is a lead byte standing alone, without
// the second byte it announces. Written before a comma or a quote, such a byte
// would take that byte for its second one.
bool EndsInLoneLeadByte(std::string_view text);

// Upper-casing as the platform does it for this code page: a-z to A-Z and the
// full-width Latin, Greek and Cyrillic small letters to their capitals. The
// second byte of a two-byte character is never taken for a letter.
void UpperCaseInPlace(std::string& text);
std::string UpperCase(std::string_view text);

// Hiragana to katakana: ぁ..ん (0x829F..0x82F1) to ァ..ン (0x8340..0x8393,
// where the code page skips 0x837F) and ゝゞ to ヽヾ. Nothing else changes.
void ToKatakanaInPlace(std::string& text);
std::string ToKatakana(std::string_view text);
// True when the text holds a character that ToKatakana would change.
bool HasHiragana(std::string_view text);

// The code of a two-byte character (lead byte << 8 | second byte) after
// UpperCase and ToKatakana, the form the keyword search compares. The two
// mappings touch disjoint codes, so their order does not matter.
std::uint16_t UpperKatakanaCode(std::uint16_t code);
// True when the code is the katakana form of some hiragana (ァ..ン, ヽヾ):
// text holding it may have stood as hiragana before the fold.
bool IsKatakanaFoldTarget(std::uint16_t code);

// Half-width to full-width: ASCII 0x20..0x7E and half-width katakana
// 0xA1..0xDF to their two-byte forms; a half-width katakana followed by a
// half-width voiced or semi-voiced mark becomes the one voiced character
// where the code page has it (ｶﾞ to ガ). Two-byte characters are unchanged.
std::string ToFullWidth(std::string_view text);

// Code page 932 to UTF-8 through iconv. A byte that does not decode becomes
// U+FFFD and the conversion goes on.
std::string ToUtf8(std::string_view cp932);

// UTF-8 to code page 932. Empty when some character has no place in the code
// page (or the input is not valid UTF-8): such a text must match nothing,
// never turn into a '?' that would match a literal question mark.
std::optional<std::string> FromUtf8(std::string_view utf8);

} // namespace qnd
