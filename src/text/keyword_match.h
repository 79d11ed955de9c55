#pragma once
// The keyword rule: a line matches a keyword when it contains the keyword
// ignoring letter case, starting on a character boundary. The search engine
// finds the lines that match it fast; the displays use the rule itself.
#include <string_view>

namespace qnd {

// True when part occurs in text ignoring letter case, beginning on a
// character boundary of text. Empty text or part: false.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

} // namespace qnd
