#pragma once
// A few worker threads, made once, that share out the parts of one job with
// the thread that hands it in: the search and the load split their work into
// runs of whole lines and run them here, so that no keystroke starts a
// thread. Threads the system will not give are simply not there: with none,
// every part runs on the calling thread.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qnd {

// The cores this process may run on (taskset or a container may allow fewer
// than the machine has); at least 1.
std::size_t UsableCores();

class WorkerPool {
public:
    // Up to threads - 1 workers beside the calling thread (0: one per usable
    // core, up to kMostThreads), fewer when the system refuses to start them.
    explicit WorkerPool(std::size_t threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Past a few cores the scan and the fold wait on memory more than on work.
    static constexpr std::size_t kMostThreads = 8;

    // The threads a job runs on at most, the calling one included.
    std::size_t Threads() const { return workers_.size() + 1; }

    // Runs part(k) for every k in [0, parts), each exactly once, on the
    // workers and the calling thread, and returns when all are done. The
    // first exception a part throws is thrown here once every part is done.
    // Jobs are handed in by one thread at a time.
    void Run(std::size_t parts, const std::function<void(std::size_t)>& part);

private:
    void Work(std::size_t id);
    void RunParts();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    // The job in hand, changed only under mutex_ while no worker runs it.
    const std::function<void(std::size_t)>* part_ = nullptr;
    std::size_t parts_ = 0;
    std::size_t next_ = 0;    // the next part to take, under mutex_
    std::size_t helpers_ = 0; // workers asked to help with this job
    std::size_t busy_ = 0;    // of those, the ones not done yet
    std::size_t job_ = 0;     // counts the jobs handed in
    bool stopping_ = false;
    std::exception_ptr error_;
};

} // namespace qnd
