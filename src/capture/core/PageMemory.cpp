#include "capture/core/PageMemory.h"

#include <sys/mman.h>

#include <limits>

namespace orbisk::capture {

namespace {

// The huge page size of x86-64 and of most 64-bit ARM systems; elsewhere the memory is merely
// aligned more than it needs.
constexpr size_t kHugePage = size_t(2) << 20;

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
    : mapping_(mapping), mappingSize_(mappingSize), data_(data), size_(size) {}

PageMemory::~PageMemory() {
    ::munmap(mapping_, mappingSize_);
}

}  // namespace orbisk::capture
