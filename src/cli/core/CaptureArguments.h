#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/core/CaptureSettings.h"
#include "capture/core/CaptureWriter.h"
#include "cli/core/AddressShard.h"
#include "cli/core/LoginScope.h"
#include "cli/core/NetscapeCookies.h"
#include "cli/core/RequestHeader.h"
#include "files/InputError.h"

namespace orbisk::cli {

// What prefers-color-scheme answers: the engine's own choice (light) unless given.
enum class ColorScheme { Unset, Light, Dark };
// The CSS media type the page is laid out and drawn for.
enum class MediaType { Screen, Print };

// `orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS] [--verbose]
// [--user NAME [--password PASSWORD | --password-file FILE] [--login-host HOST[:PORT]]...]
// [--ignore-certificate-errors] [--user-agent TEXT] [--header 'NAME: VALUE']... [--cookies FILE]
// [--color-scheme light|dark] [--media screen|print] [--height PIXELS] [--scale N]
// [--javascript CODE|@FILE] [--wait-for JS] [--hide CSS]... [--wait SECONDS]
// [--selector CSS [--padding PX]]`,
// [--format png|jpg|bmp|webp] [--colors 256] [--quality N] [--lossless],
// the words after --capture; or a batch, `orbisk --capture [ADDRESS...] [--input FILE]
// --output-dir DIR [--name title|fixed:PREFIX] [--jobs N] [--skip-existing] [--shard K/N]
// [--gallery]` with the same other options.
struct CaptureArguments {
    std::string address;  // the one page of a single capture
    std::string output;   // "-" for standard output
    capture::CaptureFormat format = capture::CaptureFormat::Png;
    // Every colour in a PNG unless --colors 256; --quality for JPEG and WebP; --lossless WebP.
    capture::CaptureEncoding encoding{
        .palettePng = false, .jpegQuality = imaging::kJpegQuality, .webp = {}};
    std::vector<std::string> addresses;  // a batch's pages given on the command line
    std::string input;      // a batch's list of addresses, "-" for standard input; none when empty
    std::string outputDir;  // where a batch writes; a single capture when empty
    std::optional<std::string> fixedPrefix;  // a batch names by prefix and time, not by title
    int32_t jobs = 0;                        // a batch's pages at once; 0 for one per core
    bool skipExisting = false;
    int32_t width = 1024;
    double timeoutSeconds = 120;  // how long the page may take to load
    bool verbose = false;         // let the engine's own reports through to standard error
    bool json = false;            // a single capture reports itself in a line of JSON too
    bool failOnHttpError =
        false;         // a page answered with 4xx or 5xx fails instead of being captured
    std::string user;  // the login a site asks for; none when empty
    std::optional<std::string> password;
    std::string passwordFile;  // where the password is read from, when not given itself
    // Hosts besides the site of the address that may have the login.
    std::vector<LoginHost> loginHosts;
    bool ignoreCertificateErrors = false;
    // A batch that is one of several over the same list takes only the addresses of its shard.
    std::optional<AddressShard> shard;
    // A batch's gallery (--gallery): DIR/index.html, a contact sheet of the pages kept up to date
    // as they are written, with their thumbnails in DIR/.thumbs.
    bool gallery = false;

    // How the browser engine is set up, and what its requests carry, for every page alike.
    std::string userAgent;  // the engine's own when empty
    // Added to the requests of each page's own site (scheme, host and port) only.
    std::vector<RequestHeader> headers;
    std::string cookiesFile;              // none when empty
    std::vector<NetscapeCookie> cookies;  // read from cookiesFile by ReadCaptureCookies
    ColorScheme colorScheme = ColorScheme::Unset;
    MediaType media = MediaType::Screen;
    // The view's height: a common laptop screen's unless given, so that a page's viewport-sized
    // sections (100vh) come out as a reader of such a screen sees them.
    int32_t height = 768;
    double scale = 1;  // device pixels for each CSS pixel

    // What is done to the page before it is drawn, and which part of it the picture keeps.
    // Empty texts and zero numbers for none.
    std::string javascript;         // code run in the page once it has loaded (an @FILE's text)
    std::string waitFor;            // an expression waited for until it is true
    double waitSeconds = 0;         // waited once the page's deferred content is in
    std::vector<std::string> hide;  // selectors of the elements hidden
    std::string selector;           // the element whose box the picture is
    int32_t padding = 0;            // pixels kept around that box

    // -h or --help was given: nothing else is read, and the help is printed instead of a capture.
    bool help = false;

    bool IsBatch() const { return !outputDir.empty(); }
    bool ToStandardOutput() const { return !IsBatch() && output == "-"; }
};

// A usage mistake; the message says what is wrong.
struct CaptureUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Tells the user a line while an input file keeps the command waiting (a named pipe with no writer
// yet); may be empty for no word.
using InputWaitNote = std::function<void(const std::string& line)>;

// Reads the words after --capture as GNU tools do (CaptureCommandLine declares the options):
// `--opt value` or `--opt=value`, -o FILE, -d DIR, -i FILE, -w PIXELS, -j N, -t SECONDS, -v, -h,
// flags grouped, `--` before addresses that start with a dash. Raises CaptureUsageError, one line
// naming the option, for an unknown option, a missing value, a value option other than --header,
// --hide and --login-host given twice, a width outside 100..20,000, a timeout that is not a number
// of seconds above 0 and at most a day, an output whose extension is not .png, .jpg, .jpeg, .webp
// or .bmp (unless --format names the format), --output - without --format or with --json,
// --colors 256 for another format than PNG, --quality for another than JPEG or lossy WebP,
// --lossless for another than WebP, a password or --login-host without a user, a password given
// twice and a --login-host that is not HOST or HOST:PORT; a --header that is no HTTP header
// (without showing it), a
// --color-scheme or --media it does not know, a --height outside 100..20,000 and a --scale that is
// not a number from 1 to 4; an empty --selector, --hide, --wait-for or --javascript, a --padding
// outside 0..1000 or without --selector, a --wait outside 0..600 seconds and a --javascript @FILE
// that cannot be read or is larger than 16 MiB (the file is read here; note is told when it is a
// named pipe that keeps the command waiting). A batch (--output-dir) needs an address or --input,
// --jobs from 1 to 64, --name as title or fixed:PREFIX and --shard as K/N with
// 0 <= K < N <= 100000; its options are refused without --output-dir, and --output with it. With
// -h or --help, gives arguments whose help is set and reads nothing else.
CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args,
                                       const InputWaitNote& note = {});

// Completes the password of a login given with --user: read from the first line of the
// password file (of at most 4 KiB), else taken from environmentPassword (ORBISK_PASSWORD; null
// when not set), so that it need not show in the process list. Raises CaptureUsageError, without
// the password, when there is none or the file cannot be read or is larger.
void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword,
                         const InputWaitNote& note = {});

// Reads the cookies of --cookies FILE (of at most 64 MiB), when given, into arguments.cookies, and
// gives a note for the lines skipped. Raises CaptureUsageError naming the file when it cannot be
// read, with the system's reason, or is larger.
std::vector<std::string> ReadCaptureCookies(CaptureArguments& arguments,
                                            const InputWaitNote& note = {});

// The whole of an input file of at most limit bytes. Raises CaptureUsageError: cannotRead and the
// system's reason, or that the file is larger than the limit, naming the option; note is told when
// the file is a named pipe that nobody writes to yet.
std::string ReadCaptureInputFile(const std::string& option, const std::string& path, size_t limit,
                                 const std::string& cannotRead, const InputWaitNote& note);

// The line that tells why an input file was not read: cannotRead with the system's reason, or
// that the file (or its line) is larger than the limit, naming option and path.
std::string InputFailureLine(const files::InputError& error, const std::string& option,
                             const std::string& path, const std::string& cannotRead);

// The line that tells that the input file given with option is a named pipe the command waits on.
std::string WaitingForWriterLine(const std::string& option, const std::string& path);

// The text `orbisk --capture --help` prints.
std::string CaptureUsage();

}  // namespace orbisk::cli
