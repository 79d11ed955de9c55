// The three whole-number rules side by side: the same texts, read by each.
#include <text/whole_numbers.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace qnd {
namespace {

// Runs one table of texts through three parsers, so that each row shows which of them accept a
// text and with what value.
TEST(WholeNumberRules, DifferWhereTheirFilesDiffer)
{
    // An empty optional means that the parser must refuse the text, which differs from reading it
    // as 0.
    struct Case {
        const char* text;
        std::optional<std::size_t> fieldIndex;
        std::optional<std::int64_t> decimal;
        std::optional<std::int32_t> wholeNumber;
    };
    // Range ends matter as much as syntax: 2147483648 is one past the 32-bit maximum, so only
    // wholeNumber is empty, while 18446744073709551616 is 2^64 and must be refused by all three,
    // not wrapped to 0.
    const Case cases[] = {
        {"17", 17, 17, 17},
        {"007", 7, 7, 7},
        {"+1", {}, 1, 1},
        {"-1", {}, -1, -1},
        {" 1", {}, {}, 1},
        {"1 ", {}, {}, {}},
        {"0x10", {}, {}, 16},
        {"$10", {}, {}, 16},
        {"2147483648", 2147483648u, 2147483648, {}},
        {"-9223372036854775808", {}, INT64_MIN, {}},
        {"18446744073709551615", 18446744073709551615u, {}, {}},
        {"18446744073709551616", {}, {}, {}},
        {"", {}, {}, {}},
        {"-", {}, {}, {}},
        {"1a", {}, {}, {}},
        {"0", 0, 0, 0},
        {"-12", {}, -12, -12},
        {"+7", {}, 7, 7},
        {"+", {}, {}, {}},
        {"+-1", {}, {}, {}},
        {"--1", {}, {}, {}},
        {"1.5", {}, {}, {}},
        {"$1", {}, {}, 1},
        {"７", {}, {}, {}}, // a full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFieldIndex(c.text), c.fieldIndex);
        EXPECT_EQ(ParseDecimal(c.text), c.decimal);
        EXPECT_EQ(ParseWholeNumber(c.text), c.wholeNumber);
    }
}

} // namespace
} // namespace qnd
