/*
 * Splits a header text at its first colon, checks both halves against HTTP's character rules, and
 * tells which names the browser engine will not accept. Parse does not ask EngineRefuses, so a
 * well-formed header can still be one the engine refuses.
 */
#include "cli/core/RequestHeader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace orbisk::cli {

namespace {

// The characters of an HTTP token besides letters and digits.
constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";

// Chromium's network side fails a request that carries one of these (measured with Qt WebEngine
// 6.4, Chromium 102).
constexpr std::array<std::string_view, 8> kEngineHeaders = {
    "content-length", "cookie2",           "host",   "keep-alive", "te",
    "trailer",        "transfer-encoding", "upgrade"};
constexpr std::string_view kEnginePrefix = "proxy-";

bool IsToken(const std::string& name) {
    // The test for empty is needed because all_of is true of an empty name.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || kTokenMarks.find(char(c)) != std::string_view::npos;
    });
}

bool IsFieldValue(const std::string& value) {
    return std::none_of(value.begin(), value.end(),
                        [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // For "  a b " first is 2 and the last kept index is 4, which gives the three characters "a
    // b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<RequestHeader> RequestHeader::Parse(const std::string& text) {
    // Later colons belong to the value. The name is not trimmed, so "Name : x" fails the token
    // check.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    RequestHeader header{text.substr(0, colon), Trimmed(text.substr(colon + 1))};
    if (!IsToken(header.name) || !IsFieldValue(header.value)) {
        return std::nullopt;
    }
    return header;
}

bool RequestHeader::EngineRefuses() const {
    // Header names ignore case, and the lists compared with are in lower case.
    std::string lowered = name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered.starts_with(kEnginePrefix) ||
           std::find(kEngineHeaders.begin(), kEngineHeaders.end(), lowered) != kEngineHeaders.end();
}

}  // namespace orbisk::cli
