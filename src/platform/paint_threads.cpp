#include <platform/paint_threads.h>

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace qnd {

namespace {

// A conversion of a stripe of pixels needs little stack; the default (the
// process's stack limit, often 8 MiB) would make each thread cost that much
// address space.
constexpr uint kPaintThreadStackBytes = 512 * 1024;
// How long the start waits for each thread to be there.
constexpr int kStartWaitMs = 2000;

} // namespace

int KeepPaintThreadsReady(int most)
{
    static const int ready = [most] {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int wanted = std::clamp(QThread::idealThreadCount(), 1, std::max(most, 1));
        pool->setMaxThreadCount(wanted);
        pool->setStackSize(kPaintThreadStackBytes);
        pool->setExpiryTimeout(-1); // the threads stay, idle, for the whole run
        // Each task holds its thread until all have started, so that each
        // runs on a thread of its own. Shared: a thread that starts late
        // still finds them.
        auto started = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        int running = 0;
        while (running < wanted) {
            pool->start([started, release] {
                started->release();
                release->acquire();
            });
            if (!started->tryAcquire(1, kStartWaitMs))
                break;
            ++running;
        }
        // The refused thread, if any, stays counted: the others are the pool.
        if (running < wanted)
            pool->setMaxThreadCount(running + 1);
        release->release(wanted);
        return running;
    }();
    return ready;
}

} // namespace qnd
