#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace orbisk::cli {

// One cookie of a cookies.txt file, as curl, wget and browsers' export add-ons write them.
struct NetscapeCookie {
    std::string domain;  // without the leading dot
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;    // sent over https only
    bool httpOnly = false;  // hidden from the page's scripts
    int64_t expires = 0;    // seconds since 1970; 0 for a cookie that ends with the session
    std::string name;
    std::string value;

    bool operator==(const NetscapeCookie&) const = default;
};

struct NetscapeCookieFile {
    std::vector<NetscapeCookie> cookies;
    // The numbers (from 1) of the lines that hold no cookie and are no comment: they are skipped,
    // as curl skips them.
    std::vector<int> skippedLines;
};

// Reads the Netscape cookie file format: one cookie a line, seven fields separated by tabs
// (domain, TRUE when subdomains get it, path, TRUE when secure, expiry, name, value; a missing
// value is empty, as curl reads it), lines starting with # are comments, except that a domain
// may start with #HttpOnly_; blank lines are skipped, and so are lines whose domain, flags or
// expiry cannot be read.
NetscapeCookieFile ParseNetscapeCookies(std::istream& in);

}  // namespace orbisk::cli
