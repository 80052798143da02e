#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::capture {

// A capture that cannot go on. what() is the message the window shows, in Japanese; the command
// line, which speaks English, shows English().
class CaptureError : public std::runtime_error {
public:
    CaptureError(const std::string& japanese, std::string english)
        : std::runtime_error(japanese), english_(std::move(english)) {}

    const std::string& English() const { return english_; }

private:
    std::string english_;
};

}  // namespace orbisk::capture
