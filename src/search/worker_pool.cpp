/*
 * Shares the parts of one job between waiting workers and the thread that calls Run. Run publishes
 * the job under mutex_ and wakes the workers; they and the caller take part numbers from next_ in
 * RunParts until none is left. The last helper to finish signals done_, and only then does Run
 * drop the job and rethrow a kept error.
 */
#include <search/worker_pool.h>

#include <algorithm>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace qnd {

std::size_t UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(static_cast<std::size_t>(CPU_COUNT(&set)), std::size_t{1});
#endif
    return std::max(static_cast<std::size_t>(std::thread::hardware_concurrency()), std::size_t{1});
}

WorkerPool::WorkerPool(std::size_t threads)
{
    // At least 1 either way, so wanted - 1 cannot wrap around.
    const std::size_t wanted = threads != 0 ? threads : std::min(UsableCores(), kMostThreads);
    workers_.reserve(wanted - 1);
    for (std::size_t id = 0; id + 1 < wanted; ++id) {
        try {
            workers_.emplace_back([this, id] { Work(id); });
        } catch (const std::system_error&) {
            break; // the system gives no more threads: the ones made do the work
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

// Takes parts until none is left; the first error is kept for Run.
void WorkerPool::RunParts()
{
    std::unique_lock lock(mutex_);
    while (next_ < parts_) {
        const std::size_t k = next_++;
        lock.unlock();
        try {
            (*part_)(k);
        } catch (...) {
            // Locked again before continue, as the loop reads next_ under mutex_; the remaining
            // parts still run.
            lock.lock();
            if (!error_)
                error_ = std::current_exception();
            continue;
        }
        lock.lock();
    }
}

void WorkerPool::Work(std::size_t id)
{
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // seen keeps a worker from joining one job twice; helpers_, 0 between jobs, keeps out
            // those not asked.
            wake_.wait(lock, [&] { return stopping_ || (job_ != seen && id < helpers_); });
            if (stopping_)
                return;
            seen = job_;
        }
        RunParts();
        std::lock_guard lock(mutex_);
        if (--busy_ == 0)
            done_.notify_one();
    }
}

void WorkerPool::Run(std::size_t parts, const std::function<void(std::size_t)>& part)
{
    if (parts == 0)
        return;
    // The caller takes parts too, so 3 parts ask for at most 2 helpers.
    const std::size_t helpers = std::min(parts - 1, workers_.size());
    {
        std::lock_guard lock(mutex_);
        part_ = &part;
        parts_ = parts;
        next_ = 0;
        helpers_ = helpers;
        busy_ = helpers;
        error_ = nullptr;
        ++job_;
    }
    if (helpers > 0)
        wake_.notify_all();
    RunParts();
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        // Helpers that found no part left are waited for too: a late one would otherwise count
        // itself off the next job.
        done_.wait(lock, [&] { return busy_ == 0; });
        helpers_ = 0;
        part_ = nullptr;
        error = std::exchange(error_, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace qnd
