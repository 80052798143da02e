#pragma once

#include <stdexcept>

namespace orbisk::options {

// A mistake on the command line: one line that names the option and says what is wrong.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace orbisk::options
