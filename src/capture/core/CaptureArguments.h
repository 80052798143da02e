#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaptureSettings.h"

namespace orbisk::capture {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]
// [--user NAME [--password PASSWORD | --password-file FILE]] [--ignore-certificate-errors]`,
// the words after --capture.
struct CaptureArguments {
    std::string address;
    std::string output;
    CaptureFormat format = CaptureFormat::Png;
    int32_t width = 1024;
    double timeoutSeconds = 120;  // how long the page may take to load
    bool verbose = false;         // let the engine's own reports through to standard error
    std::string user;             // the login a site asks for; none when empty
    std::optional<std::string> password;
    std::string passwordFile;  // where the password is read from, when not given itself
    bool ignoreCertificateErrors = false;
};

// A usage mistake; the message says what is wrong.
struct CaptureUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raises CaptureUsageError for missing or unknown words, a width outside 100..20,000, a timeout
// that is not a number of seconds above 0 and at most a day, an output whose extension is not
// .png, .jpg, .jpeg or .bmp, and a password without a user or given twice.
CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args);

// Completes the password of a login given with --user: read from the first line of the
// password file, else taken from environmentPassword (ORBISK_PASSWORD; null when not set), so
// that it need not show in the process list. Raises CaptureUsageError, without the password,
// when there is none or the file cannot be read.
void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword);

// The text `orbisk --help` prints for the capture command.
std::string CaptureUsage();

}  // namespace orbisk::capture
