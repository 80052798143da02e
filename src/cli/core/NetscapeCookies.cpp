/*
 * Turns a stream of cookie lines into cookies and the numbers of the lines that could not be read.
 * ParseNetscapeCookies drops blank lines and comments and hands each other line to ParseCookie,
 * which splits it at the tabs and refuses it as a whole when one field fails its check. A refused
 * line does not stop the reading.
 */
#include "cli/core/NetscapeCookies.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace orbisk::cli {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr size_t kFieldsWithValue = 7;

std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // At the last field tab is npos, and substr cuts the oversized length to the end of the
        // line. Neighbouring tabs give an empty field, so the positions of later fields hold.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Nullopt keeps a word that is neither flag apart from a plain false, so that the line is refused
// rather than read as false.
std::optional<bool> ParseFlag(const std::string& text) {
    const std::string lowered = Lowered(text);
    if (lowered == "true") {
        return true;
    }
    if (lowered == "false") {
        return false;
    }
    return std::nullopt;
}

std::optional<int64_t> ParseExpiry(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole field must be one number: "12.5" stops at the dot and is refused, while 0 passes
    // as a session cookie's expiry.
    if (text.empty() || ec != std::errc() || ptr != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

bool IsDomain(const std::string& domain) {
    return !domain.empty() && std::none_of(domain.begin(), domain.end(), [](unsigned char c) {
        return std::isspace(c) || std::iscntrl(c) || c == '/' || c == ':' || c == '@';
    });
}

std::optional<NetscapeCookie> ParseCookie(std::string line) {
    NetscapeCookie cookie;
    // The prefix is joined to the domain, so it has to go before the split:
    // "#HttpOnly_.example.com" leaves ".example.com" as the first field.
    if (line.starts_with(kHttpOnlyPrefix)) {
        cookie.httpOnly = true;
        line.erase(0, kHttpOnlyPrefix.size());
    }
    std::vector<std::string> fields = TabFields(line);
    // Six fields mean that the value and the tab before it are missing. Five are too few, and a
    // tab inside the value makes eight; both are refused.
    if (fields.size() == kFieldsWithValue - 1) {
        fields.emplace_back();
    }
    if (fields.size() != kFieldsWithValue) {
        return std::nullopt;
    }
    std::string domain = Lowered(fields[0]);
    // Dropped before IsDomain looks, so a domain of a single dot becomes empty and is refused.
    if (domain.starts_with('.')) {
        domain.erase(0, 1);
    }
    const auto subdomains = ParseFlag(fields[1]);
    const auto secure = ParseFlag(fields[3]);
    const auto expires = ParseExpiry(fields[4]);
    if (!IsDomain(domain) || !subdomains || !secure || !expires || fields[5].empty() ||
        !fields[2].starts_with('/')) {
        return std::nullopt;
    }
    cookie.domain = std::move(domain);
    cookie.includeSubdomains = *subdomains;
    cookie.path = fields[2];
    cookie.secure = *secure;
    cookie.expires = *expires;
    cookie.name = fields[5];
    cookie.value = fields[6];
    return cookie;
}

}  // namespace

NetscapeCookieFile ParseNetscapeCookies(std::istream& in) {
    NetscapeCookieFile file;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes only the line feed. In a file with CRLF line ends the carriage return
        // would otherwise become part of the value, and an empty line would not count as blank.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        const bool comment = line.starts_with('#') && !line.starts_with(kHttpOnlyPrefix);
        if (blank || comment) {
            continue;
        }
        if (auto cookie = ParseCookie(line)) {
            file.cookies.push_back(std::move(*cookie));
        } else {
            file.skippedLines.push_back(number);
        }
    }
    return file;
}

}  // namespace orbisk::cli
