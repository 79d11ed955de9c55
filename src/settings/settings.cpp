#include <settings/settings.h>

#include <settings/inifile.h>

#include <cstddef>
#include <iterator>
#include <vector>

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

} // namespace

ConfigOptions ConfigOptionsOf(const Settings& settings)
{
    return {.OnlineUpdate = settings.OnlineUpdate,
            .AutoIMEControl = settings.AutoIMEControl,
            .AutoFocus = settings.AutoFocus,
            .noScrollBar = settings.noScrollBar};
}

void StoreConfigOptions(Settings& settings, const ConfigOptions& options)
{
    settings.OnlineUpdate = options.OnlineUpdate;
    settings.AutoIMEControl = options.AutoIMEControl;
    settings.AutoFocus = options.AutoFocus;
    settings.noScrollBar = options.noScrollBar;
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
    std::vector<IniEntry> entries;
    entries.reserve(std::size(kBooleanKeys) + 2);
    entries.push_back({kVersionKey, kSettingsVersion});
    for (const BooleanKey& key : kBooleanKeys)
        entries.push_back({key.name, settings.*key.field ? kTrueText : kFalseText});
    entries.push_back({kDataVerKey, settings.DataVer});
    IniFile(appDir + kSettingsFileName).WriteStrings(kSettingsSection, entries);
}

} // namespace qnd
