/*
 * Judges an already split address: which port it reaches, and whether it can be captured. Both
 * answers compare the scheme in lower case, so "HTTPS" without a port gives 443. Refusal returns a
 * ready message, and an empty string means the address is accepted.
 */
#include "cli/core/AddressParts.h"

#include <algorithm>
#include <cctype>

namespace orbisk::cli {

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int AddressParts::Port() const {
    if (port >= 0) {
        return port;
    }
    const std::string name = Lowered(scheme);
    if (name == "http") {
        return 80;
    }
    if (name == "https") {
        return 443;
    }
    return -1;
}

// The order matters: a script gets its own message even when the address is invalid, and the NUL
// check precedes the file case, which would otherwise accept such a path. A NUL under another
// scheme gets the last message.
std::string AddressParts::Refusal(const std::string& shown) const {
    const std::string name = Lowered(scheme);
    if (name == "javascript") {
        return shown + " is a script, not a page to capture";
    }
    const std::string notAPage = "\"" + shown + "\" is not a web address or a file";
    if (!valid || name.empty()) {
        return notAPage;
    }
    if (nulInPath && (name == "http" || name == "https" || name == "file")) {
        return shown +
               " has %00 (a NUL character) in its path, and the browser engine loads no such "
               "address";
    }
    if (name == "http" || name == "https") {
        return host.empty() ? notAPage + ": it names no host" : std::string();
    }
    if (name == "file") {
        return {};
    }
    return notAPage + "; only http, https and file addresses are captured";
}

}  // namespace orbisk::cli
