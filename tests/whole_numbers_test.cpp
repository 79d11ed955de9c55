// The whole-number rules side by side: the same texts, read by each.
#include <text/whole_numbers.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <cstdint>
#include <optional>

namespace qnd {
namespace {

TEST(WholeNumberRules, DifferWhereTheirFilesDiffer)
{
    struct Case {
        const char* text;
        std::optional<std::size_t> fieldIndex;
        std::optional<std::int64_t> decimal;
        std::optional<std::int32_t> wholeNumber;
        std::optional<std::uint64_t> shown;
    };
    const Case cases[] = {
        {"17", 17, 17, 17, 17},
        {"007", 7, 7, 7, 7},
        {"+1", {}, 1, 1, {}},
        {"-1", {}, -1, -1, {}},
        {" 1", {}, {}, 1, {}},
        {"1 ", {}, {}, {}, {}},
        {"0x10", {}, {}, 16, {}},
        {"$10", {}, {}, 16, {}},
        {"2147483648", 2147483648u, 2147483648, {}, 2147483648u},
        {"-9223372036854775808", {}, INT64_MIN, {}, {}},
        {"18446744073709551615", 18446744073709551615u, {}, {}, 18446744073709551615u},
        {"18446744073709551616", {}, {}, {}, {}},
        {"", {}, {}, {}, {}},
        {"-", {}, {}, {}, {}},
        {"1a", {}, {}, {}, {}},
        {"0", 0, 0, 0, 0},
        {"-12", {}, -12, -12, {}},
        {"+7", {}, 7, 7, {}},
        {"+", {}, {}, {}, {}},
        {"+-1", {}, {}, {}, {}},
        {"--1", {}, {}, {}, {}},
        {"1.5", {}, {}, {}, {}},
        {"$1", {}, {}, 1, {}},
        {"７", {}, {}, {}, {}}, // UTF-8 here: not the code page's full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFieldIndex(c.text), c.fieldIndex);
        EXPECT_EQ(ParseDecimal(c.text), c.decimal);
        EXPECT_EQ(ParseWholeNumber(c.text), c.wholeNumber);
        EXPECT_EQ(ParseShownNumber(c.text), c.shown);
    }
}

// Full-width digits, which only the shown-number rule reads, alone and mixed
// with ASCII ones; a lead byte of the digits' row before anything else is no
// digit.
TEST(WholeNumberRules, ShownNumbersTakeFullWidthDigits)
{
    using test::Sjis;
    struct Case {
        std::string text;
        std::optional<std::uint64_t> shown;
    };
    const Case cases[] = {
        {Sjis("１２００"), 1200},
        {Sjis("１") + "2" + Sjis("３"), 123},
        {Sjis("０"), 0},
        {Sjis("Ａ"), {}},                 // 0x82 0x60, just past ９
        {std::string("\x82\x4E", 2), {}}, // just before ０
        {std::string("\x82", 1), {}},
        {"1" + Sjis("　"), {}},
        {Sjis("－１"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseShownNumber(c.text), c.shown);
    }
}

} // namespace
} // namespace qnd
