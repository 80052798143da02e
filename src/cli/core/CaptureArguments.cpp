/*
 * Turns the words after --capture into settings and completes them from the files they name.
 * ParseCaptureArguments comes first; ReadCapturePassword and ReadCaptureCookies then fill in the
 * password and the cookies of the same CaptureArguments. Both read through ReadCaptureInputFile,
 * which bounds the size and turns input errors into usage errors. The message helpers take the
 * option and path as text, so that other readers of input files can word their failures alike.
 */
#include "cli/core/CaptureArguments.h"

#include <cstring>
#include <sstream>

#include "cli/core/CaptureCommandLine.h"
#include "files/InputFile.h"

namespace orbisk::cli {

namespace {

constexpr size_t kMaxPasswordFileBytes = 4 * 1024;
constexpr size_t kMaxCookieFileBytes = 64 * 1024 * 1024;

std::string LineList(const std::vector<int>& lines) {
    std::ostringstream text;
    text << (lines.size() == 1 ? "line " : "lines ");
    for (size_t i = 0; i < lines.size(); ++i) {
        text << (i == 0 ? "" : ", ") << lines[i];
    }
    return text.str();
}

}  // namespace

std::string ReadCaptureInputFile(const std::string& option, const std::string& path, size_t limit,
                                 const std::string& cannotRead, const InputWaitNote& note) {
    // Opening and reading are both inside the try, so either failure becomes a usage error. The
    // note is tested before the call because calling an empty std::function raises.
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

std::string InputFailureLine(const files::InputError& error, const std::string& option,
                             const std::string& path, const std::string& cannotRead) {
    // Only an unreadable input has a system error to explain; the other kinds are told by their
    // limit.
    if (error.GetKind() == files::InputError::Kind::Unreadable) {
        return cannotRead + " (" + std::strerror(error.Error()) + ")";
    }
    const std::string limit = files::InputError::SizeText(error.Limit());
    // Line numbers start at 1, so 0 means that the limit was on the whole file.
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
    return CaptureCommandLine(note).Parse(args);
}

void ReadCapturePassword(CaptureArguments& arguments, const char* environmentPassword,
                         const InputWaitNote& note) {
    // A password already given is left as it is, even an empty one, since the test is whether the
    // optional is set.
    if (arguments.user.empty() || arguments.password) {
        return;
    }
    if (!arguments.passwordFile.empty()) {
        const std::string& path = arguments.passwordFile;
        const std::string text =
            ReadCaptureInputFile("--password-file", path, kMaxPasswordFileBytes,
                                 "cannot read the password file " + path, note);
        // Without a newline, find gives npos and the whole text is taken. "abc\r\nxyz" gives
        // "abc": only one carriage return is dropped, and blanks stay, as they may belong to the
        // password. An empty first line gives an empty password, not an error.
        std::string line = text.substr(0, text.find('\n'));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        arguments.password = line;
        return;
    }
    // Null means the variable is not set; a variable set to nothing is taken as an empty password.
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
    std::istringstream text(ReadCaptureInputFile("--cookies", path, kMaxCookieFileBytes,
                                                 "--cookies: cannot read the cookie file " + path,
                                                 note));
    NetscapeCookieFile read = ParseNetscapeCookies(text);
    // Stored before the skipped lines are looked at, so a file with some bad lines still gives its
    // good cookies, and the caller gets a note instead of an error.
    arguments.cookies = std::move(read.cookies);
    if (read.skippedLines.empty()) {
        return {};
    }
    return {arguments.cookiesFile + ": " + LineList(read.skippedLines) +
            " not read as cookies (seven fields separated by tabs: domain, TRUE or FALSE, path, "
            "TRUE or FALSE, expiry, name, value) and skipped"};
}

// The help comes from the class that also parses the words, so both draw on the same declarations.
std::string CaptureUsage() {
    return CaptureCommandLine().Options().Help();
}

}  // namespace orbisk::cli
