#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/core/CaptureSettings.h"
#include "cli/core/LoginScope.h"

namespace orbisk::cli {

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]
// [--user NAME [--password PASSWORD | --password-file FILE] [--login-host HOST[:PORT]]...]
// [--ignore-certificate-errors]`,
// the words after --capture; or a batch, `orbisk --capture [ADDRESS...] [--input FILE]
// --output-dir DIR [--name title|fixed:PREFIX] [--format png|jpg|bmp] [--jobs N]
// [--skip-existing]` with the same other options.
struct CaptureArguments {
    std::string address;  // the one page of a single capture
    std::string output;
    capture::CaptureFormat format = capture::CaptureFormat::Png;
    std::vector<std::string> addresses;  // a batch's pages given on the command line
    std::string input;      // a batch's list of addresses, "-" for standard input; none when empty
    std::string outputDir;  // where a batch writes; a single capture when empty
    std::optional<std::string> fixedPrefix;  // a batch names by prefix and time, not by title
    int32_t jobs = 0;                        // a batch's pages at once; 0 for one per core
    bool skipExisting = false;
    int32_t width = 1024;
    double timeoutSeconds = 120;  // how long the page may take to load
    bool verbose = false;         // let the engine's own reports through to standard error
    std::string user;             // the login a site asks for; none when empty
    std::optional<std::string> password;
    std::string passwordFile;  // where the password is read from, when not given itself
    // Hosts besides the site of the address that may have the login.
    std::vector<LoginHost> loginHosts;
    bool ignoreCertificateErrors = false;

    // What is done to the page before it is drawn, and which part of it the picture keeps.
    // Empty texts and zero numbers for none.
    std::string javascript;         // code run in the page once it has loaded (an @FILE's text)
    std::string waitFor;            // an expression waited for until it is true
    double waitSeconds = 0;         // waited once the page's deferred content is in
    std::vector<std::string> hide;  // selectors of the elements hidden
    std::string selector;           // the element whose box the picture is
    int32_t padding = 0;            // pixels kept around that box

    bool IsBatch() const { return !outputDir.empty(); }
};

// A usage mistake; the message says what is wrong.
struct CaptureUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raises CaptureUsageError for missing or unknown words, a width outside 100..20,000, a timeout
// that is not a number of seconds above 0 and at most a day, an output whose extension is not
// .png, .jpg, .jpeg or .bmp, a password or --login-host without a user, a password given twice
// and a --login-host that is not HOST or HOST:PORT; an empty --selector, --hide, --wait-for or
// --javascript, a --padding outside 0..1000 or without --selector, a --wait outside 0..600
// seconds and a --javascript @FILE that cannot be read (the file is read here). A batch
// (--output-dir) needs an address or --input, --jobs from 1 to 64, and --name as title or
// fixed:PREFIX; its options are refused without --output-dir, and --output with it.
CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args);

// Completes the password of a login given with --user: read from the first line of the
// password file, else taken from environmentPassword (ORBISK_PASSWORD; null when not set), so
// that it need not show in the process list. Raises CaptureUsageError, without the password,
// when there is none or the file cannot be read.
void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword);

// The text `orbisk --help` prints for the capture command.
std::string CaptureUsage();

}  // namespace orbisk::cli
