#pragma once
// Undoing the content codings of an HTTP body with zlib. Only gzip and
// deflate are asked for, and only they are undone; a body counts as decoded
// only when each coded stream ended properly, its check value held (gzip's
// CRC-32 and length, deflate's Adler-32) and nothing followed it. A coded
// body cut short, or one altered on the way, shows here and nowhere else:
// its Content-Length may well have been met.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// The value of Accept-Encoding: exactly the codings DecodeContent undoes.
inline constexpr const char* kAcceptedContentCodings = "gzip, deflate";

enum class Decoding {
    Done,
    Unsupported, // a coding other than gzip, x-gzip, deflate and identity
    Damaged,     // cut short, a check value wrong, or bytes after the end
    TooLarge,    // decodes to more than maxBytes
};

// codings as the Content-Encoding headers list them (lower case), applied
// in that order and so undone from the last. body is replaced by the decoded
// bytes on Done and left in an unspecified state otherwise.
Decoding DecodeContent(const std::vector<std::string>& codings, std::string& body,
                       std::size_t maxBytes);

} // namespace qnd
