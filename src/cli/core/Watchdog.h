#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orbisk::cli {

// Ends the process once a run has gone on past its limit, whatever its own thread is doing (an
// event loop nested somewhere that never returns, an engine that stops answering): writes the
// message to standard error, removes the temporary files being written and exits with the given
// status. Destroying the watchdog stops it.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::string message, int exitStatus = 1);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(std::chrono::steady_clock::time_point deadline);

    std::string message_;
    int exitStatus_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orbisk::cli
