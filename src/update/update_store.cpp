#include <update/update_store.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <update/update_manifest.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qnd {

namespace {

constexpr std::size_t kFileCount = kUpdateDataFiles.size();

// The journal is text, one line per item, each ended by LF:
//     Quendle update journal 1
//     version <hex>
//     file <hex of the temporary file> <hex of the final name> <size> <SHA-256>   (four)
//     end <SHA-256 of every byte before this line>
// Versions and paths may hold any byte, so they are written in hexadecimal.
// A name without '/' lies in the data folder. The end line makes a journal
// cut anywhere, or damaged, count as incomplete.
constexpr std::string_view kJournalHeader = "Quendle update journal 1";
constexpr std::string_view kVersionKey = "version ";
constexpr std::string_view kFileKey = "file ";
constexpr std::string_view kEndKey = "end ";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kSha256HexLength = 64;

struct JournalEntry {
    std::string temporary; // full paths
    std::string target;
    std::uint64_t size = 0;
    std::string sha256;
};

struct Journal {
    std::string version;
    std::vector<JournalEntry> entries;
};

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex(std::string_view bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0f];
    }
    return hex;
}

std::optional<std::string> FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const auto high = kHexDigits.find(hex[at]);
        const auto low = kHexDigits.find(hex[at + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

bool IsSha256Hex(std::string_view text)
{
    return text.size() == kSha256HexLength &&
           text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

// A path as the journal names it: relative when it lies in the data folder,
// so that a data folder moved after a crash is still recovered.
std::string JournalName(const std::string& appDir, const std::string& path)
{
    if (path.starts_with(appDir) && path.find('/', appDir.size()) == std::string::npos)
        return path.substr(appDir.size());
    return path;
}

std::string FullPath(const std::string& appDir, const std::string& name)
{
    return name.find('/') == std::string::npos ? appDir + name : name;
}

std::string ComposeJournal(const std::string& appDir, const Journal& journal)
{
    std::string text(kJournalHeader);
    text += "\n";
    text += std::string(kVersionKey) + Hex(journal.version) + "\n";
    for (const JournalEntry& entry : journal.entries)
        text += std::string(kFileKey) + Hex(JournalName(appDir, entry.temporary)) + " " +
                Hex(JournalName(appDir, entry.target)) + " " + std::to_string(entry.size) + " " +
                entry.sha256 + "\n";
    text += std::string(kEndKey) + Sha256Hex(text) + "\n";
    return text;
}

// The lines of text, each of which must end with LF.
std::optional<std::vector<std::string_view>> JournalLines(std::string_view text)
{
    if (!text.ends_with('\n'))
        return std::nullopt;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto blank = line.find(' ');
        fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

std::optional<JournalEntry> ParseEntry(const std::string& appDir, std::string_view line)
{
    if (!line.starts_with(kFileKey))
        return std::nullopt;
    const std::vector<std::string_view> fields = Fields(line.substr(kFileKey.size()));
    if (fields.size() != 4 || !IsSha256Hex(fields[3]))
        return std::nullopt;
    const auto temporary = FromHex(fields[0]);
    const auto target = FromHex(fields[1]);
    JournalEntry entry;
    const auto [end, error] =
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), entry.size);
    if (!temporary || !target || temporary->empty() || target->empty() || error != std::errc() ||
        end != fields[2].data() + fields[2].size())
        return std::nullopt;
    entry.temporary = FullPath(appDir, *temporary);
    entry.target = FullPath(appDir, *target);
    entry.sha256 = std::string(fields[3]);
    // Only a temporary file of ours, beside the file it replaces, is ever
    // renamed.
    if (FolderOf(entry.temporary) != FolderOf(entry.target) ||
        !IsTemporaryNameFor(NameOf(entry.temporary), NameOf(entry.target)))
        return std::nullopt;
    return entry;
}

// The journal when it is complete; nothing when it is cut or damaged.
std::optional<Journal> ParseJournal(const std::string& appDir, std::string_view text)
{
    const auto lines = JournalLines(text);
    if (!lines || lines->size() != kFileCount + 3)
        return std::nullopt;
    const std::string_view endLine = lines->back();
    const std::string_view body = text.substr(0, text.size() - endLine.size() - 1);
    if (!endLine.starts_with(kEndKey) || endLine.substr(kEndKey.size()) != Sha256Hex(body))
        return std::nullopt;
    if ((*lines)[0] != kJournalHeader || !(*lines)[1].starts_with(kVersionKey))
        return std::nullopt;
    const auto version = FromHex((*lines)[1].substr(kVersionKey.size()));
    if (!version)
        return std::nullopt;
    Journal journal{*version, {}};
    for (std::size_t i = 0; i < kFileCount; ++i) {
        auto entry = ParseEntry(appDir, (*lines)[2 + i]);
        if (!entry)
            return std::nullopt;
        journal.entries.push_back(std::move(*entry));
    }
    return journal;
}

// Holds an exclusive lock on the data folder while it lives, so that a
// store and a recovery in two copies of the program never overlap.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Opened() const { return fd_ >= 0; }
    // Waits for a store of another copy to end.
    void Wait() const
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // False only when another copy holds the lock. A file system that
    // refuses the lock itself does not stop the recovery: it then runs as
    // it would with one copy.
    bool TryNow() const
    {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        return errno != EWOULDBLOCK;
    }

private:
    int fd_;
};

// Removes the temporary files written so far unless the journal now names
// them.
class TemporaryFiles {
public:
    TemporaryFiles() = default;
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;
    ~TemporaryFiles()
    {
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
    }
    void Add(std::string path) { paths_.push_back(std::move(path)); }
    void Keep() { paths_.clear(); }

private:
    std::vector<std::string> paths_;
};

std::string CannotCreate(const std::string& path)
{
    return FormatFileMessage(kCannotCreateMessage, path);
}

// The file a replacement of path writes, which this process must be allowed
// to write; otherwise FileError with errorText.
std::string WritableTarget(const std::string& path, const std::string& errorText)
{
    const std::optional<std::string> target = ReplacementTarget(path);
    if (!target || !MayReplaceFile(*target))
        throw FileError(errorText);
    return *target;
}

// Every file the store replaces, and the settings it saves, checked before
// anything is written.
std::vector<JournalEntry> CheckedTargets(const std::string& appDir, const UpdateFileBytes& bytes)
{
    std::vector<JournalEntry> entries;
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const std::string path = appDir + kUpdateDataFiles[i].storedName;
        entries.push_back(
            {"", WritableTarget(path, CannotCreate(path)), bytes[i].size(), Sha256Hex(bytes[i])});
    }
    const std::string settingsPath = appDir + kSettingsFileName;
    WritableTarget(settingsPath, FormatFileMessage(kCannotWriteMessage, settingsPath));
    return entries;
}

void SyncTargetFolders(const std::vector<JournalEntry>& entries)
{
    std::set<std::string> folders;
    for (const JournalEntry& entry : entries)
        folders.insert(FolderOf(entry.target));
    for (const std::string& folder : folders)
        SyncFolderEntries(folder);
}

// lastSaved, when given, is what this copy last read or saved, so that the
// save writes DataVer over another copy's settings instead of all of ours.
void RecordVersion(const std::string& appDir, const std::string& version, Settings& settings,
                   Settings* lastSaved)
{
    settings.dataVer = version;
    if (lastSaved)
        SaveSettings(settings, appDir, lastSaved);
    else
        SaveSettings(settings, appDir);
}

// True when path is a file holding exactly the bytes an entry names.
bool HoldsEntryBytes(const std::string& path, const JournalEntry& entry)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return false;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    return bytes && bytes->size() == entry.size && Sha256Hex(*bytes) == entry.sha256;
}

// A store that stopped after its journal: each new file is still in its
// temporary file or already renamed into place.
bool CanFinish(const Journal& journal)
{
    for (const JournalEntry& entry : journal.entries)
        if (!HoldsEntryBytes(entry.temporary, entry) && !HoldsEntryBytes(entry.target, entry))
            return false;
    return true;
}

void Finish(const std::string& appDir, const Journal& journal)
{
    for (const JournalEntry& entry : journal.entries) {
        if (HoldsEntryBytes(entry.temporary, entry) &&
            ::rename(entry.temporary.c_str(), entry.target.c_str()) != 0)
            throw FileError(CannotCreate(entry.target));
    }
    SyncTargetFolders(journal.entries);
    Settings settings = LoadSettings(appDir);
    Settings onDisk = settings;
    if (settings.dataVer != journal.version)
        RecordVersion(appDir, journal.version, settings, &onDisk);
}

// The names whose temporary files belong to the store.
bool IsStoreTemporary(std::string_view fileName)
{
    if (IsTemporaryNameFor(fileName, kUpdateJournalName))
        return true;
    for (const UpdateFile& file : kUpdateDataFiles)
        if (IsTemporaryNameFor(fileName, file.storedName))
            return true;
    return false;
}

// Removes every temporary file of the store in appDir; true when there was
// one. Only plain files of exactly that name pattern are removed.
bool RemoveStoreTemporaries(const std::string& appDir)
{
    namespace fs = std::filesystem;
    std::error_code error;
    bool removed = false;
    for (fs::directory_iterator it(appDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        if (IsStoreTemporary(name) &&
            it->symlink_status(statusError).type() == fs::file_type::regular)
            removed = ::unlink(it->path().c_str()) == 0 || removed;
    }
    return removed;
}

} // namespace

void StoreUpdateFiles(const std::string& appDir, const UpdateFileBytes& bytes,
                      const std::string& version, Settings& settings,
                      const StoreStepHook& afterStep, Settings* lastSaved)
{
    const auto done = [&afterStep](StoreStep step) {
        if (afterStep)
            afterStep(step);
    };
    const FolderLock lock(appDir);
    lock.Wait();
    Journal journal{version, CheckedTargets(appDir, bytes)};

    TemporaryFiles temporaries;
    for (std::size_t i = 0; i < kFileCount; ++i) {
        JournalEntry& entry = journal.entries[i];
        entry.temporary = WriteTemporaryBeside(
            entry.target, bytes[i], CannotCreate(appDir + kUpdateDataFiles[i].storedName));
        temporaries.Add(entry.temporary);
        done(StoreStep::TemporaryWritten);
    }
    // The temporary files' names must be on the disk before a journal that
    // names them.
    SyncTargetFolders(journal.entries);
    const std::string journalPath = appDir + kUpdateJournalName;
    ReplaceFileAtomically(journalPath, ComposeJournal(appDir, journal), CannotCreate(journalPath));
    temporaries.Keep();
    done(StoreStep::JournalWritten);

    for (std::size_t i = 0; i < kFileCount; ++i) {
        const JournalEntry& entry = journal.entries[i];
        if (::rename(entry.temporary.c_str(), entry.target.c_str()) != 0)
            throw FileError(CannotCreate(appDir + kUpdateDataFiles[i].storedName));
        done(StoreStep::Renamed);
    }
    SyncTargetFolders(journal.entries);
    RecordVersion(appDir, version, settings, lastSaved);
    done(StoreStep::VersionRecorded);
    ::unlink(journalPath.c_str());
    SyncFolderEntries(appDir);
    done(StoreStep::JournalRemoved);
}

Recovery RecoverUnfinishedUpdate(const std::string& appDir)
{
    const FolderLock lock(appDir);
    if (!lock.Opened())
        return Recovery::NothingLeft;
    if (!lock.TryNow())
        return Recovery::OtherCopyBusy;

    Recovery result = Recovery::NothingLeft;
    const std::string journalPath = appDir + kUpdateJournalName;
    std::error_code error;
    if (std::filesystem::symlink_status(journalPath, error).type() !=
        std::filesystem::file_type::not_found) {
        const std::optional<std::string> text = ReadWholeFile(journalPath);
        const std::optional<Journal> journal =
            text ? ParseJournal(appDir, *text) : std::optional<Journal>();
        if (journal && CanFinish(*journal)) {
            Finish(appDir, *journal);
            result = Recovery::Finished;
        } else {
            // Nothing of it was renamed, or what was can no longer be
            // completed: its temporary files go.
            if (journal)
                for (const JournalEntry& entry : journal->entries)
                    ::unlink(entry.temporary.c_str());
            result = Recovery::ClearedAway;
        }
        ::unlink(journalPath.c_str());
    }
    if (RemoveStoreTemporaries(appDir) && result == Recovery::NothingLeft)
        result = Recovery::ClearedAway;
    if (result != Recovery::NothingLeft)
        SyncFolderEntries(appDir);
    return result;
}

} // namespace qnd
