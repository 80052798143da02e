/*
 * Turns the text of a proxy setting into a host and port, decides which hosts are reached without
 * the proxy, and words the messages for an unusable address. An "=" in the text marks a list by
 * protocol: it is split, one entry is chosen, and that entry goes through the same ParseOneProxy
 * as a single address. A failure at one of these steps gives nullopt, with no fallback to another
 * entry.
 */
#include "browser/core/ProxyAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orbisk::browser {

namespace {

// An address pasted by mistake can be a page long; the status line shows its start.
constexpr size_t kShownAddressBytes = 60;

constexpr std::string_view kBlanks = " \t";

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass through
// unharmed.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// prefix must be in lower case. text is shortened only on a match, so a caller can try one prefix
// after another.
bool RemovePrefixIgnoringCase(std::string_view& text, std::string_view prefix) {
    if (text.size() < prefix.size() || Lowered(text.substr(0, prefix.size())) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

std::optional<int> ParsePort(std::string_view text) {
    // Five digits at most keep the sum within 99999, so port cannot overflow before the range
    // check.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool IsIpv6(const std::string& host) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

// "host", "host:port" or "[IPv6]:port", behind a scheme the proxy may be named with.
std::optional<ProxyAddress> ParseOneProxy(std::string_view text) {
    text = Trimmed(text);
    if (!RemovePrefixIgnoringCase(text, "http://"))
        RemovePrefixIgnoringCase(text, "https://");
    if (text.ends_with('/'))
        text.remove_suffix(1);

    ProxyAddress address;
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[::1]:8080" close is 4, so host is the 3 characters "::1" and rest is ":8080".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':') || rest.size() == 1)
                return std::nullopt;
            port = rest.substr(1);
        }
        address.host = std::string(host);
        if (!IsIpv6(address.host))
            return std::nullopt;
    } else {
        // The last colon splits off the port. An IPv6 address without brackets fails: "::1" gives
        // port "1" and host ":", which is not a host character.
        if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
            port = text.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
            host = text.substr(0, colon);
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter))
            return std::nullopt;
        address.host = std::string(host);
    }
    // Both branches refuse a colon with nothing behind it, so an empty port means none was written
    // and the default of 80 stays.
    if (!port.empty()) {
        const auto number = ParsePort(port);
        if (!number)
            return std::nullopt;
        address.port = *number;
    }
    return address;
}

// address is a view into the text given to SplitList, which must outlive the entry.
struct ListEntry {
    std::string protocol;
    std::string_view address;
};

// Nothing when an entry names no protocol: "http = host" would otherwise read as a proxy "http".
std::optional<std::vector<ListEntry>> SplitList(std::string_view text) {
    std::vector<ListEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        // Without a further separator the entry runs to the end of the text; start then passes the
        // size and ends the loop.
        const auto end = std::min(text.find_first_of("; \t", start), text.size());
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        // Separators in a row, as in "http=a:1; https=b:2", leave an empty entry between them.
        if (entry.empty())
            continue;
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return std::nullopt;
        entries.push_back({Lowered(entry.substr(0, equals)), entry.substr(equals + 1)});
    }
    return entries;
}

// The entry the pages' own scheme would use, else the first that speaks HTTP to its proxy.
const ListEntry* ChooseEntry(const std::vector<ListEntry>& entries) {
    // A pass of its own lets "http" win wherever it stands: "https=a:1;http=b:2" gives b:2.
    for (const ListEntry& entry : entries) {
        if (entry.protocol == "http")
            return &entry;
    }
    for (const ListEntry& entry : entries) {
        if (!entry.protocol.starts_with("socks"))
            return &entry;
    }
    return nullptr;
}

std::string Shown(std::string_view text) {
    text = Trimmed(text);
    if (text.size() <= kShownAddressBytes)
        return std::string(text);
    size_t length = kShownAddressBytes;
    // Steps back from a UTF-8 continuation byte so that no character is cut in half. With one
    // ASCII letter before three-byte characters, byte 60 lies inside the character starting at 58,
    // and 58 bytes are kept.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return std::string(text.substr(0, length)) + "…";
}

}  // namespace

std::optional<ProxyAddress> ParseProxyAddress(std::string_view text) {
    text = Trimmed(text);
    if (text.find('=') == std::string_view::npos)
        return text.empty() ? std::nullopt : ParseOneProxy(text);
    const auto entries = SplitList(text);
    // chosen points into entries, so entries must stay alive until the address is parsed.
    const ListEntry* chosen = entries ? ChooseEntry(*entries) : nullptr;
    if (chosen == nullptr)
        return std::nullopt;
    return ParseOneProxy(chosen->address);
}

bool BypassesProxy(std::string_view host) {
    std::string name = Lowered(host);
    // inet_pton takes an IPv6 address only without the brackets it has in a URL.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        const uint32_t address = ntohl(v4.s_addr);
        return (address >> 24) == 127 || (address >> 16) == 0xA9FE;  // 127/8, 169.254/16
    }
    in6_addr v6{};
    // Must return before the dot test below, which would take "2001:db8::1" for a name without a
    // dot.
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_LINKLOCAL(&v6);
    }
    // A final dot only marks a full name, so "localhost." counts as "localhost".
    if (name.ends_with('.'))
        name.pop_back();
    return name.find('.') == std::string::npos || name.ends_with(".localhost");
}

std::string UnusableProxyStatus(std::string_view text) {
    // A text of blanks alone counts as empty, as it does when parsed.
    const std::string what = Trimmed(text).empty()
                                 ? std::string("プロキシのアドレスが空のため")
                                 : "プロキシのアドレス「" + Shown(text) + "」は使えないため";
    return what + "、ページを開きません（設定で「ホスト名:ポート番号」を入力してください）";
}

std::string UnusableProxyHint(std::string_view text) {
    if (Trimmed(text).empty())
        return "アドレスを「ホスト名:ポート番号」の形で入力してください";
    return "このアドレスは使えません。「ホスト名:ポート番号」の形で入力してください";
}

}  // namespace orbisk::browser
