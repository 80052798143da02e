/*
 * Turns the words of a capture command into checked settings, throwing CaptureUsageError at the
 * first mistake. ParseCaptureArguments walks the words once, handing options with a value to
 * SetValue, and then checks what depends on several of them: address, output, login and format.
 * ReadCapturePassword is a second step, run on the parsed result, because it may read a file or
 * use the environment's password.
 */
#include "CaptureArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

namespace orbisk::capture {

namespace {

constexpr int32_t kMinWidth = 100;
constexpr int32_t kMaxWidth = 20000;
constexpr double kMaxTimeoutSeconds = 86400;

CaptureFormat FormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext;
    // A dot counts only after the last slash: "shots.d/page" has no extension and is refused,
    // while "shots.d/page.PNG" gives "PNG", matched below in lower case.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot + 1);
    }
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes outside ASCII can have as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png") {
        return CaptureFormat::Png;
    }
    if (ext == "jpg" || ext == "jpeg") {
        return CaptureFormat::Jpeg;
    }
    if (ext == "bmp") {
        return CaptureFormat::Bmp;
    }
    throw CaptureUsageError("the output file must end in .png, .jpg, .jpeg or .bmp: " + path);
}

int32_t ParseWidth(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "800px" parses as 800 but leaves ptr before the end, so
    // it is refused. A leading space or plus sign is refused too, as from_chars skips neither.
    if (text.empty() || ec != std::errc() || ptr != end || value < kMinWidth || value > kMaxWidth) {
        throw CaptureUsageError("--width needs a whole number of pixels from 100 to 20000");
    }
    return value;
}

double ParseTimeout(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan". The finite check is what stops "nan", since both
    // range comparisons are false for it.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0 ||
        value > kMaxTimeoutSeconds) {
        throw CaptureUsageError(
            "--timeout needs a number of seconds greater than 0 and at most 86400: " + text);
    }
    return value;
}

// Has to agree with SetValue: an option listed here without a branch of its own there would be
// stored as the password file.
bool TakesValue(const std::string& option) {
    return option == "--output" || option == "--width" || option == "--timeout" ||
           option == "--user" || option == "--password" || option == "--password-file";
}

void SetValue(CaptureArguments& result, const std::string& option, const std::string& value) {
    if (option == "--output") {
        result.output = value;
    } else if (option == "--width") {
        result.width = ParseWidth(value);
    } else if (option == "--timeout") {
        result.timeoutSeconds = ParseTimeout(value);
    } else if (option == "--user") {
        if (value.empty()) {
            throw CaptureUsageError("--user needs a user name");
        }
        result.user = value;
    } else if (option == "--password") {
        result.password = value;
    } else {
        result.passwordFile = value;
    }
}

void CheckLogin(const CaptureArguments& result) {
    // An empty --password still counts as given, because the optional then holds a value; a
    // password file counts only when its path is not empty.
    const bool passwordGiven = result.password || !result.passwordFile.empty();
    if (passwordGiven && result.user.empty()) {
        throw CaptureUsageError("a password needs the user name, given with --user NAME");
    }
    if (result.password && !result.passwordFile.empty()) {
        throw CaptureUsageError("give the password with --password or --password-file, not both");
    }
}

}  // namespace

CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args) {
    CaptureArguments result;
    bool haveOutput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (TakesValue(arg)) {
            if (i + 1 >= args.size()) {
                throw CaptureUsageError(arg + " needs a value");
            }
            // The next word is taken as the value whatever it looks like, so a password may begin
            // with "--". Advancing i keeps that word from being read again as an option or
            // address. A repeated option overwrites its earlier value.
            SetValue(result, arg, args[++i]);
            haveOutput = haveOutput || arg == "--output";
        } else if (arg == "--verbose") {
            result.verbose = true;
        } else if (arg == "--ignore-certificate-errors") {
            result.ignoreCertificateErrors = true;
        } else if (arg.starts_with("--")) {
            // What follows an equals sign may be a password.
            throw CaptureUsageError("unknown option " + arg.substr(0, arg.find('=')));
        } else if (result.address.empty()) {
            result.address = arg;
        } else {
            throw CaptureUsageError("give one address to capture");
        }
    }
    if (result.address.empty()) {
        throw CaptureUsageError("give the address of the page to capture");
    }
    if (!haveOutput || result.output.empty()) {
        throw CaptureUsageError("give the output file with --output FILE");
    }
    // Runs after the loop because options come in any order: --password may stand before the
    // --user it needs.
    CheckLogin(result);
    result.format = FormatOf(result.output);
    return result;
}

void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword) {
    // A password from the command line wins over the environment, and without a user neither
    // source is consulted.
    if (arguments.user.empty() || arguments.password) {
        return;
    }
    if (!arguments.passwordFile.empty()) {
        std::ifstream file(arguments.passwordFile);
        std::string line;
        // An empty file makes getline fail at the end of the file, which is accepted as an empty
        // password. A file that cannot be opened, or whose reading fails before its end, is an
        // error.
        if (!file || (!std::getline(file, line) && !file.eof())) {
            throw CaptureUsageError("cannot read the password file " + arguments.passwordFile);
        }
        // getline removes only the newline, so a file with Windows line endings would otherwise
        // leave a carriage return in the password.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        arguments.password = line;
        return;
    }
    // Only null means there is no password here; a variable set to nothing gives an empty one.
    if (environmentPassword == nullptr) {
        throw CaptureUsageError(
            "--user needs a password: give --password-file FILE or --password PASSWORD, or set "
            "ORBISK_PASSWORD");
    }
    arguments.password = environmentPassword;
}

// The limits and defaults in this text are written out by hand, so a change to kMinWidth,
// kMaxWidth or the defaults in CaptureArguments must be repeated here.
std::string CaptureUsage() {
    return "Usage: orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS]\n"
           "                        [--verbose] [--user NAME [--password-file FILE]]\n"
           "                        [--ignore-certificate-errors]\n"
           "Loads ADDRESS (a web address or a local file) without a display, captures the whole\n"
           "page and writes it to FILE; the format follows FILE's extension: .png (256 colours),\n"
           ".jpg or .jpeg (quality 60), .bmp (32 bits per pixel).\n"
           "  --width PIXELS     width of the browser view, 100 to 20000 (default 1024); a page\n"
           "                     wider than this is captured at its own width\n"
           "  --timeout SECONDS  how long the page may take to load before the capture gives up\n"
           "                     (default 120 seconds; fractions such as 0.5 are allowed)\n"
           "  --verbose          also show the browser engine's own messages (start-up details,\n"
           "                     errors of the page's scripts) on standard error\n"
           "  --user NAME        the user name for a site that asks for a login; the password\n"
           "                     comes from the first line of --password-file FILE, from\n"
           "                     --password PASSWORD (which other users can see in the process\n"
           "                     list), or else from the environment variable ORBISK_PASSWORD.\n"
           "                     Without --user a login fails the capture.\n"
           "  --ignore-certificate-errors\n"
           "                     capture an https page whose certificate is not valid (by\n"
           "                     default the page is refused)\n"
           "The page's dialogs are answered as a user who wants to see the page would: an alert\n"
           "or a confirmation with OK, a request for text with Cancel; each is reported on\n"
           "standard error.\n"
           "A page the server answers with an HTTP error status (such as 404) is captured as the\n"
           "server sent it, and the status is reported on standard error.\n"
           "Exits with 0 once FILE is complete, 1 when the page cannot be loaded (or does not\n"
           "finish loading in time), captured or written (FILE is then left untouched), 2 for a\n"
           "usage error.\n";
}

}  // namespace orbisk::capture
