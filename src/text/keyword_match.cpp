#include <text/keyword_match.h>

#include <text/cp932.h>

#include <cstring>

namespace qnd {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// First occurrence of needle in text that begins on a character boundary,
// or kNotFound. An occurrence on a second byte does not count; the search
// goes on from the next byte.
std::size_t FindOnBoundary(std::string_view text, std::string_view needle)
{
    std::size_t from = 0;
    while (from + needle.size() <= text.size()) {
        const void* hit =
            memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
        if (!hit)
            return kNotFound;
        auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (IsCharBoundary(text, at))
            return at;
        from = at + 1;
    }
    return kNotFound;
}

} // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    if (text.empty() || part.empty())
        return false;
    return FindOnBoundary(UpperCase(text), UpperCase(part)) != kNotFound;
}

} // namespace qnd
