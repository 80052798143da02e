/*
 * Hands out the addresses given directly, unchanged and in order, then the trimmed lines of a
 * stream that count as addresses.
 */
#include "cli/core/AddressList.h"

#include <string_view>

namespace orbisk::cli {

namespace {

constexpr char kBlanks[] = " \t\r\f\v";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks inside the line stay: "  a b " gives "a b". A line of blanks alone gives an empty string,
// which Next skips.
std::string Trimmed(const std::string& line) {
    const size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string::npos) {
        return {};
    }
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
    while (list_ != nullptr && std::getline(*list_, line)) {
        // Only the first line may lose the mark. It goes before trimming, as it is no blank and
        // would hide a leading #.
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

}  // namespace orbisk::cli
