#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::devtools {

// Why talking to the browser over the DevTools protocol failed. what() is the English message
// for the command line, with the system's or the browser's own reason in it.
class DevToolsError : public std::runtime_error {
public:
    enum class Kind {
        BrowserNotStarted,  // the browser's program could not be started
        BrowserEnded,       // the browser exited, or its pipe closed or failed
        Protocol,           // the browser answered a command with an error
        Timeout,            // no answer before the caller's deadline
        MessageTooLarge,    // a message from the browser is over the transport's limit
        Malformed,          // a message from the browser is no protocol message
    };

    // subject: what the message names (the program, the method, the limit, what was wrong).
    static DevToolsError NotStarted(const std::string& program, int systemError);
    static DevToolsError Ended(const std::string& how, int systemError = 0);
    static DevToolsError Refused(const std::string& method, int code, const std::string& message);
    static DevToolsError OutOfTime(const std::string& awaited);
    static DevToolsError TooLarge(size_t limitBytes);
    static DevToolsError Malformed(const std::string& what);

    Kind kind() const { return kind_; }
    // The errno value of the call that failed; 0 when no call did.
    int SystemError() const { return systemError_; }
    // The protocol's error code and message, for Kind::Protocol.
    int ProtocolCode() const { return protocolCode_; }
    const std::string& ProtocolMessage() const { return protocolMessage_; }

private:
    DevToolsError(Kind kind, const std::string& subject, int systemError, int protocolCode,
                  std::string protocolMessage);

    Kind kind_;
    int systemError_;
    int protocolCode_;
    std::string protocolMessage_;
};

}  // namespace orbisk::devtools
