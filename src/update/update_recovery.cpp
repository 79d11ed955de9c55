#include <update/update_recovery.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <settings/settings.h>
#include <update/update_journal.h>
#include <update/update_manifest.h>
#include <update/update_store.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <system_error>

#include <cstdio>

#include <unistd.h>

namespace qnd {

namespace {

// A save holds the settings lock for milliseconds; start-up waits this
// long for one of another copy to end.
constexpr std::chrono::milliseconds kRecoverySettingsWait{2000};

// The names whose temporary files are the store's: the data files and the
// journal.
constexpr auto kStoreFileNames = [] {
    std::array<std::string_view, kJournalFileCount + 1> names{};
    for (std::size_t i = 0; i < kJournalFileCount; ++i)
        names[i] = kUpdateDataFiles[i].storedName;
    names[kJournalFileCount] = kUpdateJournalName;
    return names;
}();
constexpr std::array<std::string_view, 1> kSettingsFileNames{kSettingsFileName};

// Takes the folder's lock at once or not at all (a store of another copy
// holds it for as long as it runs), and the settings lock within a save's
// time.
LockState TakeRecoveryLocks(StoreLocks& locks)
{
    if (locks.FolderState() == LockState::Busy)
        return LockState::Busy;
    return locks.TakeSettings(kRecoverySettingsWait);
}

// True when path is a plain file holding exactly the bytes an entry names.
bool HoldsEntryBytes(const std::string& path, const JournalEntry& entry)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) ||
        std::filesystem::file_size(path, error) != entry.size || error)
        return false;
    // Read only once its size agrees: a large old card list is not read.
    const std::optional<std::string> bytes = ReadWholeFile(path);
    return bytes && bytes->size() == entry.size && Sha256Hex(*bytes) == entry.sha256;
}

// A store that stopped once its new files were all written: each is still
// in its temporary file or already renamed into place.
bool CanFinish(const Journal& journal)
{
    for (const JournalEntry& entry : journal.entries)
        if (!HoldsEntryBytes(entry.temporary, entry) && !HoldsEntryBytes(entry.target, entry))
            return false;
    return true;
}

void Finish(const std::string& appDir, const Journal& journal, const StoreLocks& locks)
{
    std::set<std::string> folders;
    for (const JournalEntry& entry : journal.entries) {
        if (HoldsEntryBytes(entry.temporary, entry) &&
            ::rename(entry.temporary.c_str(), entry.target.c_str()) != 0)
            throw FileError(CannotCreateText(entry.target));
        folders.insert(FolderOfPath(entry.target));
    }
    for (const std::string& folder : folders)
        SyncFolderEntries(folder);
    Settings settings = LoadSettings(appDir);
    if (settings.dataVer == journal.version)
        return;
    // Only DataVer is written: the rest of the file stays as it is.
    Settings onDisk = settings;
    settings.dataVer = journal.version;
    SaveSettings(settings, appDir, &onDisk, locks.Settings());
}

// Finishes or clears away the journal, if there is one.
Recovery SettleJournal(const std::string& appDir, const StoreLocks& locks)
{
    const std::string journalPath = appDir + kUpdateJournalName;
    std::error_code error;
    if (std::filesystem::symlink_status(journalPath, error).type() ==
        std::filesystem::file_type::not_found)
        return Recovery::NothingLeft;
    // One of more than a journal's size is not read at all.
    ReadStatus status = ReadStatus::Read;
    const std::optional<FileText> text = FileText::Read(journalPath, kMaxJournalBytes, status);
    const std::optional<Journal> journal =
        text ? ReadJournal(appDir, text->Bytes(), DataFileTargets(appDir)) : std::nullopt;
    Recovery result = Recovery::ClearedAway;
    if (journal && CanFinish(*journal)) {
        Finish(appDir, *journal, locks);
        result = Recovery::Finished;
    } else if (journal) {
        // Not every new file was written, so none was renamed: they go.
        for (const JournalEntry& entry : journal->entries)
            ::unlink(entry.temporary.c_str());
    }
    ::unlink(journalPath.c_str());
    return result;
}

bool IsTemporaryOfAny(std::string_view fileName, std::span<const std::string_view> names)
{
    for (const std::string_view name : names)
        if (IsTemporaryNameFor(fileName, name))
            return true;
    return false;
}

// Removes every plain file in appDir whose name is a temporary file's of one
// of names; true when there was one.
bool RemoveTemporariesOf(const std::string& appDir, std::span<const std::string_view> names)
{
    namespace fs = std::filesystem;
    std::error_code error;
    bool removed = false;
    for (fs::directory_iterator it(appDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        if (IsTemporaryOfAny(name, names) &&
            it->symlink_status(statusError).type() == fs::file_type::regular)
            removed = ::unlink(it->path().c_str()) == 0 || removed;
    }
    return removed;
}

} // namespace

Recovery RecoverUnfinishedUpdate(const std::string& appDir)
{
    StoreLocks locks(appDir);
    const LockState state = TakeRecoveryLocks(locks);
    if (state == LockState::Busy)
        return Recovery::OtherCopyBusy;

    Recovery result = SettleJournal(appDir, locks);
    bool removed = RemoveTemporariesOf(appDir, kStoreFileNames);
    // A save of another copy is never cut short: its file goes only when
    // the settings lock says no save is running.
    if (MayGoOn(state))
        removed = RemoveTemporariesOf(appDir, kSettingsFileNames) || removed;
    if (removed && result == Recovery::NothingLeft)
        result = Recovery::ClearedAway;
    if (result != Recovery::NothingLeft)
        SyncFolderEntries(appDir);
    return result;
}

} // namespace qnd
