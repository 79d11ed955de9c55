#pragma once
// The program's settings: one record, read once from qnd.ini in AppDir at
// start-up and written back whole by each change. The main window owns it.

#include <fileio/file_lock.h>
#include <text/whole_numbers.h> // ParseWholeNumber, the rule of the booleans

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

inline constexpr const char* kSettingsFileName = "qnd.ini";
inline constexpr const char* kSettingsSection = "qnd";
// How long a save waits for another copy's save to end; one takes
// milliseconds.
inline constexpr std::chrono::milliseconds kSettingsLockWait{5000};

struct Settings {
    bool online = false;
    bool stayOnTop = false;
    bool onlineUpdate = true;
    bool autoImeControl = true;
    bool autoFocus = true;
    bool noScrollBar = false;
    std::string dataVer = "0"; // Shift-JIS bytes

    bool operator==(const Settings&) const = default;
};

// The four settings of the settings dialog, named after their keys; they
// travel together from the settings to the dialog's boxes and back.
struct ConfigOptions {
    bool onlineUpdate = true;
    bool autoImeControl = true;
    bool autoFocus = true;
    bool noScrollBar = false;

    bool operator==(const ConfigOptions&) const = default;
};

ConfigOptions ConfigOptionsOf(const Settings& settings);
void StoreConfigOptions(Settings& settings, const ConfigOptions& options);

// Reads AppDir's qnd.ini; missing file, section or keys give the defaults.
Settings LoadSettings(const std::string& appDir);

// The lock every save of AppDir's settings takes: the lock file
// "qnd.ini.lock" beside qnd.ini. Where the file system keeps no locks, saves
// go on without one, as a single copy's would (file_lock.h).
class SettingsLock {
public:
    // Waits at most wait (zero: tries once).
    explicit SettingsLock(const std::string& appDir,
                          std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // One more try while another copy holds it.
    LockState TryAgain() { return lock_.TryAgain(); }
    LockState State() const { return lock_.State(); }

private:
    FileLock lock_;
};

// Writes ver, Online, StayOnTop, OnlineUpdate, AutoIMEControl, AutoFocus,
// noScrollBar and DataVer in that order, all eight in one atomic replacement
// of the file, under the settings lock. When it cannot be written (or may
// not be: a read-only file), or another copy holds the lock for seconds,
// FileError "%s に書き込めません" is thrown and the file is left whole as it
// was, none of the keys written.
void SaveSettings(const Settings& settings, const std::string& appDir);
// The save of a copy that shares AppDir with others: lastSaved is what this
// copy last read from the file or saved to it. Of the seven settings only
// those that differ from it are written, over the file as it is now, so
// that another copy's DataVer or options survive; a key the file lacks is
// written all the same, and ver always. After the save, lastSaved is
// settings.
void SaveSettings(const Settings& settings, const std::string& appDir, Settings* lastSaved);
// The same under a lock the caller took and holds on (or found the file
// system has none: MayGoOn); otherwise the FileError of a save that may not
// write.
void SaveSettings(const Settings& settings, const std::string& appDir, Settings* lastSaved,
                  const SettingsLock& held);

} // namespace qnd
