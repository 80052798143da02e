#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisk::browser {

struct ProxyAddress {
    std::string host;
    int port = 80;

    bool operator==(const ProxyAddress&) const = default;
};

// Reads a proxy address as the user types it: "host", "host:port", optionally behind "http://"
// and followed by "/". Anything else (an empty text, a port that is not 1..65535, blanks inside)
// gives nothing, and the previous choice stays in force.
std::optional<ProxyAddress> ParseProxyAddress(std::string_view text);

}  // namespace orbisk::browser
