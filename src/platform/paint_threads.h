#pragma once
// Qt's raster engine hands large image conversions and scalings to the
// global thread pool and waits for them; a pool thread that cannot be
// started when it is needed (no memory left for its stack, no process left
// to the user) leaves that wait without end, and the window never paints
// again. KeepPaintThreadsReady starts the few threads the pool may use while
// they can still be made and keeps them for the whole run, so that painting
// never needs a new one.

namespace qnd {

// The most the pool is given: the window is small, and past a few threads
// an image conversion waits on memory, not on work.
inline constexpr int kMostPaintThreads = 4;

// Once per process, with at most `most` threads (at least one); later calls
// do nothing and give the first call's count. Call it before the first
// paint. The threads are started one at a time, each seen running before
// the next: the pool counts a thread the system refused as busy for good,
// so the pool is capped at the ones that came. Returns how many run.
int KeepPaintThreadsReady(int most = kMostPaintThreads);

} // namespace qnd
