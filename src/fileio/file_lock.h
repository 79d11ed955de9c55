#pragma once
// An exclusive lock between copies of the program on one file, held through
// flock on a lock file beside it ("<name>.lock"), which stays in place: two
// copies that save the same settings file take turns, so that each one reads
// the file as the other left it. The lock ends with the object (or with the
// process).
//
// Some file systems keep no locks at all (flock fails with ENOLCK or
// EOPNOTSUPP, as on an NFS mount without a lock manager). There a lock is
// Unsupported, and the program goes on as it would with one copy: waiting
// would never end, and refusing would leave such a folder never saved.

#include <chrono>
#include <string>

namespace qnd {

enum class LockState {
    Held,
    Unsupported, // the file system keeps no locks: go on as the only copy
    Busy,        // another copy holds it
    Unavailable, // the lock file cannot be opened or made (a read-only folder)
};

// One try at an exclusive flock on fd, without waiting.
LockState TryLockDescriptor(int fd);

// True when a caller may go on: it holds the lock, or there are no locks.
constexpr bool MayGoOn(LockState state)
{
    return state == LockState::Held || state == LockState::Unsupported;
}

class FileLock {
public:
    // Waits at most wait for the lock (a wait of zero tries once). Held()
    // tells whether it was taken: not when the lock file cannot be opened or
    // made (a read-only folder, which no save could write either) or another
    // copy kept it all that time.
    FileLock(const std::string& path, std::chrono::milliseconds wait);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    bool Held() const { return state_ == LockState::Held; }
    LockState State() const { return state_; }
    // Tries once more while another copy holds it, for a caller that waits
    // in its own way (on a thread of its own, or until told to stop).
    LockState TryAgain();

private:
    int fd_ = -1;
    LockState state_ = LockState::Unavailable;
};

// The lock file's name for a file.
std::string LockFileOf(const std::string& path);

} // namespace qnd
