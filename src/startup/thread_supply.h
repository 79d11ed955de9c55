#pragma once
// Threads for the window before the program's own. A Qt window on this
// desktop cannot do without three threads besides the main one: Qt's X
// event reader, its D-Bus thread (its accessibility bridge, made with the
// first widget, connects through it, and waits for it without end should
// it never run) and one thread of the paint pool (see paint_threads.h).
// Where the system gives few threads (a user at the limit of processes, an
// address space too small for one more stack), start-up counts what it can
// have before the application object exists, gives Qt's threads the first
// ones, and leaves the search's workers what is left; with fewer than
// the window needs it ends with a line on stderr rather than wait.

namespace qnd {

// Threads of Qt's own that the window waits on: the X event reader and the
// D-Bus thread.
inline constexpr int kQtOwnThreads = 2;

// How many threads the system lets this process start now, counted up to
// most: each is started with the default stack, as Qt's are, held until the
// count is done, and ended again.
int CountStartableThreads(int most);

// Starts Qt's D-Bus thread now, before anything asks for a connection;
// true once it runs. Call it after the application object exists.
bool StartQtBusThread();

} // namespace qnd
