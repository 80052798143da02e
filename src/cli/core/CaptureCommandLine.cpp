/*
 * Turns the words of an "orbisk --capture" command line into one CaptureArguments, or throws a
 * CaptureUsageError whose text tells the user what to give instead. The constructor declares the
 * options with callbacks, and while Parse runs, each callback converts its value and stores it in
 * the shared arguments_. The free functions convert and check a single value, without regard to
 * the other options. Rules that join several options wait until the whole line has been read,
 * because options may come in any order. For those rules a few members beside arguments_ remember
 * that an option was given at all, which its stored value alone cannot tell.
 */
#include "cli/core/CaptureCommandLine.h"

#include <algorithm>
#include <cctype>

#include "options/core/UsageError.h"

namespace orbisk::cli {

namespace {

using options::NumberRange;
using options::OptionDeclaration;
using options::ValueKind;

// ParseNaming uses this both to recognise the prefix form and to know how many characters to cut
// off, so the two cannot drift apart.
constexpr char kFixedNaming[] = "fixed:";
// A script a page runs comes nowhere near this: it stops a file that never ends (/dev/zero).
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

// Shared by --width and --height, so a change here moves the limits of both. The range asks for
// whole numbers and ends at 20000, so the callbacks can cast the double to int32_t without losing
// anything.
const NumberRange kViewLength{.low = 100, .high = 20000, .whole = true, .unit = "pixels"};
// Zero is marked as excluded, as a page given no time at all could never load. The range does not
// ask for whole numbers, so 0.5 fits and the value stays a double.
const NumberRange kTimeout{.low = 0, .high = 86400, .lowExcluded = true, .unit = "seconds"};
const NumberRange kJobs{.low = 1, .high = 64, .whole = true, .unit = "pages"};
const NumberRange kScale{.low = 1, .high = 4};
const NumberRange kWait{.low = 0, .high = 600, .unit = "seconds"};
const NumberRange kPadding{.low = 0, .high = 1000, .whole = true, .unit = "pixels"};
// Zero is a valid quality, so "not given" cannot be written as 0; that is why quality_ is an
// optional.
const NumberRange kQuality{.low = 0, .high = 100, .whole = true};

// Shared by FormatOf and ParseFormat, so that an extension and a --format value are matched by the
// same rules. The name is taken by value because it is lower-cased in place: "JPG" becomes "jpg"
// and gives Jpeg. An empty or unknown name gives nullopt, and each caller then throws a message of
// its own.
std::optional<capture::CaptureFormat> FormatNamed(std::string name) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes outside ASCII.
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
    if (name == "webp") {
        return capture::CaptureFormat::Webp;
    }
    return std::nullopt;
}

// Takes the text after the last dot, provided that dot belongs to the file name. For
// "shots/page.PNG" the slash is at 5 and the dot at 10, so the extension is "PNG" and the format
// Png.
capture::CaptureFormat FormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext;
    // A dot before the last slash belongs to a folder: in "out.d/page" the dot is at 3 and the
    // slash at 5, so the extension stays empty and the path is refused below. Without this test
    // the extension would be "d/page".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot + 1);
    }
    if (const auto format = FormatNamed(ext)) {
        return *format;
    }
    throw CaptureUsageError(
        "the output file must end in .png, .jpg, .jpeg, .webp or .bmp (or --format names the "
        "format): " +
        path);
}

// Matching goes through FormatNamed, so this function also takes "jpeg" and upper case, although
// its message lists one spelling for each format.
capture::CaptureFormat ParseFormat(const std::string& text) {
    if (const auto format = FormatNamed(text)) {
        return *format;
    }
    throw CaptureUsageError("--format needs png, jpg, webp or bmp: " + text);
}

// The two levels of the result matter: nullopt means files are named by title, while a string,
// even an empty one, means a fixed prefix. "fixed:shot-" gives "shot-", and "fixed:" alone gives
// an empty prefix, not nullopt.
std::optional<std::string> ParseNaming(const std::string& text) {
    if (text == "title") {
        return std::nullopt;
    }
    if (text.starts_with(kFixedNaming)) {
        // The string_view counts the characters without the terminating null, so 6 are cut off;
        // sizeof the array would be 7 and would eat the first letter of the prefix.
        return text.substr(std::string_view(kFixedNaming).size());
    }
    throw CaptureUsageError("--name needs title or fixed:PREFIX: " + text);
}

// LoginHost::Parse reports bad text as an empty result; this turns it into a usage error that
// quotes the text, which is acceptable here because a host name is no secret.
LoginHost ParseLoginHost(const std::string& text) {
    if (const auto host = LoginHost::Parse(text)) {
        return *host;
    }
    throw CaptureUsageError(
        "--login-host needs a host name, or HOST:PORT with a port from 1 to 65535, without a "
        "scheme or path: " +
        text);
}

// Called while the options are being read, so a malformed shard is reported before any check that
// compares options with each other.
AddressShard ParseShard(const std::string& text) {
    if (const auto shard = AddressShard::Parse(text)) {
        return *shard;
    }
    throw CaptureUsageError(
        "--shard needs K/N, shard K of N shards, with N from 1 to 100000 and K from 0 to N-1: " +
        text);
}

// There are two ways to fail: text that is no header at all, and a well-formed header that the
// engine keeps for itself. The second can be tested only once the name has been parsed.
RequestHeader ParseHeader(const std::string& text) {
    if (const auto header = RequestHeader::Parse(text)) {
        // The message names the header but leaves out its value, for the same reason that the
        // error below does not quote the text.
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

// The accepted words are also listed in the choices of --color-scheme, so a new scheme has to be
// added in both places.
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

// The code itself, or the text of the file named after an @.
std::string ReadJavascript(const std::string& text, const InputWaitNote& note) {
    // Code that itself begins with an @ cannot be given inline, since the sign is taken as the
    // mark of a file name.
    if (!text.starts_with('@')) {
        return text;
    }
    const std::string path = text.substr(1);
    // Built before the file is opened because it serves twice: as the error for a lone "@", which
    // leaves an empty path, and as the text handed to ReadCaptureInputFile.
    const std::string cannotRead = "--javascript cannot read the file " + path;
    if (path.empty()) {
        throw CaptureUsageError(cannotRead);
    }
    const std::string code =
        ReadCaptureInputFile("--javascript", path, kMaxScriptBytes, cannotRead, note);
    // NonEmpty has checked only the option's own text, "@run.js" for example, so a file without a
    // single byte has to be caught here. A file holding just blanks passes.
    if (code.empty()) {
        throw CaptureUsageError("--javascript found no code in the file " + path);
    }
    return code;
}

// The value itself, refused when empty with what the option needs.
std::string NonEmpty(const std::string& option, const std::string& value, const char* needs) {
    // Several fields of CaptureArguments are plain strings in which empty stands for "not given".
    // Refusing an empty value here keeps an option such as --user "" from being taken for an
    // absent one.
    if (value.empty()) {
        throw CaptureUsageError(option + " needs " + needs);
    }
    return value;
}

}  // namespace

// The callbacks registered here keep this, or a reference to arguments_, so they point into this
// very object. A copied or moved object would have callbacks that still write into the old one; it
// has to stay where it was built for as long as options_ is used.
CaptureCommandLine::CaptureCommandLine(const InputWaitNote& note)
    : note_(note),
      options_("orbisk --capture",
               {"ADDRESS --output FILE [OPTION]...",
                "[ADDRESS]... [--input FILE] --output-dir DIR [OPTION]..."},
               "Loads ADDRESS (a web address, http or https, or a local file) without a display, "
               "captures the whole page and writes it to FILE (- for standard output); the format "
               "follows FILE's extension, or --format: .png (every colour, lossless), .jpg or "
               ".jpeg (quality 60), .webp (lossy, quality 80), .bmp (32 bits per pixel). Any other "
               "address (javascript:, about:, data:, chrome:) or text that is "
               "none is refused. With --output-dir, captures every ADDRESS and every line of "
               "--input FILE into DIR. Options take their value as the next word or after an "
               "equals sign (--width=1280); -- ends the options, so that an ADDRESS may start "
               "with a dash.") {
    // DeclareSinglePage comes first because it is the one that starts no group: its options are
    // declared before any heading. Moved further down, they would follow another method's
    // StartGroup.
    DeclareSinglePage();
    DeclareEngine();
    DeclarePageActions();
    DeclareFormat();
    DeclareBatch();
    // Addresses are collected without counting them. How many are allowed depends on whether this
    // is a batch, and --output-dir may come after them on the line.
    options_.Operands("ADDRESS", ValueKind::Address, [this](const std::string& address) {
        arguments_.addresses.push_back(address);
    });
    options_.SetEpilogue(
        "The page's dialogs are answered as a user who wants to see the page would: an alert or a "
        "confirmation with OK, a request for text with Cancel; each is reported on standard "
        "error. A page the server answers with an HTTP error status (such as 404) is captured as "
        "the server sent it, and the status is reported on standard error (with "
        "--fail-on-http-error the page fails instead).\n"
        "Exits with 0 once FILE is complete, 1 when the page cannot be loaded (or does not finish "
        "loading in time), captured or written (FILE is then left untouched), 2 for a usage "
        "error.\n"
        "In a batch, a name already taken gets a number: \"Title (2).png\"; no file is "
        "overwritten. DIR keeps the addresses written, with their files, in DIR/.orbisk-batch. "
        "--timeout applies to each page. Each page gets one line of JSON on standard output, in "
        "the order the pages end (address, index in the list, status, file, width, height, "
        "bytes, seconds, started, http_status, final_address, title, warnings, error); a summary "
        "follows on standard error. A batch exits with 0 when every page was written (or "
        "skipped), 3 when some failed or its report could not be written, 2 for a usage error.");
}

void CaptureCommandLine::DeclareSinglePage() {
    // A lambda that captures this local reference with &a refers to arguments_ itself, not to the
    // local name, so the callbacks stay valid after the method returns. The other Declare methods
    // rely on the same thing.
    CaptureArguments& a = arguments_;
    options_.Value({.longName = "output",
                    .shortName = "o",
                    .valueName = "FILE",
                    .help = "write the capture of the one ADDRESS to FILE; - writes it to "
                            "standard output, in the format --format names, and nothing else "
                            "goes there",
                    .kind = ValueKind::File},
                   [this](const std::string& v) {
                       // The flag records that the option appeared, whatever its value. CheckBatch
                       // can so refuse --output next to --output-dir even when the value is empty,
                       // and CheckSingle tests both the flag and the text.
                       arguments_.output = v;
                       haveOutput_ = true;
                   });
    options_.Number({.longName = "width",
                     .shortName = "w",
                     .valueName = "PIXELS",
                     .help = "width of the browser view, {range} (default 1024); a page wider "
                             "than this is captured at its own width"},
                    kViewLength, [&a](double v) { a.width = static_cast<int32_t>(v); });
    options_.Number({.longName = "timeout",
                     .shortName = "t",
                     .valueName = "SECONDS",
                     .help = "how long the page may take to load, and then to be captured, "
                             "before the capture gives up (default 120 seconds; fractions such "
                             "as 0.5 are allowed)"},
                    kTimeout, [&a](double v) { a.timeoutSeconds = v; });
    options_.Flag({.longName = "verbose",
                   .shortName = "v",
                   .help = "also show the browser engine's own messages (start-up details, "
                           "errors and console messages of the page's scripts) on standard "
                           "error"},
                  [&a] { a.verbose = true; });
    options_.Flag({.longName = "json",
                   .help = "report a single capture on standard output as a batch reports each "
                           "page: one line of JSON (address, status, file, size, time, HTTP "
                           "status, final address, title, warnings, error) instead of the line "
                           "that names the file"},
                  [&a] { a.json = true; });
    options_.Flag({.longName = "fail-on-http-error",
                   .help = "a page the server answers with an HTTP error status (4xx or 5xx) "
                           "fails, with the status as its reason, instead of being captured with "
                           "a warning"},
                  [&a] { a.failOnHttpError = true; });
    // The empty name has to be refused here, because CheckLogin reads an empty user as no --user
    // at all and would then complain about the password instead.
    options_.Value({.longName = "user",
                    .valueName = "NAME",
                    .help = "the user name for a site that asks for a login; the password comes "
                            "from the first line of --password-file FILE (of at most 4 KiB), from "
                            "--password PASSWORD (which other users can see in the process "
                            "list), or else from the environment variable ORBISK_PASSWORD. "
                            "Without --user a login fails the capture. The login goes only to the "
                            "site of ADDRESS (its scheme, host and port); another site that asks "
                            "for one, in a frame or after a redirect, is refused as without "
                            "--user"},
                   [&a](const std::string& v) { a.user = NonEmpty("--user", v, "a user name"); });
    options_.Value({.longName = "password-file",
                    .valueName = "FILE",
                    .help = "read the password of --user from the first line of FILE",
                    .kind = ValueKind::File},
                   [&a](const std::string& v) { a.passwordFile = v; });
    options_.Value({.longName = "password",
                    .valueName = "PASSWORD",
                    .help = "the password of --user (visible to other users in the process "
                            "list)"},
                   [&a](const std::string& v) { a.password = v; });
    // Each host is parsed as it arrives and appended, so the list keeps the order of the command
    // line and repeats stay in it. That a user name was given as well is checked later, in
    // CheckLogin.
    options_.Value({.longName = "login-host",
                    .valueName = "HOST[:PORT]",
                    .help = "give the login also to HOST (on PORT only, when given); may be "
                            "repeated",
                    .repeatable = true},
                   [&a](const std::string& v) { a.loginHosts.push_back(ParseLoginHost(v)); });
    options_.Flag({.longName = "ignore-certificate-errors",
                   .help = "capture an https page whose certificate is not valid (by default "
                           "the page is refused)"},
                  [&a] { a.ignoreCertificateErrors = true; });
}

void CaptureCommandLine::DeclareEngine() {
    CaptureArguments& a = arguments_;
    options_.StartGroup("The browser engine and its requests, for one page or a batch alike");
    options_.Value({.longName = "user-agent",
                    .valueName = "TEXT",
                    .help = "the User-Agent header the requests carry, and the page's "
                            "navigator.userAgent"},
                   [&a](const std::string& v) {
                       a.userAgent =
                           NonEmpty("--user-agent", v, "the text of the User-Agent header");
                   });
    // Every header given is appended, so two with the same name both stay in the list, in the
    // order they were given.
    options_.Value({.longName = "header",
                    .valueName = "'NAME: VALUE'",
                    .help = "add the header to the requests of the site of ADDRESS (its scheme, "
                            "host and port; in a batch, each page's own), never to another "
                            "site's images, frames or scripts, nor to a page that a redirect "
                            "sends to another site (an image or script of the site that "
                            "redirects elsewhere keeps it); may be repeated. The value is never "
                            "shown in a message",
                    .repeatable = true},
                   [&a](const std::string& v) { a.headers.push_back(ParseHeader(v)); });
    // Just the path is stored here. Unlike --javascript @FILE, nothing is opened while the options
    // are read, so a cookie file that does not exist is not noticed by this class.
    options_.Value(
        {.longName = "cookies",
         .valueName = "FILE",
         .help = "cookies from a cookies.txt file of at most 64 MiB (the Netscape "
                 "format that curl, wget and browser add-ons write); each goes only "
                 "to its own domain and path, and over https only when marked "
                 "secure. Lines that hold no cookie are skipped, as curl does, with a "
                 "note",
         .kind = ValueKind::File},
        [&a](const std::string& v) { a.cookiesFile = NonEmpty("--cookies", v, "a file"); });
    options_.Value({.longName = "color-scheme",
                    .valueName = "light|dark",
                    .help = "what the page's prefers-color-scheme media query answers (default "
                            "light)",
                    .choices = {"light", "dark"}},
                   [&a](const std::string& v) { a.colorScheme = ParseColorScheme(v); });
    options_.Value({.longName = "media",
                    .valueName = "screen|print",
                    .help = "the CSS media type the page is laid out and drawn for; with print, "
                            "its @media print rules apply (default screen)",
                    .choices = {"screen", "print"}},
                   [&a](const std::string& v) { a.media = ParseMedia(v); });
    options_.Number({.longName = "height",
                     .valueName = "PIXELS",
                     .help = "height of the browser view, {range} (default 768), which the "
                             "page's vh lengths follow; the picture is still the whole page"},
                    kViewLength, [&a](double v) { a.height = static_cast<int32_t>(v); });
    // The value stays a double, since 1.5 is a valid scale; casting it as --width does would turn
    // it into 1.
    options_.Number({.longName = "scale",
                     .valueName = "N",
                     .help = "draw the page at N pixels for each of its CSS pixels, {range} "
                             "(default 1; fractions such as 1.5 are allowed), as a high-density "
                             "screen shows it: laid out as at --width, the picture N times as "
                             "wide and as tall, text drawn sharp"},
                    kScale, [&a](double v) { a.scale = v; });
}

// The heading promises that the actions take place in the order listed, so a new one must be
// declared at its place in that sequence. The callbacks only fill fields, so the order in which a
// user writes different actions leaves no trace.
void CaptureCommandLine::DeclarePageActions() {
    CaptureArguments& a = arguments_;
    options_.StartGroup(
        "Acting on the page (one page or a batch alike), in this order once it "
        "has loaded");
    options_.Value({.longName = "javascript",
                    .valueName = "CODE|@FILE",
                    .help = "run CODE (or the script in FILE, at most 16 MiB, read before "
                            "anything is loaded) in the page: an expression, whose value is "
                            "waited for when it is a promise, or statements, which may use "
                            "await. An error it throws, or a promise it rejects, fails the page"},
                   [this](const std::string& v) {
                       // NonEmpty runs first, so ReadJavascript never sees an empty text. The
                       // script file is read right here, during Parse, so an unreadable one is
                       // reported before conflicts between options, and reading may use note_
                       // while it waits for input.
                       arguments_.javascript = ReadJavascript(
                           NonEmpty("--javascript", v, "JavaScript code, or @FILE"), note_);
                   });
    options_.Value({.longName = "wait-for",
                    .valueName = "JS",
                    .help = "wait until the expression JS (or statements that return a value) "
                            "is true, asked every 100 ms; the page fails when it is not within "
                            "--timeout, or when it throws"},
                   [&a](const std::string& v) {
                       a.waitFor = NonEmpty("--wait-for", v, "a JavaScript expression");
                   });
    options_.Value(
        {.longName = "hide",
         .valueName = "CSS",
         .help = "hide the elements CSS selects (a cookie banner, a chat button), "
                 "those added later too; may be repeated",
         .repeatable = true},
        [&a](const std::string& v) { a.hide.push_back(NonEmpty("--hide", v, "a CSS selector")); });
    options_.Number({.longName = "wait",
                     .valueName = "SECONDS",
                     .help = "wait this long ({range}, fractions allowed) once the images and "
                             "frames the page loads late are in, just before it is drawn; the "
                             "time comes on top of --timeout"},
                    kWait, [&a](double v) { a.waitSeconds = v; });
    // Parse tests this field for emptiness to decide whether --padding has an element to surround,
    // which is one more reason to refuse an empty selector.
    options_.Value(
        {.longName = "selector",
         .valueName = "CSS",
         .help = "keep only the box of the first element CSS selects (its border "
                 "included, however tall), as the whole page is drawn; the page "
                 "fails when nothing matches or the box is empty"},
        [&a](const std::string& v) { a.selector = NonEmpty("--selector", v, "a CSS selector"); });
    options_.Number({.longName = "padding",
                     .valueName = "PX",
                     .help = "with --selector, keep PX pixels ({range}, default 0) around the "
                             "box as well, as far as the page reaches"},
                    kPadding, [this](double v) {
                        // The padding alone cannot show whether the option was used, because 0 is
                        // both allowed and the default. With the flag, "--padding 0" without
                        // --selector is refused like any other padding.
                        arguments_.padding = static_cast<int32_t>(v);
                        havePadding_ = true;
                    });
}

void CaptureCommandLine::DeclareFormat() {
    CaptureArguments& a = arguments_;
    options_.StartGroup("The picture's format, for one page or a batch alike");
    options_.Value({.longName = "format",
                    .valueName = "png|jpg|webp|bmp",
                    .help = "the format of the picture, whatever FILE's name (default: FILE's "
                            "extension; png for a batch and needed with --output -)",
                    .choices = {"png", "jpg", "webp", "bmp"}},
                   [this](const std::string& v) {
                       // The flag separates a format the user chose from the one the field starts
                       // with. CheckSingle needs it: with "--format png --output page.jpg" the
                       // picture stays a PNG, while without --format the name decides and gives a
                       // JPEG.
                       arguments_.format = ParseFormat(v);
                       haveFormat_ = true;
                   });
    options_.Value({.longName = "colors",
                    .valueName = "256",
                    .help = "write a PNG of at most 256 colours, as the window does: smaller, "
                            "the colours of photographs and gradients reduced (by default a PNG "
                            "keeps every colour)",
                    .choices = {"256"}},
                   [&a](const std::string& v) {
                       // The option has one legal value, so the number is not stored; it only
                       // switches the palette on. Whether the picture is a PNG is left to
                       // CheckEncoding, as the format may not be known yet.
                       if (v != "256") {
                           throw CaptureUsageError("--colors needs 256: " + v);
                       }
                       a.encoding.palettePng = true;
                   });
    // The number waits in quality_ instead of going straight into arguments_, because whether it
    // is allowed depends on the format and on --lossless, either of which may still follow on the
    // line.
    options_.Number({.longName = "quality",
                     .valueName = "N",
                     .help = "the quality of a JPEG or lossy WebP, {range}: higher is sharper "
                             "and larger (default 60 for JPEG, 80 for WebP)"},
                    kQuality, [this](double v) { quality_ = static_cast<int>(v); });
    options_.Flag({.longName = "lossless",
                   .help = "write a lossless WebP, every pixel kept, instead of a lossy one"},
                  [&a] { a.encoding.webp.lossless = true; });
}

void CaptureCommandLine::DeclareBatch() {
    CaptureArguments& a = arguments_;
    options_.StartGroup(
        "A batch",
        "A batch captures every ADDRESS and every line of --input FILE into DIR, in one browser "
        "engine. Its options other than --output-dir are refused without it.");
    // Remembers the first batch option used, so that CheckSingle can name it: for "--jobs 4
    // --shard 0/2" without a folder it names --jobs. The callbacks below capture this lambda by
    // value, since the local is gone by the time they run. A new batch option must call it too, or
    // it would be accepted for a single page without a word.
    const auto batchOnly = [this](const char* option) {
        if (batchOption_.empty()) {
            batchOption_ = option;
        }
    };
    // Does not call batchOnly, as this is the very option that the others are refused without.
    options_.Value(
        {.longName = "output-dir",
         .shortName = "d",
         .valueName = "DIR",
         .help = "write a file for each page into DIR",
         .kind = ValueKind::Folder},
        [&a](const std::string& v) { a.outputDir = NonEmpty("--output-dir", v, "a folder"); });
    options_.Value({.longName = "input",
                    .shortName = "i",
                    .valueName = "FILE",
                    .help = "capture also each line of FILE (- for standard input); blank lines "
                            "and lines starting with # are skipped, a line holds at most 64 KiB, "
                            "and a named pipe is waited for until a program writes to it",
                    .kind = ValueKind::File},
                   [&a, batchOnly](const std::string& v) {
                       batchOnly("--input");
                       a.input = NonEmpty("--input", v, "a file, or - for standard input");
                   });
    // Both the default and an explicit "title" leave fixedPrefix as nullopt, so only batchOption_
    // shows that the option was given.
    options_.Value({.longName = "name",
                    .valueName = "title|fixed:PREFIX",
                    .help = "name each file after its page's title, as the window does (title, "
                            "the default; a title left empty names it by its address), or "
                            "PREFIX followed by the date and time (fixed:PREFIX)"},
                   [&a, batchOnly](const std::string& v) {
                       batchOnly("--name");
                       a.fixedPrefix = ParseNaming(v);
                   });
    options_.Number({.longName = "jobs",
                     .shortName = "j",
                     .valueName = "N",
                     .help = "pages loaded and captured at once, {range} (default: one per "
                             "processor core)"},
                    kJobs, [&a, batchOnly](double v) {
                        batchOnly("--jobs");
                        a.jobs = static_cast<int32_t>(v);
                    });
    options_.Flag({.longName = "skip-existing",
                   .help = "skip an address that an earlier batch wrote into DIR and whose file "
                           "is still there, so that an interrupted batch resumes"},
                  [&a, batchOnly] {
                      batchOnly("--skip-existing");
                      a.skipExisting = true;
                  });
    // K and N are checked together as one text, because the upper limit of K depends on N: "7/8"
    // is in range and "8/8" is not.
    options_.Value({.longName = "shard",
                    .valueName = "K/N",
                    .help = "capture only shard K of N (0 <= K < N <= 100000), so that N "
                            "machines given the same list share it out between them (Slurm's "
                            "$SLURM_ARRAY_TASK_ID and Kubernetes' $JOB_COMPLETION_INDEX serve as "
                            "K as they are). An address is in the shard of the first 8 bytes of "
                            "the SHA-256 of the address as written (without the blanks around "
                            "it), read as a big-endian number, modulo N: the same on every "
                            "machine and in every version. An address given twice is in one "
                            "shard both times. The summary counts the addresses of other shards"},
                   [&a, batchOnly](const std::string& v) {
                       batchOnly("--shard");
                       a.shard = ParseShard(v);
                   });
    options_.Flag({.longName = "gallery",
                   .help = "keep DIR/index.html, a contact sheet of the pages to look at in any "
                           "browser, offline: for each page a thumbnail of its top (kept in "
                           "DIR/.thumbs) that links to its file, its title, address, size, time "
                           "and warnings; the failed pages in a red frame with their reasons; "
                           "sorted by list order, title or status. The page is rewritten as "
                           "pages end; a batch resumed with --skip-existing keeps the pages it "
                           "skips. A second batch writing a gallery into DIR while one runs is "
                           "refused, and so is a DIR/index.html that is not a batch's gallery"},
                  [&a, batchOnly] {
                      batchOnly("--gallery");
                      a.gallery = true;
                  });
}

// Meant to be called once for each object. The callbacks append to lists and set flags that
// nothing resets, so a second call would start with the addresses and options of a finished batch
// still in place.
CaptureArguments CaptureCommandLine::Parse(const std::vector<std::string>& args) {
    try {
        // A false result means that help was asked for. A fresh CaptureArguments is returned, so
        // nothing stored so far leaks out, and the checks are skipped: a request for help needs no
        // address or output file.
        if (!options_.Parse(args)) {
            CaptureArguments help;
            help.help = true;
            return help;
        }
    } catch (const options::UsageError& e) {
        // Errors of the option parser are rethrown under the type that the checks here use, with
        // their text kept, so a caller can treat both kinds alike.
        throw CaptureUsageError(e.what());
    }
    // One of the two must run before CheckEncoding, as CheckSingle may still set the format from
    // the file name.
    if (arguments_.IsBatch()) {
        CheckBatch();
    } else {
        CheckSingle();
    }
    CheckLogin();
    // Stands outside the two checks above because both a single page and a batch may use
    // --selector and --padding.
    if (havePadding_ && arguments_.selector.empty()) {
        throw CaptureUsageError("--padding needs the element, given with --selector CSS");
    }
    // Has to stay after CheckSingle. For "--quality 70 --output page.jpg" the format becomes Jpeg
    // only there; checked earlier, the quality would be tested against the field's starting value.
    CheckEncoding();
    return arguments_;
}

// A password or login host without a user would never be used, so it is refused rather than
// silently ignored. The user is tested first: with both password options and no --user, the
// message is about the missing name.
void CaptureCommandLine::CheckLogin() const {
    const CaptureArguments& a = arguments_;
    // An empty --password still counts as given, because the field is tested for presence; the
    // file counts when its path is not empty.
    const bool passwordGiven = a.password || !a.passwordFile.empty();
    if (passwordGiven && a.user.empty()) {
        throw CaptureUsageError("a password needs the user name, given with --user NAME");
    }
    if (!a.loginHosts.empty() && a.user.empty()) {
        throw CaptureUsageError("--login-host needs the user name, given with --user NAME");
    }
    if (a.password && !a.passwordFile.empty()) {
        throw CaptureUsageError("give the password with --password or --password-file, not both");
    }
}

void CaptureCommandLine::CheckBatch() const {
    if (haveOutput_) {
        throw CaptureUsageError(
            "give --output FILE for one page or --output-dir DIR for several, not both");
    }
    // Either source is enough, and both may be given together. Whether the input really holds any
    // address is not known here, since it has not been read.
    if (arguments_.addresses.empty() && arguments_.input.empty()) {
        throw CaptureUsageError("give the addresses of the pages to capture, or --input FILE");
    }
}

// Not const like CheckBatch and CheckLogin, because it also finishes the arguments: it moves the
// one address into its own field and may derive the format.
void CaptureCommandLine::CheckSingle() {
    CaptureArguments& a = arguments_;
    // Tested before the number of addresses, so that someone who forgot --output-dir is told about
    // the batch option used and not that there are too few or too many addresses.
    if (!batchOption_.empty()) {
        throw CaptureUsageError(batchOption_ + " is for a batch written with --output-dir DIR");
    }
    if (a.addresses.size() > 1) {
        throw CaptureUsageError("give one address to capture, or several with --output-dir DIR");
    }
    if (a.addresses.empty()) {
        throw CaptureUsageError("give the address of the page to capture");
    }
    if (!haveOutput_ || a.output.empty()) {
        throw CaptureUsageError("give the output file with --output FILE");
    }
    // The two checks above leave exactly one address, so front() is valid here. From now on a
    // single page has its address in address and an empty addresses list, while a batch keeps the
    // list.
    a.address = a.addresses.front();
    a.addresses.clear();
    // Standard output has no name to take an extension from, so the format must be given. It also
    // carries the bytes of the picture, and a line of JSON among them would spoil it, hence the
    // refusal of --json.
    if (a.ToStandardOutput()) {
        if (!haveFormat_) {
            throw CaptureUsageError("--output - needs the picture's format, given with --format");
        }
        if (a.json) {
            throw CaptureUsageError(
                "--json cannot share standard output with the picture of --output -");
        }
    } else if (!haveFormat_) {
        // Reached only without --format, so the strict rule about extensions does not apply when
        // the format is named: "--format png --output page.tmp" is accepted, and the same name
        // alone is refused.
        a.format = FormatOf(a.output);
    }
}

// Relies on a.format being final. In a batch without --format that is the value the field starts
// with, so --quality there usually needs a --format beside it.
void CaptureCommandLine::CheckEncoding() {
    CaptureArguments& a = arguments_;
    using capture::CaptureFormat;
    if (a.encoding.palettePng && a.format != CaptureFormat::Png) {
        throw CaptureUsageError("--colors 256 is for a PNG picture");
    }
    if (a.encoding.webp.lossless && a.format != CaptureFormat::Webp) {
        throw CaptureUsageError("--lossless is for a WebP picture");
    }
    // Tests whether a quality was given, not its value, so 0 goes on to the checks below. Without
    // one, both quality fields keep their defaults.
    if (!quality_) {
        return;
    }
    if (a.format != CaptureFormat::Jpeg && a.format != CaptureFormat::Webp) {
        throw CaptureUsageError("--quality is for a JPEG or WebP picture");
    }
    // Comes after the format tests, so the picture is known to be a WebP here: --lossless with a
    // JPEG has already been refused above.
    if (a.encoding.webp.lossless) {
        throw CaptureUsageError("--quality is for a lossy WebP, not one written with --lossless");
    }
    // Both fields get the number without another look at the format, which is Jpeg or Webp by now.
    // With "--quality 75 --format webp", each of them holds 75.
    a.encoding.jpegQuality = *quality_;
    a.encoding.webp.quality = *quality_;
}

}  // namespace orbisk::cli
