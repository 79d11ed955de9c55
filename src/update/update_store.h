#pragma once
// Storing the four data files of an update as one set, and, at start-up,
// finishing or clearing away what a crash left of a store.
//
// The store writes each new file to a temporary file beside its final name
// and flushes it to the disk; then it writes the journal, which names the
// temporary files, their final names and the new version; then it renames
// the files into place, records DataVer and removes the journal. Start-up
// recovery finishes a store whose journal is complete and clears away every
// other leftover of one, so after a crash or a power cut at any moment the
// data files are all old or all new, and DataVer matches them.
//
// The store and the recovery hold a lock on the data folder, so a second
// copy of the program starting up never clears away the files of a store
// still running in the first.
#include <fileio/data_files.h>
#include <settings/settings.h>

#include <array>
#include <functional>
#include <string>

namespace qnd {

// In the data folder while a store renames its files.
inline constexpr const char* kUpdateJournalName = "qnd_update.journal";

// The new bytes of each data file, in the order of kUpdateDataFiles.
using UpdateFileBytes = std::array<std::string, kUpdateDataFiles.size()>;

// The store's steps, each reported once done (a file step once per file).
enum class StoreStep {
    TemporaryWritten,
    JournalWritten,
    Renamed,
    VersionRecorded,
    JournalRemoved,
};
// Told after each step; the tests stop the store there.
using StoreStepHook = std::function<void(StoreStep)>;

// Stores bytes as the data files of appDir and records version as DataVer
// (in settings and in qnd.ini). Before anything is written, each data file
// and qnd.ini must be one this process may replace; otherwise FileError
// names the first that is not ("ファイル %s を作成できません" for a data file,
// "%s に書き込めません" for qnd.ini) and nothing changes. A temporary file
// that cannot be written (a full disk) throws that file's "ファイル %s を作成
// できません" and leaves every file as it was. Once the journal is written
// the store is bound to finish: a failure after it throws and leaves the
// journal, and the next start-up finishes the store. lastSaved, when given,
// is what this copy last read from qnd.ini or saved to it: DataVer is then
// written over the file as it is now (SaveSettings), so another copy's
// settings survive.
void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings,
                      const StoreStepHook& afterStep = nullptr, Settings* lastSaved = nullptr);

enum class Recovery {
    NothingLeft,   // no journal and no temporary file of a store
    Finished,      // a complete journal: its files renamed, DataVer recorded
    ClearedAway,   // leftovers removed; the data files were not touched
    OtherCopyBusy, // another copy holds the folder; nothing looked at
};

// Run at start-up, before any file of appDir is read. A complete journal
// whose files are all still to be renamed, or were renamed before the crash,
// is finished. Anything else is cleared away: an incomplete journal, and
// each temporary file of a data file or of the journal (".<name>.XXXXXX")
// that no finished journal names. Nothing else in appDir is touched. A
// rename or DataVer that cannot be written throws FileError and keeps the
// journal for the next start.
Recovery RecoverUnfinishedUpdate(const std::string& appDir);

} // namespace qnd
