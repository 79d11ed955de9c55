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
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(kRetryInterval);
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace qnd
