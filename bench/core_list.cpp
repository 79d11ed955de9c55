/*
 * Turns the calling thread's CPU affinity mask into text, joining neighbouring cores into ranges.
 */
#include "core_list.h"

#include <sched.h>

namespace qnd::bench {

std::string CoreList()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return "?";
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        list += (list.empty() ? "" : ",") + std::to_string(cpu) +
                (last > cpu ? "-" + std::to_string(last) : "");
        // Continues after the run just written, so cores 1, 4 and 5 give "1,4-5" without a further
        // ",5".
        cpu = last;
    }
    return list;
}

} // namespace qnd::bench
