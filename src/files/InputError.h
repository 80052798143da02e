#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace orbisk::files {

// Why a file given to a command as its input was not read: the system's reason, or that it holds
// more than the command takes (the whole file, or one of its lines). The command words it, naming
// its option and the file; what() is a plain English fallback.
class InputError : public std::runtime_error {
public:
    enum class Kind { Unreadable, TooLarge };

    // error is the errno value of the call that failed.
    static InputError Unreadable(int error);
    // line is the number (from 1) of the line that is too long; 0 when the whole file is.
    static InputError TooLarge(size_t limit, size_t line = 0);

    Kind GetKind() const { return kind_; }
    int Error() const { return error_; }
    size_t Limit() const { return limit_; }
    size_t Line() const { return line_; }

    // A size as a limit is told: "64 MiB", "4 KiB", "100 bytes".
    static std::string SizeText(size_t bytes);

private:
    InputError(Kind kind, int error, size_t limit, size_t line, const std::string& english)
        : std::runtime_error(english), kind_(kind), error_(error), limit_(limit), line_(line) {}

    Kind kind_;
    int error_;
    size_t limit_;
    size_t line_;
};

}  // namespace orbisk::files
