/*
 * Checks the allocator for large buffers: memory it gives must start on a 2 MiB boundary and be
 * writable to its last byte, and a size it cannot meet must come back as a null pointer.
 */
#include "capture/core/PageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace orbisk::capture {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

TEST(PageMemory, GivesWritableMemoryStartingOnAHugePage) {
    for (const size_t bytes : {size_t(1), kHugePage - 1, kHugePage, 5 * kHugePage + 3}) {
        const auto memory = PageMemory::Allocate(bytes);
        ASSERT_NE(memory, nullptr) << bytes;
        EXPECT_EQ(memory->Size(), bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory->Data()) % kHugePage, 0u) << bytes;
        std::memset(memory->Data(), 0xab, bytes);
        EXPECT_EQ(memory->Data()[0], 0xab);
        EXPECT_EQ(memory->Data()[bytes - 1], 0xab);
    }
}

// The caller tells the user there is not enough memory; nothing may throw or abort here.
TEST(PageMemory, RefusesWhatTheSystemCannotGive) {
    EXPECT_EQ(PageMemory::Allocate(0), nullptr);
    // Adding alignment slack to sizes this close to the maximum could wrap round to a small
    // number; 2 to the power 52 does not wrap but is 4 PiB.
    EXPECT_EQ(PageMemory::Allocate(std::numeric_limits<size_t>::max()), nullptr);
    EXPECT_EQ(PageMemory::Allocate(std::numeric_limits<size_t>::max() - kHugePage), nullptr);
    EXPECT_EQ(PageMemory::Allocate(size_t(1) << 52), nullptr);
}

}  // namespace
}  // namespace orbisk::capture
