#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::capture {

// Raised by the BMP reader for every kind of bad or truncated data; the message is the one the
// user reads.
class EDIBUtilsError : public std::runtime_error {
public:
    explicit EDIBUtilsError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orbisk::capture
