/*
 * Sorts the program's words into a StartChoice. The two commands are recognised by the first word
 * alone, before any parsing, so their own options never reach this parser; for other words the
 * parser's callbacks fill choice_, which Choose then returns.
 */
#include "app/core/ProgramCommandLine.h"

#include "options/core/UsageError.h"

namespace {

constexpr char kCapture[] = "--capture";
constexpr char kConvert[] = "--convert";

}  // namespace

ProgramCommandLine::ProgramCommandLine()
    : options_("orbisk", {"[ADDRESS]", "--capture ...", "--convert ..."},
               "Opens ADDRESS (a web address or a local file) in the first browser window, or "
               "the home page without one. --capture and --convert, as the first word, run their "
               "commands without a window; their options follow them.") {
    // Declared so that the help and the completions list it. Choose has already taken a leading
    // --capture, so this callback runs only for a later one, as in "orbisk page.html --capture".
    options_.Flag({.longName = "capture",
                   .help = "capture whole pages into image files without a display (orbisk "
                           "--capture --help tells how)"},
                  [] { throw orbisk::options::UsageError("--capture must be the first word"); });
    options_.Flag({.longName = "convert",
                   .help = "convert a BMP file without a window (orbisk --convert --help tells "
                           "how)"},
                  [] { throw orbisk::options::UsageError("--convert must be the first word"); });
    options_.Flag({.longName = "version", .shortName = "V", .help = "print the version and exit"},
                  [this] { choice_.mode = StartChoice::Mode::Version; });
    // The callbacks hold this object's address, which is why the class cannot be copied.
    options_.Operands("ADDRESS", orbisk::options::ValueKind::Address,
                      [this](const std::string& address) {
                          if (!choice_.address.empty()) {
                              throw orbisk::options::UsageError("give one address to open");
                          }
                          choice_.address = address;
                      });
    options_.SetEpilogue(
        "Environment: ORBISK_INI, the path of the settings file to use instead of Orbisk.ini.");
}

StartChoice ProgramCommandLine::Choose(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == kCapture) {
        return {.mode = StartChoice::Mode::Capture};
    }
    if (!args.empty() && args.front() == kConvert) {
        return {.mode = StartChoice::Mode::Convert};
    }
    // Call once per object: choice_ keeps the address and mode of an earlier parse.
    try {
        if (!options_.Parse(args)) {
            return {.mode = StartChoice::Mode::Help};
        }
    } catch (const orbisk::options::UsageError& e) {
        return {.mode = StartChoice::Mode::Mistake, .mistake = e.what()};
    }
    // Still in Window mode unless --version changed it; "orbisk page.html" returns Window with
    // that address.
    return choice_;
}
