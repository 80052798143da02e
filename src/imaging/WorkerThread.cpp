/*
 * Starts a pthread in the constructor, runs the stored callable on it and carries an exception
 * back in error_. Finish reads error_ only after the join, so the field needs no lock.
 */
#include "imaging/WorkerThread.h"

#include <system_error>
#include <utility>

namespace orbisk::imaging {

WorkerThread::WorkerThread(std::function<void()> work) : work_(std::move(work)) {
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attributes, kStackSize);
        if (error == 0) {
            error = pthread_create(&thread_, &attributes, &WorkerThread::Run, this);
        }
        pthread_attr_destroy(&attributes);
    }
    // Throwing from the constructor means the destructor does not run, so nothing tries to join a
    // thread that never started.
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
    }
}

WorkerThread::~WorkerThread() {
    if (!joined_) {
        pthread_join(thread_, nullptr);
    }
}

void WorkerThread::Finish() {
    if (!joined_) {
        pthread_join(thread_, nullptr);
        joined_ = true;
    }
    // The exchange empties error_, so a second Finish neither joins nor throws again.
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
}

void* WorkerThread::Run(void* self) {
    auto* thread = static_cast<WorkerThread*>(self);
    try {
        thread->work_();
    } catch (...) {
        thread->error_ = std::current_exception();
    }
    return nullptr;
}

}  // namespace orbisk::imaging
