#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaptureSettings.h"

namespace orbisk::capture {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]`,
// the words after --capture.
struct CaptureArguments {
    std::string address;
    std::string output;
    CaptureFormat format = CaptureFormat::Png;
    int32_t width = 1024;
    double timeoutSeconds = 120;  // how long the page may take to load
    bool verbose = false;         // let the engine's own reports through to standard error
};

// A usage mistake; the message says what is wrong.
struct CaptureUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raises CaptureUsageError for missing or unknown words, a width outside 100..20,000, a timeout
// that is not a number of seconds above 0 and at most a day, and an output whose extension is
// not .png, .jpg, .jpeg or .bmp.
CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args);

// The text `orbisk --help` prints for the capture command.
std::string CaptureUsage();

}  // namespace orbisk::capture
