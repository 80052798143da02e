#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/WorkerThread.h"

namespace orbisk::capture {

// Memory for a whole-page picture, hundreds of megabytes written once from top to bottom. It is
// asked of the system in huge pages where the system allows them: filling it then takes one
// page fault per two megabytes instead of one per four kilobytes, which on a virtual machine was
// a third of the time spent drawing a long page. The system clears each page it hands out; a
// thread of its own asks for them ahead of the drawing, from the top down, so that the clearing
// (most of a second for a long page on a virtual machine) is done while the engine draws rather
// than on the thread that copies its bands.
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

    void MapAhead();

    void* mapping_;
    size_t mappingSize_;
    uint8_t* data_;
    size_t size_;
    std::atomic<bool> released_{false};
    std::unique_ptr<imaging::WorkerThread> mapAhead_;
};

}  // namespace orbisk::capture
