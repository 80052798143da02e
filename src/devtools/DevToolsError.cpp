/*
 * Makes the errors of the DevTools layer and their English text. Each factory passes the values
 * its kind has, and zero or empty for the others, to the one private constructor. There Wording
 * picks a template by kind, Reason words the cause, and Fill puts subject and cause in. The
 * helpers are free functions because the text must be ready for the base class before a member
 * exists.
 */
#include "devtools/DevToolsError.h"

#include <cstring>

namespace orbisk::devtools {

namespace {

// The one table of the English wording; {s} is the subject, {r} the system's or browser's reason.
const char* Wording(DevToolsError::Kind kind) {
    switch (kind) {
        case DevToolsError::Kind::BrowserNotStarted:
            return "the browser {s} could not be started: {r}";
        case DevToolsError::Kind::BrowserEnded:
            return "the browser ended ({s}){r}";
        case DevToolsError::Kind::Protocol:
            return "the browser refused {s}: {r}";
        case DevToolsError::Kind::Timeout:
            return "the browser did not answer {s} in time";
        case DevToolsError::Kind::MessageTooLarge:
            return "a message from the browser is larger than the limit of {s} bytes";
        case DevToolsError::Kind::Malformed:
            return "the browser sent a message that is not valid: {s}";
    }
    // Reached only by a value outside the enum; leaving out a default case lets a compiler warn
    // about a kind without wording.
    return "{s}";
}

std::string Fill(const char* wording, const std::string& subject, const std::string& reason) {
    std::string text = wording;
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{s}", subject},
                                      std::pair<std::string, std::string>{"{r}", reason}}) {
        // A mark the wording lacks is passed over, as {r} is for Timeout.
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::string Reason(DevToolsError::Kind kind, int systemError, int protocolCode,
                   const std::string& protocolMessage) {
    // For example, the message "Not allowed" with code -32000 becomes "Not allowed (code -32000)".
    if (kind == DevToolsError::Kind::Protocol)
        return protocolMessage + " (code " + std::to_string(protocolCode) + ")";
    if (systemError == 0)
        return {};
    const std::string reason = std::strerror(systemError);
    // The wording for BrowserEnded has {r} right after the bracket, so the reason brings its own
    // colon: "the browser ended (its pipe closed): Broken pipe" with EPIPE, and no dangling colon
    // when there is no errno.
    return kind == DevToolsError::Kind::BrowserEnded ? ": " + reason : reason;
}

}  // namespace

// The base class is initialised first, so protocolMessage is still whole when the text is made and
// is moved into its member only afterwards.
DevToolsError::DevToolsError(Kind kind, const std::string& subject, int systemError,
                             int protocolCode, std::string protocolMessage)
    : std::runtime_error(
          Fill(Wording(kind), subject, Reason(kind, systemError, protocolCode, protocolMessage))),
      kind_(kind),
      systemError_(systemError),
      protocolCode_(protocolCode),
      protocolMessage_(std::move(protocolMessage)) {}

DevToolsError DevToolsError::NotStarted(const std::string& program, int systemError) {
    return {Kind::BrowserNotStarted, program, systemError, 0, {}};
}

DevToolsError DevToolsError::Ended(const std::string& how, int systemError) {
    return {Kind::BrowserEnded, how, systemError, 0, {}};
}

DevToolsError DevToolsError::Refused(const std::string& method, int code,
                                     const std::string& message) {
    return {Kind::Protocol, method, 0, code, message};
}

// The text goes right after "did not answer", so it has to read on from there: a method name, or
// "with the event " and its name.
DevToolsError DevToolsError::OutOfTime(const std::string& awaited) {
    return {Kind::Timeout, awaited, 0, 0, {}};
}

DevToolsError DevToolsError::TooLarge(size_t limitBytes) {
    return {Kind::MessageTooLarge, std::to_string(limitBytes), 0, 0, {}};
}

DevToolsError DevToolsError::Malformed(const std::string& what) {
    return {Kind::Malformed, what, 0, 0, {}};
}

}  // namespace orbisk::devtools
