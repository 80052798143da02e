#include "capture/core/PageMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <system_error>

namespace orbisk::capture {

namespace {

// The huge page size of x86-64 and of most 64-bit ARM systems; elsewhere the memory is merely
// aligned more than it needs.
constexpr size_t kHugePage = size_t(2) << 20;
// Small enough that the drawing rarely waits on a step under way, large enough that the steps
// cost nothing beside the clearing.
constexpr size_t kMapAheadStep = 8 * kHugePage;

}  // namespace

std::unique_ptr<PageMemory> PageMemory::Allocate(size_t bytes) {
    if (bytes == 0 || bytes > std::numeric_limits<size_t>::max() - kHugePage) {
        return nullptr;
    }
    // A mapping one huge page larger can always be started on a huge page boundary.
    const size_t mappingSize = bytes + kHugePage;
    void* mapping =
        ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    const auto address = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (address + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    auto* data = reinterpret_cast<uint8_t*>(aligned);
    // Only a hint: without huge pages the memory works the same, a little slower.
    ::madvise(data, bytes, MADV_HUGEPAGE);
    return std::unique_ptr<PageMemory>(new PageMemory(mapping, mappingSize, data, bytes));
}

PageMemory::PageMemory(void* mapping, size_t mappingSize, uint8_t* data, size_t size)
    : mapping_(mapping), mappingSize_(mappingSize), data_(data), size_(size) {
    try {
        mapAhead_ = std::make_unique<imaging::WorkerThread>([this] { MapAhead(); });
    } catch (const std::system_error&) {
        // Without the thread the pages are handed out as they are first written.
    }
}

PageMemory::~PageMemory() {
    released_ = true;
    mapAhead_.reset();
    ::munmap(mapping_, mappingSize_);
}

void PageMemory::MapAhead() {
    for (size_t offset = 0; offset < size_ && !released_; offset += kMapAheadStep) {
        // Maps the pages as a write would, without writing: the drawing may already have
        // reached them. A system without the request, or without room, leaves them to the
        // drawing's own faults.
        if (::madvise(data_ + offset, std::min(kMapAheadStep, size_ - offset),
                      MADV_POPULATE_WRITE) != 0) {
            return;
        }
    }
}

}  // namespace orbisk::capture
