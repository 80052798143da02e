#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::report {

// A rule of the report components was broken; the message is for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orbisk::report
