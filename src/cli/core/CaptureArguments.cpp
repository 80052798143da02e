#include "cli/core/CaptureArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>

#include "files/InputFile.h"

namespace orbisk::cli {

namespace {

constexpr int32_t kMinWidth = 100;
constexpr int32_t kMaxWidth = 20000;
constexpr double kMaxTimeoutSeconds = 86400;
constexpr int32_t kMaxJobs = 64;
constexpr std::string_view kFixedNaming = "fixed:";
constexpr int32_t kMaxPadding = 1000;
constexpr double kMaxWaitSeconds = 600;
// What each file holds comes nowhere near these: they stop a file that never ends (/dev/zero).
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
constexpr size_t kMaxPasswordFileBytes = 4 * 1024;
constexpr size_t kMaxCookieFileBytes = 64 * 1024 * 1024;

// The whole of an input file of at most limit bytes. Raises CaptureUsageError: cannotRead and the
// system's reason, or that the file is larger than the limit, naming the option.
std::string ReadInputFile(const std::string& option, const std::string& path, size_t limit,
                          const std::string& cannotRead, const InputWaitNote& note) {
    try {
        files::InputFile file(path, [&] {
            if (note) {
                note(WaitingForWriterLine(option, path));
            }
        });
        return file.ReadAll(limit);
    } catch (const files::InputError& e) {
        throw CaptureUsageError(InputFailureLine(e, option, path, cannotRead));
    }
}

std::optional<capture::CaptureFormat> FormatNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "png") {
        return capture::CaptureFormat::Png;
    }
    if (name == "jpg" || name == "jpeg") {
        return capture::CaptureFormat::Jpeg;
    }
    if (name == "bmp") {
        return capture::CaptureFormat::Bmp;
    }
    return std::nullopt;
}

capture::CaptureFormat FormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot + 1);
    }
    if (const auto format = FormatNamed(ext)) {
        return *format;
    }
    throw CaptureUsageError("the output file must end in .png, .jpg, .jpeg or .bmp: " + path);
}

capture::CaptureFormat ParseFormat(const std::string& text) {
    if (const auto format = FormatNamed(text)) {
        return *format;
    }
    throw CaptureUsageError("--format needs png, jpg or bmp: " + text);
}

int32_t ParseJobs(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > kMaxJobs) {
        throw CaptureUsageError("--jobs needs a whole number of pages from 1 to 64");
    }
    return value;
}

std::optional<std::string> ParseNaming(const std::string& text) {
    if (text == "title") {
        return std::nullopt;
    }
    if (text.starts_with(kFixedNaming)) {
        return text.substr(kFixedNaming.size());
    }
    throw CaptureUsageError("--name needs title or fixed:PREFIX: " + text);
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

LoginHost ParseLoginHost(const std::string& text) {
    if (const auto host = LoginHost::Parse(text)) {
        return *host;
    }
    throw CaptureUsageError(
        "--login-host needs a host name, or HOST:PORT with a port from 1 to 65535, without a "
        "scheme or path: " +
        text);
}

AddressShard ParseShard(const std::string& text) {
    if (const auto shard = AddressShard::Parse(text)) {
        return *shard;
    }
    throw CaptureUsageError(
        "--shard needs K/N, shard K of N shards, with N from 1 to 100000 and K from 0 to N-1: " +
        text);
}

bool TakesValue(const std::string& option) {
    return option == "--output" || option == "--width" || option == "--timeout" ||
           option == "--user" || option == "--password" || option == "--password-file" ||
           option == "--login-host" || option == "--output-dir" || option == "--input" ||
           option == "--name" || option == "--format" || option == "--jobs" || option == "--shard";
}

bool IsBatchOption(const std::string& option) {
    return option == "--input" || option == "--name" || option == "--format" ||
           option == "--jobs" || option == "--skip-existing" || option == "--shard" ||
           option == "--gallery";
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
    } else if (option == "--password-file") {
        result.passwordFile = value;
    } else if (option == "--login-host") {
        result.loginHosts.push_back(ParseLoginHost(value));
    } else if (option == "--output-dir") {
        if (value.empty()) {
            throw CaptureUsageError("--output-dir needs a folder");
        }
        result.outputDir = value;
    } else if (option == "--input") {
        if (value.empty()) {
            throw CaptureUsageError("--input needs a file, or - for standard input");
        }
        result.input = value;
    } else if (option == "--name") {
        result.fixedPrefix = ParseNaming(value);
    } else if (option == "--format") {
        result.format = ParseFormat(value);
    } else if (option == "--shard") {
        result.shard = ParseShard(value);
    } else {
        result.jobs = ParseJobs(value);
    }
}

// The options that set up the engine and what its requests carry.

constexpr int32_t kMinHeight = 100;
constexpr int32_t kMaxHeight = 20000;
constexpr double kMinScale = 1;
constexpr double kMaxScale = 4;

bool TakesEngineValue(const std::string& option) {
    return option == "--user-agent" || option == "--header" || option == "--cookies" ||
           option == "--color-scheme" || option == "--media" || option == "--height" ||
           option == "--scale";
}

RequestHeader ParseHeader(const std::string& text) {
    if (const auto header = RequestHeader::Parse(text)) {
        if (header->EngineRefuses()) {
            throw CaptureUsageError("--header cannot set " + header->name +
                                    ": the browser engine sets it itself");
        }
        return *header;
    }
    // The text is not shown: it may carry a credential.
    throw CaptureUsageError(
        "--header needs 'NAME: VALUE', a name of letters, digits and !#$%&'*+-.^_`|~ and a value "
        "without line breaks");
}

ColorScheme ParseColorScheme(const std::string& text) {
    if (text == "light") {
        return ColorScheme::Light;
    }
    if (text == "dark") {
        return ColorScheme::Dark;
    }
    throw CaptureUsageError("--color-scheme needs light or dark: " + text);
}

MediaType ParseMedia(const std::string& text) {
    if (text == "screen") {
        return MediaType::Screen;
    }
    if (text == "print") {
        return MediaType::Print;
    }
    throw CaptureUsageError("--media needs screen or print: " + text);
}

int32_t ParseHeight(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < kMinHeight ||
        value > kMaxHeight) {
        throw CaptureUsageError("--height needs a whole number of pixels from 100 to 20000");
    }
    return value;
}

double ParseScale(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) ||
        value < kMinScale || value > kMaxScale) {
        throw CaptureUsageError("--scale needs a number from 1 to 4 (such as 2 or 1.5): " + text);
    }
    return value;
}

void SetEngineValue(CaptureArguments& result, const std::string& option, const std::string& value) {
    if (option == "--user-agent") {
        if (value.empty()) {
            throw CaptureUsageError("--user-agent needs the text of the User-Agent header");
        }
        result.userAgent = value;
    } else if (option == "--header") {
        result.headers.push_back(ParseHeader(value));
    } else if (option == "--cookies") {
        if (value.empty()) {
            throw CaptureUsageError("--cookies needs a file");
        }
        result.cookiesFile = value;
    } else if (option == "--color-scheme") {
        result.colorScheme = ParseColorScheme(value);
    } else if (option == "--media") {
        result.media = ParseMedia(value);
    } else if (option == "--height") {
        result.height = ParseHeight(value);
    } else {
        result.scale = ParseScale(value);
    }
}

std::string LineList(const std::vector<int>& lines) {
    std::ostringstream text;
    text << (lines.size() == 1 ? "line " : "lines ");
    for (size_t i = 0; i < lines.size(); ++i) {
        text << (i == 0 ? "" : ", ") << lines[i];
    }
    return text.str();
}

// The options that act on the page before it is drawn, and on the part of it the picture keeps.

bool TakesPageValue(const std::string& option) {
    return option == "--selector" || option == "--padding" || option == "--hide" ||
           option == "--wait" || option == "--wait-for" || option == "--javascript";
}

int32_t ParsePadding(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxPadding) {
        throw CaptureUsageError("--padding needs a whole number of pixels from 0 to 1000: " + text);
    }
    return value;
}

double ParseWait(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 ||
        value > kMaxWaitSeconds) {
        throw CaptureUsageError("--wait needs a number of seconds from 0 to 600: " + text);
    }
    return value;
}

// The code itself, or the text of the file named after an @.
std::string ReadJavascript(const std::string& text, const InputWaitNote& note) {
    if (!text.starts_with('@')) {
        return text;
    }
    const std::string path = text.substr(1);
    const std::string cannotRead = "--javascript cannot read the file " + path;
    if (path.empty()) {
        throw CaptureUsageError(cannotRead);
    }
    const std::string code = ReadInputFile("--javascript", path, kMaxScriptBytes, cannotRead, note);
    if (code.empty()) {
        throw CaptureUsageError("--javascript found no code in the file " + path);
    }
    return code;
}

void SetPageValue(CaptureArguments& result, const std::string& option, const std::string& value,
                  const InputWaitNote& note) {
    const auto needsText = [&](const char* what) {
        if (value.empty()) {
            throw CaptureUsageError(option + " needs " + what);
        }
    };
    if (option == "--selector") {
        needsText("a CSS selector");
        result.selector = value;
    } else if (option == "--padding") {
        result.padding = ParsePadding(value);
    } else if (option == "--hide") {
        needsText("a CSS selector");
        result.hide.push_back(value);
    } else if (option == "--wait") {
        result.waitSeconds = ParseWait(value);
    } else if (option == "--wait-for") {
        needsText("a JavaScript expression");
        result.waitFor = value;
    } else {
        needsText("JavaScript code, or @FILE");
        result.javascript = ReadJavascript(value, note);
    }
}

void CheckPageOptions(const CaptureArguments& result, bool havePadding) {
    if (havePadding && result.selector.empty()) {
        throw CaptureUsageError("--padding needs the element, given with --selector CSS");
    }
}

void CheckLogin(const CaptureArguments& result) {
    const bool passwordGiven = result.password || !result.passwordFile.empty();
    if (passwordGiven && result.user.empty()) {
        throw CaptureUsageError("a password needs the user name, given with --user NAME");
    }
    if (!result.loginHosts.empty() && result.user.empty()) {
        throw CaptureUsageError("--login-host needs the user name, given with --user NAME");
    }
    if (result.password && !result.passwordFile.empty()) {
        throw CaptureUsageError("give the password with --password or --password-file, not both");
    }
}

void CheckBatch(const CaptureArguments& result, bool haveOutput) {
    if (haveOutput) {
        throw CaptureUsageError(
            "give --output FILE for one page or --output-dir DIR for several, not both");
    }
    if (result.addresses.empty() && result.input.empty()) {
        throw CaptureUsageError("give the addresses of the pages to capture, or --input FILE");
    }
}

void CheckSingle(CaptureArguments& result, bool haveOutput, const std::string& batchOption) {
    if (!batchOption.empty()) {
        throw CaptureUsageError(batchOption + " is for a batch written with --output-dir DIR");
    }
    if (result.addresses.size() > 1) {
        throw CaptureUsageError("give one address to capture, or several with --output-dir DIR");
    }
    if (result.addresses.empty()) {
        throw CaptureUsageError("give the address of the page to capture");
    }
    if (!haveOutput || result.output.empty()) {
        throw CaptureUsageError("give the output file with --output FILE");
    }
    result.address = result.addresses.front();
    result.addresses.clear();
    result.format = FormatOf(result.output);
}

}  // namespace

std::string InputFailureLine(const files::InputError& error, const std::string& option,
                             const std::string& path, const std::string& cannotRead) {
    if (error.GetKind() == files::InputError::Kind::Unreadable) {
        return cannotRead + " (" + std::strerror(error.Error()) + ")";
    }
    const std::string limit = files::InputError::SizeText(error.Limit());
    if (error.Line() > 0) {
        return option + " " + path + ": line " + std::to_string(error.Line()) + " is longer than " +
               limit;
    }
    return option + " " + path + " is larger than " + limit;
}

std::string WaitingForWriterLine(const std::string& option, const std::string& path) {
    return option + " " + path + " is a named pipe that nobody writes to yet; waiting for a writer";
}

CaptureArguments ParseCaptureArguments(const std::vector<std::string>& args,
                                       const InputWaitNote& note) {
    CaptureArguments result;
    bool haveOutput = false;
    std::string batchOption;  // the first option that only a batch takes
    bool havePadding = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (TakesPageValue(arg)) {
            if (i + 1 >= args.size()) {
                throw CaptureUsageError(arg + " needs a value");
            }
            SetPageValue(result, arg, args[++i], note);
            havePadding = havePadding || arg == "--padding";
            continue;
        }
        if (IsBatchOption(arg) && batchOption.empty()) {
            batchOption = arg;
        }
        if (TakesEngineValue(arg)) {
            if (i + 1 >= args.size()) {
                throw CaptureUsageError(arg + " needs a value");
            }
            SetEngineValue(result, arg, args[++i]);
        } else if (TakesValue(arg)) {
            if (i + 1 >= args.size()) {
                throw CaptureUsageError(arg + " needs a value");
            }
            SetValue(result, arg, args[++i]);
            haveOutput = haveOutput || arg == "--output";
        } else if (arg == "--verbose") {
            result.verbose = true;
        } else if (arg == "--ignore-certificate-errors") {
            result.ignoreCertificateErrors = true;
        } else if (arg == "--skip-existing") {
            result.skipExisting = true;
        } else if (arg == "--gallery") {
            result.gallery = true;
        } else if (arg.starts_with("--")) {
            // What follows an equals sign may be a password.
            throw CaptureUsageError("unknown option " + arg.substr(0, arg.find('=')));
        } else {
            result.addresses.push_back(arg);
        }
    }
    if (result.IsBatch()) {
        CheckBatch(result, haveOutput);
    } else {
        CheckSingle(result, haveOutput, batchOption);
    }
    CheckLogin(result);
    CheckPageOptions(result, havePadding);
    return result;
}

void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword,
                         const InputWaitNote& note) {
    if (arguments.user.empty() || arguments.password) {
        return;
    }
    if (!arguments.passwordFile.empty()) {
        const std::string& path = arguments.passwordFile;
        const std::string text = ReadInputFile("--password-file", path, kMaxPasswordFileBytes,
                                               "cannot read the password file " + path, note);
        std::string line = text.substr(0, text.find('\n'));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        arguments.password = line;
        return;
    }
    if (environmentPassword == nullptr) {
        throw CaptureUsageError(
            "--user needs a password: give --password-file FILE or --password PASSWORD, or set "
            "ORBISK_PASSWORD");
    }
    arguments.password = environmentPassword;
}

std::vector<std::string> ReadCaptureCookies(CaptureArguments& arguments,
                                            const InputWaitNote& note) {
    if (arguments.cookiesFile.empty()) {
        return {};
    }
    const std::string& path = arguments.cookiesFile;
    std::istringstream text(ReadInputFile("--cookies", path, kMaxCookieFileBytes,
                                          "--cookies: cannot read the cookie file " + path, note));
    NetscapeCookieFile read = ParseNetscapeCookies(text);
    arguments.cookies = std::move(read.cookies);
    if (read.skippedLines.empty()) {
        return {};
    }
    return {arguments.cookiesFile + ": " + LineList(read.skippedLines) +
            " not read as cookies (seven fields separated by tabs: domain, TRUE or FALSE, path, "
            "TRUE or FALSE, expiry, name, value) and skipped"};
}

std::string CaptureUsage() {
    return "Usage: orbisk --capture ADDRESS --output FILE [--width PIXELS] [--timeout SECONDS]\n"
           "                        [--verbose] [--user NAME [--password-file FILE]\n"
           "                        [--login-host HOST[:PORT]]...]\n"
           "                        [--ignore-certificate-errors] [engine options below]\n"
           "       orbisk --capture [ADDRESS...] [--input FILE] --output-dir DIR\n"
           "                        [--name title|fixed:PREFIX] [--format png|jpg|bmp]\n"
           "                        [--jobs N] [--skip-existing] [--shard K/N] [--gallery]\n"
           "                        [other options as above]\n"
           "Loads ADDRESS (a web address, http or https, or a local file) without a display,\n"
           "captures the whole page and writes it to FILE; the format follows FILE's extension:\n"
           ".png (256 colours), .jpg or .jpeg (quality 60), .bmp (32 bits per pixel). Any other\n"
           "address (javascript:, about:, data:, chrome:) or text that is none is refused.\n"
           "  --width PIXELS     width of the browser view, 100 to 20000 (default 1024); a page\n"
           "                     wider than this is captured at its own width\n"
           "  --timeout SECONDS  how long the page may take to load, and then to be captured,\n"
           "                     before the capture gives up (default 120 seconds; fractions\n"
           "                     such as 0.5 are allowed)\n"
           "  --verbose          also show the browser engine's own messages (start-up details,\n"
           "                     errors of the page's scripts) on standard error\n"
           "  --user NAME        the user name for a site that asks for a login; the password\n"
           "                     comes from the first line of --password-file FILE, from\n"
           "                     --password PASSWORD (which other users can see in the process\n"
           "                     list), or else from the environment variable ORBISK_PASSWORD.\n"
           "                     Without --user a login fails the capture. The login goes\n"
           "                     only to the site of ADDRESS (its scheme, host and port);\n"
           "                     another site that asks for one, in a frame or after a\n"
           "                     redirect, is refused as without --user.\n"
           "  --login-host HOST[:PORT]\n"
           "                     give the login also to HOST (on PORT only, when given); may\n"
           "                     be repeated\n"
           "  --ignore-certificate-errors\n"
           "                     capture an https page whose certificate is not valid (by\n"
           "                     default the page is refused)\n"
           "The browser engine and its requests, for one page or a batch alike:\n"
           "  --user-agent TEXT  the User-Agent header the requests carry, and the page's\n"
           "                     navigator.userAgent\n"
           "  --header 'NAME: VALUE'\n"
           "                     add the header to the requests of the site of ADDRESS (its\n"
           "                     scheme, host and port; in a batch, each page's own), never to\n"
           "                     another site's images, frames or scripts, nor to a page that\n"
           "                     a redirect sends to another site (an image or script of the\n"
           "                     site that redirects elsewhere keeps it); may be repeated\n"
           "  --cookies FILE     cookies from a cookies.txt file (the Netscape format that curl,\n"
           "                     wget and browser add-ons write); each goes only to its own\n"
           "                     domain and path, and over https only when marked secure. Lines\n"
           "                     that hold no cookie are skipped, as curl does, with a note\n"
           "  --color-scheme light|dark\n"
           "                     what the page's prefers-color-scheme media query answers\n"
           "                     (default light)\n"
           "  --media screen|print\n"
           "                     the CSS media type the page is laid out and drawn for; with\n"
           "                     print, its @media print rules apply (default screen)\n"
           "  --height PIXELS    height of the browser view, 100 to 20000 (default 768), which\n"
           "                     the page's vh lengths follow; the picture is still the whole\n"
           "                     page\n"
           "  --scale N          draw the page at N pixels for each of its CSS pixels, 1 to 4\n"
           "                     (default 1; fractions such as 1.5 are allowed), as a\n"
           "                     high-density screen shows it: laid out as at --width, the\n"
           "                     picture N times as wide and as tall, text drawn sharp\n"
           "Acting on the page (one page or a batch alike), in this order once it has loaded:\n"
           "  --javascript CODE|@FILE\n"
           "                     run CODE (or the script in FILE, at most 16 MiB, read before\n"
           "                     anything is loaded) in the page: an expression, whose value\n"
           "                     is waited for when it is a promise, or statements, which may\n"
           "                     use await. An error it throws, or a promise it rejects,\n"
           "                     fails the page\n"
           "  --wait-for JS      wait until the expression JS (or statements that return a\n"
           "                     value) is true, asked every 100 ms; the page fails when it\n"
           "                     is not within --timeout, or when it throws\n"
           "  --hide CSS         hide the elements CSS selects (a cookie banner, a chat\n"
           "                     button), those added later too; may be repeated\n"
           "  --wait SECONDS     wait this long (0 to 600, fractions allowed) once the images\n"
           "                     and frames the page loads late are in, just before it is\n"
           "                     drawn; the time comes on top of --timeout\n"
           "  --selector CSS     keep only the box of the first element CSS selects (its\n"
           "                     border included, however tall), as the whole page is drawn;\n"
           "                     the page fails when nothing matches or the box is empty\n"
           "  --padding PX       with --selector, keep PX pixels (0 to 1000, default 0) around\n"
           "                     the box as well, as far as the page reaches\n"
           "With --verbose, the page's console messages are shown on standard error.\n"
           "The page's dialogs are answered as a user who wants to see the page would: an alert\n"
           "or a confirmation with OK, a request for text with Cancel; each is reported on\n"
           "standard error.\n"
           "A page the server answers with an HTTP error status (such as 404) is captured as the\n"
           "server sent it, and the status is reported on standard error.\n"
           "Exits with 0 once FILE is complete, 1 when the page cannot be loaded (or does not\n"
           "finish loading in time), captured or written (FILE is then left untouched), 2 for a\n"
           "usage error.\n"
           "\n"
           "A batch captures every ADDRESS and every line of --input FILE (- for standard input;\n"
           "blank lines and lines starting with # are skipped; a line holds at most 64 KiB, and a\n"
           "named pipe is waited for until a program writes to it) into DIR, in one browser\n"
           "engine:\n"
           "  --name title       name each file after its page's title, as the window does\n"
           "                     (the default); a title left empty names it by its address\n"
           "  --name fixed:PREFIX\n"
           "                     name each file PREFIX followed by the date and time\n"
           "  --format png|jpg|bmp  the files' format (default png)\n"
           "  --jobs N           pages loaded and captured at once, 1 to 64 (default: one per\n"
           "                     processor core)\n"
           "  --skip-existing    skip an address that an earlier batch wrote into DIR and whose\n"
           "                     file is still there, so that an interrupted batch resumes\n"
           "  --shard K/N        capture only shard K of N (0 <= K < N <= 100000), so that N\n"
           "                     machines given the same list share it out between them\n"
           "                     (Slurm's $SLURM_ARRAY_TASK_ID and Kubernetes'\n"
           "                     $JOB_COMPLETION_INDEX serve as K as they are). An address is\n"
           "                     in the shard of the first 8 bytes of the SHA-256 of the\n"
           "                     address as written (without the blanks around it), read as a\n"
           "                     big-endian number, modulo N: the same on every machine and in\n"
           "                     every version. An address given twice is in one shard both\n"
           "                     times. The summary counts the addresses of other shards.\n"
           "A name already taken gets a number: \"Title (2).png\"; no file is overwritten. DIR\n"
           "keeps the addresses written, with their files, in DIR/.orbisk-batch. --timeout\n"
           "applies to each page. Each page gets one line of JSON on standard output (address,\n"
           "file, width, height, bytes, seconds, http_status, warnings, error); a summary\n"
           "follows on standard error. Exits with 0 when every page was written (or skipped),\n"
           "3 when some failed, 2 for a usage error.\n"
           "\n"
           "A batch given --gallery also keeps DIR/index.html, a contact sheet of its pages to\n"
           "look at in any browser, offline: for each page a thumbnail of its top (kept in\n"
           "DIR/.thumbs) that links to its file, its title, address, size, time and warnings;\n"
           "the failed pages in a red frame with their reasons; sorted by list order, title or\n"
           "status. The page is rewritten as pages end; a batch resumed with --skip-existing\n"
           "keeps the pages it skips. A second batch writing a gallery into DIR while one runs\n"
           "is refused, and so is a DIR/index.html that is not a batch's gallery.\n";
}

}  // namespace orbisk::cli
