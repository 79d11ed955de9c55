#pragma once
// The program's settings: one record, read once from qnd.ini in AppDir at
// start-up and written back whole by each change. The main window owns it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

inline constexpr const char* kSettingsFileName = "qnd.ini";
inline constexpr const char* kSettingsSection = "qnd";

struct Settings {
    bool Online = false;
    bool StayOnTop = false;
    bool OnlineUpdate = true;
    bool AutoIMEControl = true;
    bool AutoFocus = true;
    bool noScrollBar = false;
    std::string DataVer = "0"; // Shift-JIS bytes

    bool operator==(const Settings&) const = default;
};

// Reads AppDir's qnd.ini; missing file, section or keys give the defaults.
Settings LoadSettings(const std::string& appDir);

// Writes ver, Online, StayOnTop, OnlineUpdate, AutoIMEControl, AutoFocus,
// noScrollBar and DataVer in that order, each key by its own update of the
// file. A key that cannot be written throws FileError; the keys before it
// stay written, the ones after it are not written.
void SaveSettings(const Settings& settings, const std::string& appDir);

// The whole-number rule of boolean values: leading blanks, an optional sign,
// then decimal digits, or hexadecimal digits after "$" or "0x"; the whole
// text, within 32 bits. Nothing when the text is not such a number.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

} // namespace qnd
