#pragma once
// Comma text: fields separated by commas, or by blanks (bytes 1..32) outside
// quotes, double quotes around a field that holds a blank, a comma or a quote,
// doubled quotes inside. Scanning steps over two-byte characters whole, so no
// byte of one is taken for a comma, a quote or a blank.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

using Fields = std::vector<std::string>;

Fields SplitFields(std::string_view line);
std::string JoinFields(const Fields& fields);

// Field index of fields, or the empty text when the line has no such field:
// short lines read as if the missing fields were empty.
std::string_view FieldAt(const Fields& fields, std::size_t index);

// Field index of the line without splitting the rest: its bytes as they
// stand, inside the quotes of a quoted field with the pairs of quotes there
// left as two; the empty text when the line has no such field. The same as
// FieldAt(SplitFields(line), index) for a field that holds no quote.
std::string_view FieldBytes(std::string_view line, std::size_t index);
// The same for fields first, first + 1, ... into fields, in one scan.
void FieldBytes(std::string_view line, std::size_t first, std::span<std::string_view> fields);

} // namespace qnd
