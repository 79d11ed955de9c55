#pragma once
// An exclusive lock between copies of the program on one file, held through
// flock on a lock file beside it ("<name>.lock"), which stays in place: two
// copies that save the same settings file take turns, so that each one reads
// the file as the other left it. The lock ends with the object (or with the
// process).

#include <chrono>
#include <string>

namespace qnd {

class FileLock {
public:
    // Waits at most wait for the lock. Held() tells whether it was taken: not
    // when the lock file cannot be opened or made (a read-only folder, which
    // no save could write either) or another copy kept it all that time.
    FileLock(const std::string& path, std::chrono::milliseconds wait);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The lock file's name for a file.
std::string LockFileOf(const std::string& path);

} // namespace qnd
