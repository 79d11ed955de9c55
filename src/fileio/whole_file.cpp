#include <fileio/whole_file.h>

#include <fileio/file_error.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <random>
#include <utility>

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

// Closes a descriptor when it goes out of scope, unless released first.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    // Closes now and tells whether the close succeeded: on some file systems
    // a write error only shows up here.
    bool Close()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    std::string stem = FolderOf(path) + "/." + NameOf(path) + ".";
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
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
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
    SyncFolder(FolderOf(path));
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

bool CanOpenForReading(const std::string& path)
{
    return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)).Get() >= 0;
}

std::optional<FileText> FileText::Read(const std::string& path, std::optional<FileText> room)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0)
        return std::nullopt;
    FileText text;
    if (status.st_size <= 0)
        return text; // an empty file, or one whose size the system does not know: nothing to map
    const auto size = static_cast<std::size_t>(status.st_size);
    if (room && room->capacity_ >= size) {
        text = std::move(*room);
        text.size_ = 0;
        text.KeepPages(size);
    } else {
        room.reset(); // the old pages go before the new ones come
        void* mapping =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return std::nullopt;
#ifdef MADV_HUGEPAGE
        // Huge pages, where the system gives them, make both the read's page
        // faults and the release of a large card list a few hundred times fewer.
        if (size >= kHugePageWorthIt)
            ::madvise(mapping, size, MADV_HUGEPAGE);
#endif
        text.data_ = static_cast<char*>(mapping);
        text.capacity_ = size;
    }
    while (text.size_ < size) {
        ssize_t got = ::read(fd.Get(), text.data_ + text.size_, size - text.size_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // the file shrank since it was opened
        text.size_ += static_cast<std::size_t>(got);
    }
    return text;
}

void FileText::KeepPages(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (bytes + page - 1) / page * page;
    if (kept < capacity_ && ::munmap(data_ + kept, capacity_ - kept) == 0)
        capacity_ = kept;
    if (capacity_ == 0)
        data_ = nullptr;
}

void FileText::Shrink(std::size_t size)
{
    if (size >= size_)
        return;
    size_ = size;
    KeepPages(size);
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

std::string WriteTemporaryBeside(const std::string& target, std::string_view bytes,
                                 const std::string& errorText)
{
    TempFile temp = CreateTempFile(target);
    if (temp.fd < 0)
        throw FileError(errorText);
    Descriptor fd(temp.fd);
    if (!WriteTempFile(fd, bytes, target)) {
        ::unlink(temp.path.c_str());
        throw FileError(errorText);
    }
    return temp.path;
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
