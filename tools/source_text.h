#pragma once
// Reading the text files the data tools take in: the readable UTF-8 sources
// kept in the repository, or Shift-JIS files as the data maintainer has them.
// Either way the result is the Shift-JIS bytes the program reads.

#include <optional>
#include <string>
#include <string_view>

namespace qnd {

enum class SourceEncoding { Utf8, ShiftJis };

// True when the bytes are nothing but characters of code page 932: no lone or
// cut-off lead byte, no second byte out of range, no unassigned code.
bool IsValidShiftJis(std::string_view bytes);

// The file's bytes in Shift-JIS: a UTF-8 file converted, a Shift-JIS file as
// it is once it proves valid. Nothing when the file cannot be read or does not
// convert; problem then says why in a phrase that names the file.
std::optional<std::string> ReadAsShiftJis(const std::string& path, SourceEncoding encoding,
                                          std::string& problem);

} // namespace qnd
