#include <update/update_store.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <update/update_manifest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qnd {

namespace {

constexpr std::size_t kFileCount = kUpdateDataFiles.size();
// How often the blocking store tries the locks again.
constexpr std::chrono::milliseconds kLockRetry{10};

void Report(const StoreStepHook& afterStep, StoreStep step)
{
    if (afterStep)
        afterStep(step);
}

// The pair's state, the worse of the two.
LockState Combined(LockState folder, LockState settings)
{
    if (folder == LockState::Busy || settings == LockState::Busy)
        return LockState::Busy;
    if (settings == LockState::Unavailable)
        return LockState::Unavailable;
    if (folder == LockState::Held && settings == LockState::Held)
        return LockState::Held;
    return LockState::Unsupported;
}

// Removes the files the store has made (and its journal) unless the store
// has come so far that the next start finishes it.
class Undo {
public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    ~Undo()
    {
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
    }
    void Add(std::string path) { paths_.push_back(std::move(path)); }
    void Keep() { paths_.clear(); }

private:
    std::vector<std::string> paths_;
};

// The file a replacement of path writes, which this process must be allowed
// to write; otherwise FileError with errorText.
std::string WritableTarget(const std::string& path, const std::string& errorText)
{
    const std::optional<std::string> target = ReplacementTarget(path);
    if (!target || !MayReplaceFile(*target))
        throw FileError(errorText);
    return *target;
}

// Every file the store replaces, with a fresh temporary name beside each,
// and the settings it saves, checked before anything is written.
Journal PlannedJournal(const std::string& appDir, const UpdateFileBytes& bytes,
                       const std::string& version)
{
    Journal journal{version, {}};
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const std::string path = appDir + kUpdateDataFiles[i].storedName;
        const std::string target = WritableTarget(path, CannotCreateText(path));
        journal.entries[i] = {TemporaryPathBeside(target), target, bytes[i].size(),
                              Sha256Hex(bytes[i])};
    }
    const std::string settingsPath = appDir + kSettingsFileName;
    WritableTarget(settingsPath, FormatFileMessage(kCannotWriteMessage, settingsPath));
    return journal;
}

void SyncTargetFolders(const Journal& journal)
{
    std::set<std::string> folders;
    for (const JournalEntry& entry : journal.entries)
        folders.insert(FolderOfPath(entry.target));
    for (const std::string& folder : folders)
        SyncFolderEntries(folder);
}

// DataVer changes in memory only once it is on the disk.
void RecordVersion(const std::string& appDir, const std::string& version, Settings& settings,
                   Settings* lastSaved, const StoreLocks& locks)
{
    Settings recorded = settings;
    recorded.dataVer = version;
    SaveSettings(recorded, appDir, lastSaved, locks.Settings());
    settings.dataVer = version;
}

// Each new file in the temporary file the journal names for it, on the disk
// with its name before DataVer names its version.
void WriteTemporaries(const std::string& appDir, const Journal& journal,
                      const UpdateFileBytes& bytes, Undo& undo, const StoreStepHook& afterStep)
{
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const JournalEntry& entry = journal.entries[i];
        WriteTemporaryAt(entry.temporary, entry.target, bytes[i],
                         CannotCreateText(appDir + kUpdateDataFiles[i].storedName));
        undo.Add(entry.temporary);
        Report(afterStep, StoreStep::TemporaryWritten);
    }
    SyncTargetFolders(journal);
}

void RenameIntoPlace(const std::string& appDir, const Journal& journal,
                     const StoreStepHook& afterStep)
{
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const JournalEntry& entry = journal.entries[i];
        if (::rename(entry.temporary.c_str(), entry.target.c_str()) != 0)
            throw FileError(CannotCreateText(appDir + kUpdateDataFiles[i].storedName));
        Report(afterStep, StoreStep::Renamed);
    }
    SyncTargetFolders(journal);
}

} // namespace

StoreLocks::StoreLocks(const std::string& appDir)
    : appDir_(appDir)
    , folder_(::open(appDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    // A folder that cannot be opened to lock has no lock to give.
    , folderState_(folder_.Get() >= 0 ? TryLockDescriptor(folder_.Get()) : LockState::Unsupported)
{
}

LockState StoreLocks::TryFolder()
{
    if (folderState_ == LockState::Busy)
        folderState_ = TryLockDescriptor(folder_.Get());
    return folderState_;
}

LockState StoreLocks::TakeSettings(std::chrono::milliseconds wait)
{
    if (!MayGoOn(folderState_))
        return folderState_;
    if (!settings_)
        settings_.emplace(appDir_, wait);
    return State();
}

LockState StoreLocks::State() const
{
    return Combined(folderState_, settings_ ? settings_->State() : LockState::Busy);
}

void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings, const StoreLocks& locks,
                      const StoreStepHook& afterStep, Settings* lastSaved)
{
    const std::string settingsPath = appDir + kSettingsFileName;
    if (!MayGoOn(locks.State()))
        throw FileError(FormatFileMessage(kCannotWriteMessage, settingsPath));
    const Journal journal = PlannedJournal(appDir, bytes, version);
    const std::string journalPath = appDir + kUpdateJournalName;
    const std::string journalText = ComposeJournal(appDir, journal);
    // A journal the recovery would not take must never be relied on.
    if (!IsVersionLine(version) || journalText.size() > kMaxJournalBytes)
        throw FileError(CannotCreateText(journalPath));

    {
        // Every file made from here on is named in the journal before it
        // exists, and goes again if DataVer cannot be recorded.
        Undo undo;
        ReplaceFileAtomically(journalPath, journalText, CannotCreateText(journalPath));
        undo.Add(journalPath);
        Report(afterStep, StoreStep::JournalWritten);
        WriteTemporaries(appDir, journal, bytes, undo, afterStep);
        RecordVersion(appDir, version, settings, lastSaved, locks);
        undo.Keep();
        Report(afterStep, StoreStep::VersionRecorded);
    }
    RenameIntoPlace(appDir, journal, afterStep);
    ::unlink(journalPath.c_str());
    SyncFolderEntries(appDir);
    Report(afterStep, StoreStep::JournalRemoved);
}

void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings,
                      const StoreStepHook& afterStep, Settings* lastSaved)
{
    StoreLocks locks(appDir);
    while (locks.TryFolder() == LockState::Busy)
        std::this_thread::sleep_for(kLockRetry);
    locks.TakeSettings(kSettingsLockWait);
    StoreUpdateFiles(appDir, bytes, version, settings, locks, afterStep, lastSaved);
}

} // namespace qnd
