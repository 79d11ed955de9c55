#pragma once
// Qt's raster engine hands large image conversions and scalings to the
// global thread pool and waits for them; a pool thread that cannot be
// started when it is needed (no memory left for its stack) leaves that wait
// without end, and the window never paints again. KeepPaintThreadsReady
// starts the few threads the pool may use while they can still be made and
// keeps them for the whole run, so that painting never needs a new one.

namespace qnd {

// Once per process; later calls do nothing. Call it before the first paint.
void KeepPaintThreadsReady();

} // namespace qnd
