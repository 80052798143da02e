#include "capture/core/PageMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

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

// The pages are mapped ahead of the drawing on a thread of their own while the drawing may
// already be writing them: nothing written may be lost to it.
TEST(PageMemory, KeepsWhatIsWrittenWhileItsPagesAreMappedAhead) {
    const size_t bytes = 48 * kHugePage + 4096;
    const auto memory = PageMemory::Allocate(bytes);
    ASSERT_NE(memory, nullptr);
    for (size_t offset = 0; offset < bytes; offset += 4096) {
        memory->Data()[offset] = uint8_t(offset / 4096 + 1);
    }
    // Long enough for the mapping ahead to have gone over every page.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    size_t lost = 0;
    for (size_t offset = 0; offset < bytes; offset += 4096) {
        lost += memory->Data()[offset] != uint8_t(offset / 4096 + 1);
    }
    EXPECT_EQ(lost, 0u);
}

// The caller tells the user there is not enough memory; nothing may throw or abort here.
TEST(PageMemory, RefusesWhatTheSystemCannotGive) {
    EXPECT_EQ(PageMemory::Allocate(0), nullptr);
    EXPECT_EQ(PageMemory::Allocate(std::numeric_limits<size_t>::max()), nullptr);
    EXPECT_EQ(PageMemory::Allocate(std::numeric_limits<size_t>::max() - kHugePage), nullptr);
    EXPECT_EQ(PageMemory::Allocate(size_t(1) << 52), nullptr);
}

}  // namespace
}  // namespace orbisk::capture
