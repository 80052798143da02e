#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orbisk::capture {

// Memory for a whole-page picture, hundreds of megabytes written once from top to bottom. It is
// asked of the system in huge pages where the system allows them: filling it then takes one
// page fault per two megabytes instead of one per four kilobytes, which on a virtual machine was
// a third of the time spent drawing a long page.
class PageMemory {
public:
    // nullptr when the system has no room for bytes (or bytes is 0).
    static std::unique_ptr<PageMemory> Allocate(size_t bytes);

    ~PageMemory();
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    PageMemory(void* mapping, size_t mappingSize, uint8_t* data, size_t size);

    void* mapping_;
    size_t mappingSize_;
    uint8_t* data_;
    size_t size_;
};

}  // namespace orbisk::capture
