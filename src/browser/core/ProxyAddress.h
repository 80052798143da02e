#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisk::browser {

// Where an HTTP proxy listens. An IPv6 host is kept without its brackets.
struct ProxyAddress {
    std::string host;
    int port = 80;

    bool operator==(const ProxyAddress&) const = default;
};

// Reads a proxy address in the forms the desktop's proxy settings take: "host", "host:port" and
// "[IPv6]:port", each optionally behind "http://" or "https://" and followed by "/"; or a list of
// entries by protocol, "http=host:port;https=host:port" (";" or blanks between the entries). One
// proxy serves every page, so a list gives its "http" entry, or without one its first entry that
// is not for SOCKS (a SOCKS proxy speaks another protocol). Anything else gives nothing: an empty
// text, a port that is not 1..65535, blanks inside a host, another scheme, a path, a list whose
// chosen entry is one of these.
std::optional<ProxyAddress> ParseProxyAddress(std::string_view text);

// Whether the engine reaches host directly even while a proxy is set: names without a dot,
// "localhost" and its subdomains, and loopback and link-local addresses.
bool BypassesProxy(std::string_view host);

// What the status line says while the proxy is on and text cannot be used; pages that would go
// through the proxy are then not loaded at all, rather than sent past it.
std::string UnusableProxyStatus(std::string_view text);

// What the settings dialog says under an address that cannot be used.
std::string UnusableProxyHint(std::string_view text);

}  // namespace orbisk::browser
