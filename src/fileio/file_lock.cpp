#include <fileio/file_lock.h>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qnd {

namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr mode_t kLockFileMode = 0666; // the kernel takes the umask off
// How often a lock another copy holds is tried again.
constexpr std::chrono::milliseconds kRetryInterval{10};

// Never waits in open: a FIFO put there opens at once, and a lock file that
// may only be read still takes a lock.
int OpenLockFile(const std::string& path)
{
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

LockState TryLockDescriptor(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockState::Held;
        switch (errno) {
        case EINTR:
            continue;
        case EWOULDBLOCK:
            return LockState::Busy;
        case EBADF:
            return LockState::Unavailable;
        default:
            // ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS: the file system has no
            // locks to give.
            return LockState::Unsupported;
        }
    }
}

std::string LockFileOf(const std::string& path)
{
    return path + kLockSuffix;
}

// Tried without blocking, over and over, so that a copy that hangs while it
// holds the lock cannot hang this one.
FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
    : fd_(OpenLockFile(LockFileOf(path)))
{
    if (fd_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (TryAgain() == LockState::Busy && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kRetryInterval);
}

LockState FileLock::TryAgain()
{
    if (fd_ >= 0 && state_ != LockState::Held)
        state_ = TryLockDescriptor(fd_);
    return state_;
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace qnd
