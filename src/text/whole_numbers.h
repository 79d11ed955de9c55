#pragma once
// The four rules by which the program reads a whole number from text. They
// differ on purpose, each after the text it reads, and stand side by side
// here so that the differences show:
//
// | Rule             | Reads                          | Blanks  | Sign | Hex        | Range    |
// |------------------|--------------------------------|---------|------|------------|----------|
// | ParseFieldIndex  | field index of a revision line | none    | none | no         | size_t   |
// | ParseDecimal     | codes of a card line (rarity,  | none    | +, - | no         | 64 bits  |
// |                  | pips)                          |         |      |            |          |
// | ParseWholeNumber | boolean values of qnd.ini      | leading | +, - | $, 0x, 0X  | 32 bits  |
// | ParseShownNumber | a card's number as the panel   | none    | none | no         | 64 bits, |
// |                  | shows it, and one in a query   |         |      |            | unsigned |
//
// ParseShownNumber alone also takes full-width digits (０..９): a reader
// sees the number either way, and the input method types them.
//
// Every rule takes the whole text: anything after the digits, or a value out
// of range, gives nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qnd {

// One or more ASCII digits and nothing else (no sign, no blanks), with a
// value that fits std::size_t. A revision line whose index breaks this is
// broken and is skipped.
std::optional<std::size_t> ParseFieldIndex(std::string_view text);

// An optional sign and one or more ASCII digits, within 64 bits.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// The profile functions' rule for the booleans of the settings file: leading
// blanks, an optional sign, then decimal digits, or hexadecimal digits after
// "$" or "0x" (either case of the letter), within 32 bits. A hexadecimal
// number is a 32-bit pattern: 0xFFFFFFFF is -1.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// One or more digits, each ASCII or full-width (two bytes of code page 932),
// and nothing else, within 64 bits.
std::optional<std::uint64_t> ParseShownNumber(std::string_view text);

} // namespace qnd
