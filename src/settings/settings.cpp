#include <settings/settings.h>

#include <settings/inifile.h>

#include <fileio/file_error.h>
#include <fileio/file_lock.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace qnd {

namespace {

struct BooleanKey {
    const char* name;
    bool Settings::*field;
};

// In the order the file is written.
constexpr BooleanKey kBooleanKeys[] = {
    {"Online", &Settings::online},
    {"StayOnTop", &Settings::stayOnTop},
    {"OnlineUpdate", &Settings::onlineUpdate},
    {"AutoIMEControl", &Settings::autoImeControl},
    {"AutoFocus", &Settings::autoFocus},
    {"noScrollBar", &Settings::noScrollBar},
};

constexpr const char* kVersionKey = "ver";
// Every save writes the program's version, the project's version in the
// build files, as the value of ver.
constexpr const char* kSettingsVersion = QUENDLE_VERSION;
constexpr const char* kDataVerKey = "DataVer";
constexpr const char* kTrueText = "1";
constexpr const char* kFalseText = "0";

void WriteSettings(const Settings& settings, const std::string& appDir, Settings* lastSaved,
                   LockState lock)
{
    const std::string path = appDir + kSettingsFileName;
    if (!MayGoOn(lock))
        throw FileError(FormatFileMessage(kCannotWriteMessage, path));

    // A key this copy has not changed since it last read or wrote the file
    // keeps what is there now; one the file lacks is written all the same.
    const auto unchanged = [lastSaved, &settings](auto field) {
        return lastSaved != nullptr && settings.*field == lastSaved->*field;
    };
    std::vector<IniEntry> entries;
    entries.reserve(std::size(kBooleanKeys) + 2);
    entries.push_back({kVersionKey, kSettingsVersion});
    for (const BooleanKey& key : kBooleanKeys)
        entries.push_back(
            {key.name, settings.*key.field ? kTrueText : kFalseText, unchanged(key.field)});
    entries.push_back({kDataVerKey, settings.dataVer, unchanged(&Settings::dataVer)});
    IniFile(path).WriteStrings(kSettingsSection, entries);
    if (lastSaved != nullptr)
        *lastSaved = settings;
}

} // namespace

ConfigOptions ConfigOptionsOf(const Settings& settings)
{
    return {.onlineUpdate = settings.onlineUpdate,
            .autoImeControl = settings.autoImeControl,
            .autoFocus = settings.autoFocus,
            .noScrollBar = settings.noScrollBar};
}

void StoreConfigOptions(Settings& settings, const ConfigOptions& options)
{
    settings.onlineUpdate = options.onlineUpdate;
    settings.autoImeControl = options.autoImeControl;
    settings.autoFocus = options.autoFocus;
    settings.noScrollBar = options.noScrollBar;
}

Settings LoadSettings(const std::string& appDir)
{
    std::vector<std::string_view> keys;
    for (const BooleanKey& key : kBooleanKeys)
        keys.push_back(key.name);
    keys.push_back(kDataVerKey);
    const std::vector<std::optional<std::string>> values =
        IniFile(appDir + kSettingsFileName).ReadKeys(kSettingsSection, keys);

    Settings settings;
    for (std::size_t i = 0; i < std::size(kBooleanKeys); ++i) {
        const auto& text = values[i];
        if (auto number = text ? ParseWholeNumber(*text) : std::nullopt)
            settings.*kBooleanKeys[i].field = *number != 0;
    }
    if (values.back())
        settings.dataVer = *values.back();
    return settings;
}

void SaveSettings(const Settings& settings, const std::string& appDir)
{
    SaveSettings(settings, appDir, nullptr);
}

SettingsLock::SettingsLock(const std::string& appDir, std::chrono::milliseconds wait)
    : lock_(appDir + kSettingsFileName, wait)
{
}

void SaveSettings(const Settings& settings, const std::string& appDir, Settings* lastSaved)
{
    // Another copy that saves at the same moment waits its turn, and this
    // one reads the file as that one left it.
    const FileLock lock(appDir + kSettingsFileName, kSettingsLockWait);
    WriteSettings(settings, appDir, lastSaved, lock.State());
}

void SaveSettings(const Settings& settings, const std::string& appDir, Settings* lastSaved,
                  const SettingsLock& held)
{
    WriteSettings(settings, appDir, lastSaved, held.State());
}

} // namespace qnd
