/*
 * Counts the CPUs in the calling thread's affinity mask, or takes the hardware count, which may be
 * 0, when the mask cannot be read.
 */
#include "imaging/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace orbisk::imaging {

unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace orbisk::imaging
