/*
 * Rounds the scale factors in two Qt environment variables to whole numbers. RewriteVariable reads
 * a variable, passes its text through the rounding function it is given and stores the result if
 * it differs; the list form splits its text into entries and uses the single-factor form on each.
 */
#include <startup/scale_factors.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace qnd {

namespace {

constexpr const char* kScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kScaleFactor = "QT_SCALE_FACTOR";
constexpr char kEntrySeparator = ';';
constexpr char kScreenNameEnd = '=';
constexpr double kSmallestFactor = 1.0;

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::string WholeScaleFactor(std::string_view factor)
{
    const std::string_view number = TrimBlanks(factor);
    double value = 0;
    const char* end = number.data() + number.size();
    // std::from_chars takes a dot as the decimal point whatever the locale, and skips no leading
    // blanks, hence the trimming.
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    // Stopping short of the end rejects "1.5x"; the finite test is needed because from_chars also
    // reads "inf" and "nan".
    if (number.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value <= 0)
        return std::string(factor);
    // 1.5 becomes floor(2.0) = 2 and 1.25 becomes floor(1.75) = 1; 0.3 would give 0 and is raised
    // to 1.
    const double whole = std::max(kSmallestFactor, std::floor(value + 0.5));
    return std::to_string(static_cast<long long>(whole));
}

std::string WholeScreenScaleFactors(std::string_view list)
{
    std::string result;
    std::size_t start = 0;
    // The bound is inclusive so that "1.5;" still yields its empty last entry and comes out as
    // "2;".
    while (start <= list.size()) {
        std::size_t end = list.find(kEntrySeparator, start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view entry = list.substr(start, end - start);
        const std::size_t nameEnd = entry.find(kScreenNameEnd);
        if (nameEnd == std::string_view::npos) {
            result += WholeScaleFactor(entry);
        } else {
            result += entry.substr(0, nameEnd + 1);
            result += WholeScaleFactor(entry.substr(nameEnd + 1));
        }
        if (end == list.size())
            break;
        result += kEntrySeparator;
        start = end + 1;
    }
    return result;
}

namespace {

void RewriteVariable(const char* name, std::string (*rounding)(std::string_view))
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return;
    const std::string rounded = rounding(value);
    if (rounded != value)
        ::setenv(name, rounded.c_str(), 1);
}

} // namespace

void RoundEnvironmentScaleFactors()
{
    RewriteVariable(kScreenScaleFactors, WholeScreenScaleFactors);
    RewriteVariable(kScaleFactor, WholeScaleFactor);
}

} // namespace qnd
