#pragma once

#include <pthread.h>

#include <exception>
#include <functional>

namespace orbisk::imaging {

// A joinable thread with a stack of its own size. A thread's stack counts against the process's
// data limit, and the default size (the stack limit, often 8 MiB) once per core leaves a machine
// of many cores under a memory limit nothing for the picture; the imaging loops need very little.
class WorkerThread {
public:
    static constexpr size_t kStackSize = size_t{1} << 20;

    // Throws std::system_error when the system has no thread or no memory for it.
    explicit WorkerThread(std::function<void()> work);
    // Joins, unless Finish did.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Joins and rethrows what the work threw, so that it reaches the caller rather than ending the
    // process.
    void Finish();

private:
    static void* Run(void* self);

    std::function<void()> work_;
    std::exception_ptr error_;
    pthread_t thread_{};
    bool joined_ = false;
};

}  // namespace orbisk::imaging
