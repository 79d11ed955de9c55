#include <settings/settings.h>

#include <settings/inifile.h>

#include <cstddef>
#include <limits>

namespace qnd {

namespace {

struct BooleanKey {
    const char* name;
    bool Settings::*field;
};

// In the order the file is written.
constexpr BooleanKey kBooleanKeys[] = {
    {"Online", &Settings::Online},
    {"StayOnTop", &Settings::StayOnTop},
    {"OnlineUpdate", &Settings::OnlineUpdate},
    {"AutoIMEControl", &Settings::AutoIMEControl},
    {"AutoFocus", &Settings::AutoFocus},
    {"noScrollBar", &Settings::noScrollBar},
};

constexpr const char* kVersionKey = "ver";
// Every save writes the program's version, the project's version in the
// build files, as the value of ver.
constexpr const char* kSettingsVersion = QUENDLE_VERSION;
constexpr const char* kDataVerKey = "DataVer";
constexpr const char* kTrueText = "1";
constexpr const char* kFalseText = "0";

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kHexPrefixes[] = {"$", "0x", "0X"};
constexpr std::uint64_t kMaxHex = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kMaxNegative = kMaxPositive + 1;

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
        value = value * base + *digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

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

std::optional<std::int32_t> ParseWholeNumber(std::string_view text)
{
    auto first = text.find_first_not_of(kBlanks);
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (StripHexPrefix(text)) {
        // A hexadecimal number is a 32-bit pattern: 0xFFFFFFFF is -1.
        auto value = ParseDigits(text, 16, kMaxHex);
        if (!value)
            return std::nullopt;
        auto bits = static_cast<std::uint32_t>(negative ? 0 - *value : *value);
        return static_cast<std::int32_t>(bits);
    }
    auto value = ParseDigits(text, 10, negative ? kMaxNegative : kMaxPositive);
    if (!value)
        return std::nullopt;
    auto magnitude = static_cast<std::int64_t>(*value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Settings LoadSettings(const std::string& appDir)
{
    IniFile file(appDir + kSettingsFileName);
    Settings settings;
    for (const BooleanKey& key : kBooleanKeys) {
        auto text = file.Read(kSettingsSection, key.name);
        auto number = text ? ParseWholeNumber(*text) : std::nullopt;
        if (number)
            settings.*key.field = *number != 0;
    }
    settings.DataVer = file.ReadString(kSettingsSection, kDataVerKey, Settings{}.DataVer);
    return settings;
}

void SaveSettings(const Settings& settings, const std::string& appDir)
{
    IniFile file(appDir + kSettingsFileName);
    file.WriteString(kSettingsSection, kVersionKey, kSettingsVersion);
    for (const BooleanKey& key : kBooleanKeys)
        file.WriteString(kSettingsSection, key.name,
                         settings.*key.field ? kTrueText : kFalseText);
    file.WriteString(kSettingsSection, kDataVerKey, settings.DataVer);
}

} // namespace qnd
