#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace orbisk::cli {

// The addresses of a batch: those of the command line, then the lines of the list, which is read
// one line at a time as addresses are asked for, so that a list of any length takes no memory.
// A UTF-8 byte order mark that starts the list, blanks around an address, a line's carriage
// return, blank lines and lines whose first non-blank character is # are skipped.
class AddressList {
public:
    // Far beyond any address a server takes, so that a list that is no list of lines (/dev/zero)
    // is refused before it takes the memory.
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    // list may be null for none; it must outlive the address list.
    AddressList(std::vector<std::string> addresses, std::istream* list);

    // nullopt once every address has been given. Raises files::InputError (TooLarge, with the
    // line's number) for a line longer than kMaxLineBytes, and what the list's stream buffer
    // raises; the list gives nothing after either.
    std::optional<std::string> Next();

private:
    bool ReadLine(std::string& line);

    std::vector<std::string> addresses_;
    size_t given_ = 0;
    std::istream* list_;
    bool listStarted_ = false;
    bool listEnded_ = false;
    size_t lineNumber_ = 0;
};

}  // namespace orbisk::cli
