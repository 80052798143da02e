/*
 * Gives the command line's addresses in order, then reads the list a byte at a time until a line
 * yields an address. Next skips what holds no address, and ReadLine cuts the lines and enforces
 * their limit. lineNumber_ counts skipped lines too, so an error names the line's real place in
 * the list.
 */
#include "cli/core/AddressList.h"

#include <string_view>

#include "files/InputError.h"

namespace orbisk::cli {

namespace {

constexpr char kBlanks[] = " \t\r\f\v";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Trimmed(const std::string& line) {
    const size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string::npos) {
        return {};
    }
    // For " a b \r" the first non-blank is at 1 and the last at 3, so 3 characters are kept and
    // the inner blank stays.
    return line.substr(start, line.find_last_not_of(kBlanks) - start + 1);
}

}  // namespace

AddressList::AddressList(std::vector<std::string> addresses, std::istream* list)
    : addresses_(std::move(addresses)), list_(list) {}

std::optional<std::string> AddressList::Next() {
    if (given_ < addresses_.size()) {
        return addresses_[given_++];
    }
    std::string line;
    while (ReadLine(line)) {
        if (!listStarted_ && line.starts_with(kByteOrderMark)) {
            line.erase(0, kByteOrderMark.size());
        }
        listStarted_ = true;
        std::string address = Trimmed(line);
        if (!address.empty() && address.front() != '#') {
            return address;
        }
    }
    return std::nullopt;
}

// Reads the stream buffer directly, since the stream's own functions would catch what the buffer
// raises and only set a flag. A last line without a newline still counts as a line.
bool AddressList::ReadLine(std::string& line) {
    if (list_ == nullptr || listEnded_) {
        return false;
    }
    // Ended first, so that a list that failed gives nothing more.
    listEnded_ = true;
    std::streambuf& buffer = *list_->rdbuf();
    line.clear();
    ++lineNumber_;
    for (;;) {
        const auto c = buffer.sbumpc();
        if (c == std::streambuf::traits_type::eof()) {
            return !line.empty();
        }
        if (c == '\n') {
            listEnded_ = false;
            return true;
        }
        // A line of exactly 65536 bytes passes when a newline or the end follows; one more byte
        // raises.
        if (line.size() == kMaxLineBytes) {
            throw files::InputError::TooLarge(kMaxLineBytes, lineNumber_);
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace orbisk::cli
