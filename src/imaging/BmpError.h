#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::imaging {

// Raised by the BMP reader for every kind of bad or truncated data; the message is the one the
// user reads.
class BmpError : public std::runtime_error {
public:
    explicit BmpError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orbisk::imaging
