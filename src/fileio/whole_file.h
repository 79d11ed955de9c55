#pragma once
// Reading and replacing whole files. Replacement is atomic: the new content
// goes to a temporary file in the same folder, is flushed to the disk and then
// renamed over the old file, so a full disk or a crash leaves either the old
// file or the new one, never a truncated mix.

#include <fileio/part_runner.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// Only a regular file is read. A FIFO, a device or a folder counts as a file
// that cannot be opened, as a missing one does: it is opened without waiting
// (a FIFO with no writer would hold the open, and a read, for good) and looked
// at on the opened descriptor, so nothing can be swapped in between.

// Why a whole file was read or not.
enum class ReadStatus {
    Read,
    Unreadable,  // missing, no access, not a regular file, or a read error
    TooLarge,    // larger than the limit the reader was given
    OutOfMemory, // no memory for its bytes
};

// A status that tests true exactly when the file was read, so that a caller
// that only needs to know whether can go on asking just that.
class ReadResult {
public:
    constexpr ReadResult(ReadStatus status) : status_(status) {} // NOLINT: a status is a result
    constexpr ReadStatus Status() const { return status_; }
    constexpr explicit operator bool() const { return status_ == ReadStatus::Read; }
    constexpr bool operator==(const ReadResult&) const = default;

private:
    ReadStatus status_;
};

// The message a failed read of path is worth, or nothing for a file that
// simply cannot be opened: the program runs on without it, silently.
std::optional<std::string> ReadFailureMessage(ReadResult result, const std::string& path);

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The bytes of a whole file in memory of their own, for the card files of a
// hundred thousand lines: a large file goes into huge pages where the system
// gives them, which costs a fraction of taking a page fault for each small
// page, and makes releasing the memory as cheap. The size is the file's size
// when it was opened.
class FileText {
public:
    // Nothing when the file cannot be opened or read.
    static std::optional<FileText> Read(const std::string& path);
    // The same, saying why not in status; a file of more than maxBytes is
    // not read at all. With a runner, a large file is read in up to pieces
    // pieces at once on its threads, each straight into its place.
    static std::optional<FileText> Read(const std::string& path, std::size_t maxBytes,
                                        ReadStatus& status, const PartRunner* runner = nullptr,
                                        std::size_t pieces = 1);

    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    std::string_view Bytes() const { return {data_, size_}; }
    // Keeps only the first size bytes (size <= Bytes().size()) and gives the
    // whole pages past them back to the system: a file that ends in a long
    // run of NUL bytes holds its text only before them.
    void Shrink(std::size_t size);

private:
    FileText() = default;
    // Gives the mapping back, if there is one, and leaves the text empty.
    void Unmap() noexcept;

    char* data_ = nullptr;
    std::size_t capacity_ = 0; // of the mapping; 0 when there is none
    std::size_t size_ = 0;
};

// Replaces (or creates) the file at path with bytes. An existing file keeps
// its permission bits; a new one gets 0666 less the umask. A symbolic link is
// written through: the file it points at is replaced and the link stays. A
// file this process may not write (read-only to its user) is not replaced,
// although the folder would allow it. On any failure the temporary file is
// removed, the old file is left as it was, and FileError is thrown with
// errorText.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::string& errorText);

// The steps of a replacement, for a store that changes several files as one
// set: each new content is first written beside its file, and renamed over
// it only once all of them are in place.

// The file a replacement of path writes: path itself, or the file its
// symbolic links point at in the end. Nothing when the links loop or cannot
// be read.
std::optional<std::string> ReplacementTarget(const std::string& path);

// True when this process may replace target (a ReplacementTarget): it is
// missing, or the kernel would open it for writing.
bool MayReplaceFile(const std::string& target);

// A fresh name for a temporary file beside target (".<name>.XXXXXX"), not
// yet made: a store records it before writing the file, so that a crash at
// any moment leaves no temporary file it cannot find again.
std::string TemporaryPathBeside(const std::string& target);

// Makes the new file temporary (a TemporaryPathBeside of target; one that is
// there already is never touched) holding bytes, flushed to the disk and
// carrying target's permission bits. On failure nothing is left behind and
// FileError is thrown with errorText.
void WriteTemporaryAt(const std::string& temporary, const std::string& target,
                      std::string_view bytes, const std::string& errorText);

// The folder of a path without its last '/' ("." for a bare name, "/" for
// a file in the root), and its last part.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// True when fileName (a name without folder) is the name of a temporary
// file made beside a file named name: ".<name>." and six letters or digits.
bool IsTemporaryNameFor(std::string_view fileName, std::string_view name);
// True when temporary is such a file in target's own folder.
bool IsTemporaryBeside(const std::string& temporary, const std::string& target);

// Makes the renames and removals in folder durable; a folder that cannot be
// synced is no failure.
void SyncFolderEntries(const std::string& folder);

} // namespace qnd
