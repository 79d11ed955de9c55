#include "source_text.h"

#include <fileio/whole_file.h>
#include <text/cp932.h>

#include <cstddef>

namespace qnd {
namespace {

// What the conversion puts in place of a byte that does not decode. Code
// page 932 has no character for U+FFFD, so it never stands for real text.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Number (from 1) of the first line, by the line list's line ends, that is
// not valid Shift-JIS. Line ends are safe to split at: CR and LF are never the
// second byte of a character.
std::size_t FirstInvalidLine(std::string_view bytes)
{
    for (std::size_t number = 1;; ++number) {
        const std::size_t end = bytes.find_first_of("\r\n");
        if (!IsValidShiftJis(bytes.substr(0, end)) || end == std::string_view::npos)
            return number;
        bytes.remove_prefix(end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1));
    }
}

} // namespace

bool IsValidShiftJis(std::string_view bytes)
{
    return ToUtf8(bytes).find(kReplacementUtf8) == std::string::npos;
}

std::optional<std::string> ReadAsShiftJis(const std::string& path, SourceEncoding encoding,
                                          std::string& problem)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        problem = "cannot read " + path;
        return std::nullopt;
    }
    if (encoding == SourceEncoding::ShiftJis) {
        if (!IsValidShiftJis(*bytes)) {
            problem = path + " line " + std::to_string(FirstInvalidLine(*bytes)) +
                      " holds bytes that are not Shift-JIS";
            return std::nullopt;
        }
        return bytes;
    }
    auto sjis = FromUtf8(*bytes);
    if (!sjis)
        problem = path + " holds a character Shift-JIS cannot hold";
    return sjis;
}

} // namespace qnd
