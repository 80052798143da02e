/*
 * Resizes a byte buffer, hinting for huge pages while a large new allocation is still untouched.
 * The reserve allocates without writing; the copy and zero fill come after the hint.
 */
#include "imaging/PixelBuffer.h"

#include <sys/mman.h>

namespace orbisk::imaging {

namespace {

constexpr size_t kHugePageThreshold = size_t{4} << 20;
constexpr uintptr_t kPageSize = 4096;

}  // namespace

void ResizePixelBuffer(std::vector<uint8_t>& buffer, size_t size) {
    if (size >= kHugePageThreshold && size > buffer.capacity()) {
        std::vector<uint8_t> fresh;
        fresh.reserve(size);
        // madvise needs a page-aligned start, so an address such as 0x1010 rounds up to 0x2000.
        const auto start =
            (reinterpret_cast<uintptr_t>(fresh.data()) + kPageSize - 1) & ~(kPageSize - 1);
        const auto end = reinterpret_cast<uintptr_t>(fresh.data()) + size;
        if (end > start) {
            // Only a hint: without huge pages the buffer works the same, more slowly.
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        }
        fresh.assign(buffer.begin(), buffer.end());
        buffer.swap(fresh);
    }
    buffer.resize(size);
}

}  // namespace orbisk::imaging
