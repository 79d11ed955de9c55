#include <fileio/whole_file.h>

#include <fileio/descriptor.h>
#include <fileio/file_error.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qnd {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kHugePageWorthIt = 4 * 1024 * 1024;
constexpr mode_t kNewFileMode = 0666; // the kernel takes the umask off
constexpr mode_t kPermissionBits = 07777;
constexpr int kTempNameAttempts = 100;
constexpr std::string_view kTempSuffixChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffixLength = 6;
// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

std::string RandomSuffix(std::random_device& random)
{
    std::uniform_int_distribution<std::size_t> pick(0, kTempSuffixChars.size() - 1);
    std::string suffix(kTempSuffixLength, ' ');
    for (char& c : suffix)
        c = kTempSuffixChars[pick(random)];
    return suffix;
}

struct TempFile {
    int fd = -1;
    std::string path;
};

// Creates ".<name>.XXXXXX" beside the target. We open it ourselves with
// O_EXCL and mode 0666 instead of calling mkstemp (which makes 0600) so that
// the kernel applies the umask to a new file: reading the umask would mean
// changing it for a moment, for every thread of the process.
TempFile CreateTempFile(const std::string& path)
{
    std::random_device random;
    std::string stem = FolderOfPath(path) + "/." + NameOfPath(path) + ".";
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        std::string tempPath = stem + RandomSuffix(random);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0)
            return {fd, tempPath};
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    return {};
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Gives the temporary file the old file's permission bits; a new file keeps
// the bits it was created with.
bool CopyPermissions(int fd, const std::string& oldPath)
{
    struct stat oldStat {};
    if (::stat(oldPath.c_str(), &oldStat) != 0)
        return errno == ENOENT;
    struct stat tempStat {};
    if (::fstat(fd, &tempStat) != 0)
        return false;
    mode_t wanted = oldStat.st_mode & kPermissionBits;
    // Skipping an fchmod that changes nothing keeps file systems without
    // permission bits (which may refuse fchmod) writable.
    if ((tempStat.st_mode & kPermissionBits) == wanted)
        return true;
    return ::fchmod(fd, wanted) == 0;
}

bool WriteTempFile(Descriptor& fd, std::string_view bytes, const std::string& oldPath)
{
    return WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 &&
           CopyPermissions(fd.Get(), oldPath) && fd.Close();
}

// The file a path names in the end: a symbolic link is followed, link by
// link, to the file it points at, which need not exist yet. Replacing that
// file keeps the link a link. Nothing when the links loop or cannot be read.
std::optional<std::string> FinalTarget(std::string path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : FolderOfPath(path) + "/" + target;
    }
    return std::nullopt;
}

// A rename needs only the folder's write permission, so an existing file
// that the user made read-only would be replaced all the same. The kernel is
// asked whether it would open the file for writing (with the effective ids,
// so root, a read-only mount or an immutable file answer as a write would).
bool MayReplace(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Makes the rename itself durable. The new content is in place by now, so a
// folder that cannot be synced (some file systems refuse it) is no failure.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary file goes beside path, so the rename stays in one folder.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& errorText)
{
    TempFile temp = CreateTempFile(path);
    if (temp.fd < 0)
        throw FileError(errorText);
    Descriptor fd(temp.fd);
    if (!WriteTempFile(fd, bytes, path) || ::rename(temp.path.c_str(), path.c_str()) != 0) {
        ::unlink(temp.path.c_str());
        throw FileError(errorText);
    }
    SyncFolder(FolderOfPath(path));
}

// A descriptor of the regular file at path, or of nothing (-1). O_NONBLOCK
// makes opening a FIFO return at once; reading a regular file ignores it.
int OpenRegularFile(const std::string& path, struct stat& status)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    const int kept = fd.Get();
    fd.Release();
    return kept;
}

} // namespace

std::optional<std::string> ReadFailureMessage(ReadResult result, const std::string& path)
{
    switch (result.Status()) {
    case ReadStatus::TooLarge:
        return FormatFileMessage(kTooLargeMessage, path);
    case ReadStatus::OutOfMemory:
        return std::string(kOutOfMemoryMessage);
    case ReadStatus::Read:
    case ReadStatus::Unreadable:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    struct stat status {};
    Descriptor fd(OpenRegularFile(path, status));
    if (fd.Get() < 0)
        return std::nullopt;
    std::string bytes;
    std::array<char, kReadChunk> chunk;
    for (;;) {
        ssize_t got = ::read(fd.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

std::optional<FileText> FileText::Read(const std::string& path)
{
    ReadStatus status = ReadStatus::Read;
    return Read(path, std::numeric_limits<std::size_t>::max(), status);
}

namespace {

// A piece of a file is only worth a thread of its own when reading it takes
// longer than waking one.
constexpr std::size_t kBytesPerReadPieceAtLeast = 4 * 1024 * 1024;

// Reads up to the n bytes of fd from offset into to; the bytes read, fewer
// where the file ends first, or nothing on a read error.
std::optional<std::size_t> ReadAt(int fd, char* to, std::size_t n, std::size_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // the file shrank since it was opened
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The bytes of [0, n) of fd read in pieces on the runner's threads; how many
// lie there one after the other from the start (fewer than n where the file
// shrank), or nothing on a read error.
std::optional<std::size_t> ReadInPieces(int fd, char* to, std::size_t n, const PartRunner& runner,
                                        std::size_t pieces)
{
    const std::size_t piece = (n + pieces - 1) / pieces;
    std::vector<std::size_t> got(pieces);
    std::vector<char> failed(pieces); // not vector<bool>: each thread writes its own
    runner(pieces, [&](std::size_t k) {
        const std::size_t from = std::min(n, k * piece);
        const std::optional<std::size_t> read =
            ReadAt(fd, to + from, std::min(piece, n - from), from);
        failed[k] = !read;
        got[k] = read.value_or(0);
    });
    std::size_t size = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
        if (failed[k])
            return std::nullopt;
        size += got[k];
        if (got[k] < std::min(piece, n - std::min(n, k * piece)))
            break; // the file ends inside this piece
    }
    return size;
}

} // namespace

std::optional<FileText> FileText::Read(const std::string& path, std::size_t maxBytes,
                                       ReadStatus& status, const PartRunner* runner,
                                       std::size_t pieces)
{
    status = ReadStatus::Unreadable;
    struct stat info {};
    Descriptor fd(OpenRegularFile(path, info));
    if (fd.Get() < 0)
        return std::nullopt;
    FileText text;
    status = ReadStatus::Read;
    if (info.st_size <= 0)
        return text; // an empty file, or one whose size the system does not know: nothing to map
    const auto capacity = static_cast<std::size_t>(info.st_size);
    if (capacity > maxBytes) {
        status = ReadStatus::TooLarge;
        return std::nullopt;
    }
    void* mapping =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        status = errno == ENOMEM ? ReadStatus::OutOfMemory : ReadStatus::Unreadable;
        return std::nullopt;
    }
#ifdef MADV_HUGEPAGE
    // Huge pages, where the system gives them, make both the read's page
    // faults and the release of a large card list a few hundred times fewer.
    if (capacity >= kHugePageWorthIt)
        ::madvise(mapping, capacity, MADV_HUGEPAGE);
#endif
    text.data_ = static_cast<char*>(mapping);
    text.capacity_ = capacity;
    pieces = std::clamp<std::size_t>(capacity / kBytesPerReadPieceAtLeast, 1, pieces);
    const std::optional<std::size_t> size =
        runner != nullptr && pieces > 1
            ? ReadInPieces(fd.Get(), text.data_, capacity, *runner, pieces)
            : ReadAt(fd.Get(), text.data_, capacity, 0);
    if (!size) {
        status = ReadStatus::Unreadable;
        return std::nullopt;
    }
    text.size_ = *size;
    return text;
}

void FileText::Shrink(std::size_t size)
{
    if (size >= size_)
        return;
    size_ = size;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (size + page - 1) / page * page;
    if (kept < capacity_ && ::munmap(data_ + kept, capacity_ - kept) == 0)
        capacity_ = kept;
    if (capacity_ == 0)
        data_ = nullptr;
}

FileText::FileText(FileText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , capacity_(std::exchange(other.capacity_, 0))
    , size_(std::exchange(other.size_, 0))
{
}

FileText& FileText::operator=(FileText&& other) noexcept
{
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

FileText::~FileText()
{
    Unmap();
}

void FileText::Unmap() noexcept
{
    if (capacity_ > 0)
        ::munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::string& errorText)
{
    const std::optional<std::string> target = FinalTarget(path);
    if (!target || !MayReplace(*target))
        throw FileError(errorText);
    ReplaceFile(*target, bytes, errorText);
}

std::optional<std::string> ReplacementTarget(const std::string& path)
{
    return FinalTarget(path);
}

bool MayReplaceFile(const std::string& target)
{
    return MayReplace(target);
}

std::string TemporaryPathBeside(const std::string& target)
{
    std::random_device random;
    return FolderOfPath(target) + "/." + NameOfPath(target) + "." + RandomSuffix(random);
}

void WriteTemporaryAt(const std::string& temporary, const std::string& target,
                      std::string_view bytes, const std::string& errorText)
{
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
    if (fd.Get() < 0)
        throw FileError(errorText);
    if (!WriteTempFile(fd, bytes, target)) {
        ::unlink(temporary.c_str());
        throw FileError(errorText);
    }
}

std::string FolderOfPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTemporaryBeside(const std::string& temporary, const std::string& target)
{
    return FolderOfPath(temporary) == FolderOfPath(target) &&
           IsTemporaryNameFor(NameOfPath(temporary), NameOfPath(target));
}

bool IsTemporaryNameFor(std::string_view fileName, std::string_view name)
{
    if (fileName.size() != name.size() + 2 + kTempSuffixLength || !fileName.starts_with('.'))
        return false;
    fileName.remove_prefix(1);
    if (!fileName.starts_with(name) || fileName[name.size()] != '.')
        return false;
    return fileName.substr(name.size() + 1).find_first_not_of(kTempSuffixChars) ==
           std::string_view::npos;
}

void SyncFolderEntries(const std::string& folder)
{
    SyncFolder(folder);
}

} // namespace qnd
