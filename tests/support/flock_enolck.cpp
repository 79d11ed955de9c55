// Preloaded into a test program (LD_PRELOAD), this makes every flock fail
// with ENOLCK, as it does on a file system that keeps no locks (an NFS mount
// without a lock manager).
#include <cerrno>

extern "C" int flock(int /*fd*/, int /*operation*/)
{
    errno = ENOLCK;
    return -1;
}
