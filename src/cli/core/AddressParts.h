#pragma once

#include <string>

namespace orbisk::cli {

// What the capture needs of an address, as the engine reads it: whether it is a page the
// capture loads, and the site (scheme, host, port) that a login may be given to.
struct AddressParts {
    bool valid = false;
    std::string scheme;
    std::string host;
    int port = -1;  // -1 when the address names none
    // The engine's address parser takes a NUL (%00) in a path for an invalid address and drops
    // the load without a word; it is refused here instead of waited for.
    bool nulInPath = false;

    // The port the address reaches: the one it names, else 80 for http and 443 for https; -1 for
    // other schemes.
    int Port() const;

    // Why the address is not a page to capture, naming it as shown; empty for a web address
    // (http or https) with a host, or a file. A javascript: address is a script; about:, data:,
    // the engine's own pages (chrome:) and the rest are no pages of the web or of the disk; a
    // path with %00 in it is one the engine cannot load.
    std::string Refusal(const std::string& shown) const;
};

}  // namespace orbisk::cli
