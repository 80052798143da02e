#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "devtools/PipeTransport.h"

namespace orbisk::devtools {

// How the browser is started.
struct BrowserOptions {
    // A name looked up on PATH, or a path (anything with a slash).
    std::string program = "chromium-headless-shell";
    // Added after the browser's own switches, before the first page's address.
    std::vector<std::string> extraArguments;
    // Where the browser's standard output and error go (appended to); /dev/null when empty, so
    // that its own messages never mix with ours.
    std::string errorLog;
    size_t maxMessageBytes = PipeTransport::kDefaultMaxMessageBytes;
    // How long the browser has to end by itself, once asked, before it is killed.
    std::chrono::milliseconds endGrace{3000};
};

}  // namespace orbisk::devtools
