#pragma once

#include <string>

namespace orbisk::print {

// What the page-setup codes of a printed header or footer stand for on one sheet.
struct PageSetupFields {
    std::string title;      // &w
    std::string address;    // &u
    std::string shortDate;  // &d
    std::string longDate;   // &D
    std::string time;       // &t
    std::string time24;     // &T
    int page = 0;           // &p
    int total = 0;          // &P
};

// A header or footer line: the text before the first &b is left-aligned, the text after the last
// &b right-aligned, and text between two &b centred.
struct HeaderLine {
    std::string left;
    std::string centre;
    std::string right;
    friend bool operator==(const HeaderLine&, const HeaderLine&) = default;
};

// Expands the codes (&w &u &d &D &t &T &p &P, && for "&"); an unknown code is dropped.
HeaderLine ExpandPageSetupCodes(const std::string& codes, const PageSetupFields& fields);

}  // namespace orbisk::print
