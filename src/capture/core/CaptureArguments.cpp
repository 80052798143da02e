#include "CaptureArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace orbisk::capture {

namespace {

constexpr int32_t kMinWidth = 100;
constexpr int32_t kMaxWidth = 20000;
constexpr double kMaxTimeoutSeconds = 86400;

CaptureFormat FormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot + 1);
    }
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
    if (text.empty() || ec != std::errc() || ptr != end || value < kMinWidth || value > kMaxWidth) {
        throw CaptureUsageError("--width needs a whole number of pixels from 100 to 20000");
    }
    return value;
}

double ParseTimeout(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0 ||
        value > kMaxTimeoutSeconds) {
        throw CaptureUsageError(
            "--timeout needs a number of seconds greater than 0 and at most 86400: " + text);
    }
    return value;
}

}  // namespace

CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args) {
    CaptureArguments result;
    bool haveOutput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--output" || arg == "--width" || arg == "--timeout") {
            if (i + 1 >= args.size()) {
                throw CaptureUsageError(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--output") {
                result.output = value;
                haveOutput = true;
            } else if (arg == "--width") {
                result.width = ParseWidth(value);
            } else {
                result.timeoutSeconds = ParseTimeout(value);
            }
        } else if (arg == "--verbose") {
            result.verbose = true;
        } else if (arg.starts_with("--")) {
            throw CaptureUsageError("unknown option " + arg);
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
    result.format = FormatOf(result.output);
    return result;
}

std::string CaptureUsage() {
    return "Usage: orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS]\n"
           "                        [--verbose]\n"
           "Loads ADDRESS (a web address or a local file) without a display, captures the whole\n"
           "page and writes it to FILE; the format follows FILE's extension: .png (256 colours),\n"
           ".jpg or .jpeg (quality 60), .bmp (32 bits per pixel).\n"
           "  --width PIXELS     width of the browser view, 100 to 20000 (default 1024); a page\n"
           "                     wider than this is captured at its own width\n"
           "  --timeout SECONDS  how long the page may take to load before the capture gives up\n"
           "                     (default 120 seconds; fractions such as 0.5 are allowed)\n"
           "  --verbose          also show the browser engine's own messages (start-up details,\n"
           "                     errors of the page's scripts) on standard error\n"
           "A page the server answers with an HTTP error status (such as 404) is captured as the\n"
           "server sent it, and the status is reported on standard error.\n"
           "Exits with 0 once FILE is complete, 1 when the page cannot be loaded (or does not\n"
           "finish loading in time), captured or written (FILE is then left untouched), 2 for a\n"
           "usage error.\n";
}

}  // namespace orbisk::capture
