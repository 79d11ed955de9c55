/*
 * Reads whole numbers from text by four independent rules, each giving nothing as soon as the text
 * breaks it. Two rules check the characters first and leave value and range to std::from_chars;
 * the other two build the value digit by digit and test the limit at each step, since they take
 * forms from_chars does not, such as full-width digits or a sign before a hexadecimal prefix.
 */
#include <text/whole_numbers.h>

#include <charconv>
#include <limits>
#include <system_error>

namespace qnd {

namespace {

// Pieces of the settings file's rule.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kHexPrefixes[] = {"$", "0x", "0X"};
constexpr std::uint64_t kMaxHex = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
// The 32-bit range reaches one further below zero: -2147483648 is valid, 2147483648 is not.
constexpr std::uint64_t kMaxNegative = kMaxPositive + 1;

// base itself stands for "not a digit", so the one comparison at the end also refuses 'a' (10) in
// base 10.
std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned value = base; // not a digit
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A' + 10);
    return value < base ? std::optional<unsigned>(value) : std::nullopt;
}

// The digits as a whole, or nothing when a non-digit or a value above limit
// turns up; at least one digit.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, unsigned base,
                                         std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        auto digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        // This cannot overflow: value is at most limit, which is below 2^32 for the callers here,
        // so the result stays below 2^36 until it is tested.
        value = value * base + *digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Full-width digits in code page 932: ０ is 0x82 0x4F, ９ is 0x82 0x58.
constexpr unsigned char kFullWidthDigitLead = 0x82;
constexpr unsigned char kFullWidthZero = 0x4F;

// Shortens text only on a match. A plain leading zero is no prefix, so "010" is later read as
// decimal 10.
bool StripHexPrefix(std::string_view& text)
{
    for (std::string_view prefix : kHexPrefixes) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::uint64_t> ParseShownNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        unsigned digit = 10;
        const auto b = static_cast<unsigned char>(text[at]);
        if (b >= '0' && b <= '9') {
            digit = static_cast<unsigned>(b - '0');
        } else if (b == kFullWidthDigitLead && at + 1 < text.size()) {
            // Steps onto the second byte, so a pair counts as one digit: "1" followed by 0x82 0x50
            // gives 11. A lead byte at the very end leaves digit at 10 and is refused.
            const auto trail = static_cast<unsigned char>(text[++at]);
            if (trail >= kFullWidthZero && trail <= kFullWidthZero + 9)
                digit = static_cast<unsigned>(trail - kFullWidthZero);
        }
        // Tested before multiplying, as the product could wrap: after 1844674407370955161 a 5
        // still fits, a 6 does not.
        if (digit > 9 || value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::size_t> ParseFieldIndex(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    std::size_t value = 0;
    // Only digits are left here, so the error can only be a value too large for std::size_t.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // Without this test "+-5" would pass as -5, since from_chars takes the '-' left after the '+'
    // is dropped.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    if (text.front() == '+')
        text = digits; // from_chars takes '-' but not '+'
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text)
{
    auto first = text.find_first_not_of(kBlanks);
    // Text of blanks only becomes empty here and is refused by ParseDigits.
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (StripHexPrefix(text)) {
        // A hexadecimal number is a 32-bit pattern: 0xFFFFFFFF is -1.
        auto value = ParseDigits(text, 16, kMaxHex);
        if (!value)
            return std::nullopt;
        // The subtraction wraps and the cast keeps the low 32 bits: "-0x1" gives -1, "-0xFFFFFFFF"
        // gives 1.
        auto bits = static_cast<std::uint32_t>(negative ? 0 - *value : *value);
        return static_cast<std::int32_t>(bits);
    }
    auto value = ParseDigits(text, 10, negative ? kMaxNegative : kMaxPositive);
    if (!value)
        return std::nullopt;
    // Widened to 64 bits so that 2147483648 can be held and negated before narrowing.
    auto magnitude = static_cast<std::int64_t>(*value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace qnd
