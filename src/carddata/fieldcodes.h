#pragma once
// The codes a card line stores and the labels, colours and text pieces the
// displays make of them. Stateless; every result depends on the arguments.

#include <look/palette.h>       // Color
#include <text/whole_numbers.h> // ParseDecimal, the rule of the codes

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// "ＳＣ", "Ｎ"+grade, "Ｒ"+grade, "Ｓ", "Ｅ", "ＳＳ" for rarity 0..5; "？" for
// any other code, including one that is not a whole decimal number.
std::string RarityLabel(std::string_view rarity, std::string_view grade);
// The label's colour; black for any code outside 0..5.
Color RarityColor(std::string_view rarity);
// The two-letter code of a category text, or the empty text.
std::string CategoryCode(std::string_view category);
// Puts "0" in front until the text is width bytes long.
std::string PadZeros(std::string_view text, std::size_t width);
// The text before / after the first occurrence of separator's bytes; the
// whole text when there is none or the separator is empty.
std::string TextBefore(std::string_view separator, std::string_view text);
std::string TextAfter(std::string_view separator, std::string_view text);

} // namespace qnd
