#include "imaging/UsableCores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>

namespace orbisk::imaging {
namespace {

// Pinned as `taskset -c 0` or `taskset -c 0,1` pins it, the process counts only the cores it may
// run on, so that it starts no more workers than can run at once.
TEST(UsableCores, AreTheCoresTheProcessMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const int machine = CPU_COUNT(&before);
    for (int wanted = 1; wanted <= std::min(machine, 2); ++wanted) {
        SCOPED_TRACE(wanted);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < wanted; ++core) {
            if (CPU_ISSET(core, &before)) {
                CPU_SET(core, &pinned);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
        EXPECT_EQ(UsableCores(), static_cast<unsigned>(wanted));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(machine));
}

}  // namespace
}  // namespace orbisk::imaging
