#pragma once
// The card number as the card panel and the result rows show it.

#include <string_view>

namespace qnd {

inline constexpr std::string_view kNumberPrefix = "No.";

// "---" for the number "0", which no card has; any other number as it stands.
constexpr std::string_view ShownNumber(std::string_view no)
{
    return no == "0" ? std::string_view("---") : no;
}

} // namespace qnd
