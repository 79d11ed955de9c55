#include <platform/paint_threads.h>

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace qnd {

namespace {

// Painting needs no more: the window is small, and past a few threads an
// image conversion waits on memory, not on work.
constexpr int kMostPaintThreads = 4;
// A conversion of a stripe of pixels needs little stack; the default (the
// process's stack limit, often 8 MiB) would make each thread cost that much
// address space.
constexpr uint kPaintThreadStackBytes = 512 * 1024;
// How long the start waits for the threads to be there.
constexpr int kStartWaitMs = 2000;

} // namespace

void KeepPaintThreadsReady()
{
    static const bool ready = [] {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int count = std::clamp(QThread::idealThreadCount(), 1, kMostPaintThreads);
        pool->setMaxThreadCount(count);
        pool->setStackSize(kPaintThreadStackBytes);
        pool->setExpiryTimeout(-1); // the threads stay, idle, for the whole run
        // Each task holds its thread until all have started, so that each
        // runs on a thread of its own. Shared: a thread that starts late
        // still finds them.
        auto started = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        for (int i = 0; i < count; ++i)
            pool->start([started, release] {
                started->release();
                release->acquire();
            });
        const bool all = started->tryAcquire(count, kStartWaitMs);
        release->release(count);
        return all;
    }();
    (void)ready;
}

} // namespace qnd
