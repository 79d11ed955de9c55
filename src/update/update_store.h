#pragma once
// Storing the four data files of an update as one set.
//
// The store first writes the journal (update_journal.h), which names the
// temporary files it is about to make, their final names and the new
// version; then it writes each new file to its temporary file beside its
// final name and flushes it to the disk; then it records DataVer; then it
// renames the files into place and removes the journal. Until DataVer is
// recorded, a failure takes everything back; after it only renames are left,
// and the start-up recovery (update_recovery.h) finishes a store whose
// temporary files are all whole and clears away every other leftover of one.
// So after a crash or a power cut at any moment the data files are all old
// or all new, and DataVer matches them.
//
// The store holds two locks from before its first write to its end: the
// data folder's, so that a second copy starting up never clears away the
// files of a store still running in the first, and the settings file's, so
// that the DataVer it records is not lost to another copy's save. Where the
// file system keeps no locks, both go on without them, as a single copy's
// store and save would (file_lock.h).
#include <fileio/data_files.h>
#include <fileio/descriptor.h>
#include <fileio/file_lock.h>
#include <settings/settings.h>
#include <update/update_journal.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace qnd {

// The new bytes of each data file, in the order of kUpdateDataFiles.
using UpdateFileBytes = std::array<std::string, kUpdateDataFiles.size()>;

// The store's steps, each reported once done (a file step once per file).
enum class StoreStep {
    JournalWritten,
    TemporaryWritten,
    VersionRecorded,
    Renamed,
    JournalRemoved,
};
// Told after each step; the tests stop the store there.
using StoreStepHook = std::function<void(StoreStep)>;

// The data folder's lock and the settings lock, which a store, and the
// recovery, hold together. They are always taken in that order, the
// settings lock only once the folder's is held, and a save takes only the
// settings lock: two copies never each hold one and wait for the other, and
// this copy's own saves are never kept waiting while it waits for another
// copy's store.
class StoreLocks {
public:
    // Tries the folder's lock once, without waiting.
    explicit StoreLocks(const std::string& appDir);
    StoreLocks(const StoreLocks&) = delete;
    StoreLocks& operator=(const StoreLocks&) = delete;

    // One more try at the folder's lock while another copy holds it (its
    // store runs): Busy until it is free.
    LockState TryFolder();
    LockState FolderState() const { return folderState_; }
    // Once the folder's lock is taken, the settings lock, waiting at most
    // wait for another copy's save.
    LockState TakeSettings(std::chrono::milliseconds wait);
    // Busy while either is not taken yet; Unavailable when the settings'
    // lock file cannot be made (no save could write there); else Held, or
    // Unsupported when the file system keeps no locks.
    LockState State() const;
    // Only once State() lets a store go on.
    const SettingsLock& Settings() const { return *settings_; }

private:
    std::string appDir_;
    Descriptor folder_;
    LockState folderState_;
    std::optional<SettingsLock> settings_;
};

// Stores bytes as the data files of appDir and records version (a version
// line) as DataVer, in settings and in qnd.ini, under locks already taken.
// Before anything is written, each data file and qnd.ini must be one this
// process may replace, and the locks must let the store go on; otherwise
// FileError names the first file that is not ("ファイル %s を作成できません"
// for a data file, "%s に書き込めません" for qnd.ini) and nothing changes. A
// temporary file that cannot be written (a full disk), or DataVer, throws
// that file's error and leaves every file and settings as they were. Once
// DataVer is recorded the store is bound to finish: a rename that fails
// throws and leaves the journal, and the next start-up finishes the store.
// lastSaved, when given, is what this copy last read from qnd.ini or saved
// to it: DataVer is then written over the file as it is now (SaveSettings),
// so another copy's settings survive.
void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings, const StoreLocks& locks,
                      const StoreStepHook& afterStep = nullptr, Settings* lastSaved = nullptr);
// The same, waiting on the calling thread for as long as another copy holds
// the locks.
void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings,
                      const StoreStepHook& afterStep = nullptr, Settings* lastSaved = nullptr);

} // namespace qnd
