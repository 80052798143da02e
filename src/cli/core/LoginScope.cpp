/*
 * Decides whether a request for a login may be given the one at hand. Parse turns a host text into
 * a lower-case host and an optional port. Covers first compares the asking address with the page's
 * scheme, host and port, then tries the named hosts, for which the scheme does not count.
 */
#include "cli/core/LoginScope.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orbisk::cli {

namespace {

constexpr int kLastPort = 65535;

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<int> ParsePort(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no digit without reporting an error, so
    // "80x" is only caught by ptr falling short of end.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > kLastPort) {
        return std::nullopt;
    }
    return value;
}

bool IsHostName(const std::string& host) {
    return !host.empty() && std::none_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isspace(c) || std::iscntrl(c) || c == '/' || c == '@' || c == ':' || c == '[' ||
               c == ']' || c == '?' || c == '#' || c == '\\';
    });
}

bool IsIpv6Address(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isxdigit(c) || c == ':' || c == '.';
    });
}

}  // namespace

std::optional<LoginHost> LoginHost::Parse(const std::string& text) {
    LoginHost result;
    std::string rest;
    if (text.starts_with('[')) {
        // "[::1]:8080" gives the host "::1" and leaves ":8080" as the rest; "[::1]" leaves
        // nothing, and the port stays -1.
        const size_t close = text.find(']');
        if (close == std::string::npos || !IsIpv6Address(text.substr(1, close - 1))) {
            return std::nullopt;
        }
        result.host = Lowered(text.substr(1, close - 1));
        rest = text.substr(close + 1);
    } else {
        const size_t colon = text.find(':');
        // Without a colon, colon is npos and substr takes the whole text. A bare "::1" gives an
        // empty host here and is refused.
        result.host = Lowered(text.substr(0, colon));
        if (!IsHostName(result.host)) {
            return std::nullopt;
        }
        rest = colon == std::string::npos ? std::string() : text.substr(colon);
    }
    if (!rest.empty()) {
        const std::optional<int> port =
            rest.front() == ':' ? ParsePort(rest.substr(1)) : std::nullopt;
        if (!port) {
            return std::nullopt;
        }
        result.port = *port;
    }
    return result;
}

LoginScope::LoginScope(AddressParts page, std::vector<LoginHost> named)
    : page_(std::move(page)), named_(std::move(named)) {}

bool LoginScope::Covers(const AddressParts& asking) const {
    const std::string host = Lowered(asking.host);
    if (asking.valid && page_.valid && Lowered(asking.scheme) == Lowered(page_.scheme) &&
        host == Lowered(page_.host) && asking.Port() == page_.Port()) {
        return true;
    }
    return asking.valid && !host.empty() &&
           std::any_of(named_.begin(), named_.end(), [&](const LoginHost& named) {
               // Only the asking host is lowered here, so the named ones must already be in lower
               // case, as Parse leaves them.
               return named.host == host && (named.port < 0 || named.port == asking.Port());
           });
}

}  // namespace orbisk::cli
