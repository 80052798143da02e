#pragma once

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

#include "devtools/BrowserOptions.h"
#include "devtools/PipeTransport.h"
#include "devtools/UniqueFd.h"

namespace orbisk::devtools {

// A headless browser of our own, spoken to over the DevTools protocol on a pipe (its fds 3 and
// 4), with a fresh profile folder that goes with it. It runs in a process group of its own, so
// that ending it ends the processes it started too; the destructor asks it to end (the pipe
// closed, then SIGTERM), kills it after the grace and reaps it.
class BrowserProcess {
public:
    // Throws DevToolsError (BrowserNotStarted) with the system's reason.
    explicit BrowserProcess(const BrowserOptions& options = {});
    ~BrowserProcess();
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    PipeTransport& Transport() { return *transport_; }
    pid_t Pid() const { return pid_; }
    const std::string& ProfileFolder() const { return profileFolder_; }
    // Whether the browser's process has ended (it may not be reaped yet). Its pipe closes a
    // moment before, as it exits.
    bool Ended() const;

    // The switches the browser is started with, before extraArguments: the pipe, headless, no
    // GPU, no scroll bars, none of its own network traffic, the profile folder, and
    // --no-sandbox only for root, whose sandbox the browser cannot start.
    static std::vector<std::string> Switches(const std::string& profileFolder);

private:
    void Spawn(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& errorLog, UniqueFd browserReads, UniqueFd browserWrites);
    bool WaitForEnd(std::chrono::milliseconds limit) const;
    void End() noexcept;

    std::chrono::milliseconds endGrace_;
    std::string profileFolder_;
    pid_t pid_ = -1;
    UniqueFd pidfd_;
    std::unique_ptr<PipeTransport> transport_;
};

}  // namespace orbisk::devtools
