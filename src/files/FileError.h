#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::files {

// A file that could not be read or written. what() is the English message, naming the file and
// the reason, for the command line; the window tells JapaneseReason() instead.
class FileError : public std::runtime_error {
public:
    // error is the system's errno value; 0 with japaneseReason for a reason the system does not
    // have a code for.
    FileError(const std::string& english, int error, std::string japaneseReason = {})
        : std::runtime_error(english), error_(error), japaneseReason_(std::move(japaneseReason)) {}

    int Error() const { return error_; }
    std::string JapaneseReason() const;

private:
    int error_;
    std::string japaneseReason_;
};

}  // namespace orbisk::files
