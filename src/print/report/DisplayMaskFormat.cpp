/*
 * Turns a value into display text in one of two ways. FormatNumber parses the text strictly, reads
 * the pattern into digit counts and literals, and rounds and trims the digits to fit.
 * FormatMaskText walks the mask and draws characters from the text as it goes. The functions share
 * no state, and picking the right one is left to the caller.
 */
#include "print/report/DisplayMaskFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace orbisk::report {

namespace {

// The whole text has to be consumed, so "" and "12a" throw, while leading spaces and an exponent
// such as "1e3" are accepted by strtod.
double ParseNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0') {
        throw std::invalid_argument("'" + text + "' is not a valid floating point value");
    }
    return value;
}

// Digits are printed to maxFrac places, then trailing zeros are cut back as far as minFrac.
struct NumberPattern {
    std::string prefix;
    std::string suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
};

// "#,##0.0#" gives grouping, minInt 1, minFrac 1 and maxFrac 2.
NumberPattern ParsePattern(const std::string& pattern) {
    NumberPattern p;
    bool inNumber = false;
    bool afterNumber = false;
    bool fraction = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        std::string literal;
        if (ch == '"' || ch == '\'') {
            const std::size_t close = pattern.find(ch, i + 1);
            const std::size_t stop = close == std::string::npos ? pattern.size() : close;
            literal = pattern.substr(i + 1, stop - i - 1);
            // Lands on the closing quote, which the loop's increment then passes; an unclosed
            // quote runs to the end of the pattern.
            i = stop;
        } else if (!afterNumber && (ch == '0' || ch == '#' || ch == ',' || ch == '.')) {
            inNumber = true;
            if (ch == '.') {
                fraction = true;
            } else if (ch == ',') {
                p.grouping = p.grouping || !fraction;
            } else if (fraction) {
                ++p.maxFrac;
                if (ch == '0') {
                    // A "0" makes the places before it fixed too: ".#0" gives minFrac 2.
                    p.minFrac = p.maxFrac;
                }
            } else if (ch == '0') {
                ++p.minInt;
            }
            continue;
        } else {
            literal = std::string(1, ch);
        }
        // The first literal after the digits ends the number, and later digit signs are plain
        // text: "0-0" has the suffix "-0".
        if (inNumber) {
            afterNumber = true;
        }
        (afterNumber ? p.suffix : p.prefix) += literal;
    }
    return p;
}

std::string GroupThousands(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets one with 6
        // left and one with 3 left.
        if (i > 0 && (n - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

}  // namespace

// Checks characters, not syntax: "" and "1-2" pass here, yet FormatNumber throws on both.
bool DisplayMaskFormat::IsNumericText(const std::string& text) {
    for (const char ch : text) {
        if (!(ch == '+' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))) {
            return false;
        }
    }
    return true;
}

std::string DisplayMaskFormat::FormatNumber(const std::string& pattern, const std::string& text) {
    const double value = ParseNumber(text);
    const NumberPattern p = ParsePattern(pattern);
    // The largest double has 309 integer digits, which leaves room for 201 decimal places.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", p.maxFrac, std::fabs(value));
    std::string digits(buffer);
    std::string frac;
    if (const std::size_t dot = digits.find('.'); dot != std::string::npos) {
        frac = digits.substr(dot + 1);
        digits.resize(dot);
    }
    while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0') {
        frac.pop_back();
    }
    // Without a "0" before the point, 0.5 under "#.##" prints ".5", and zero prints no digits at
    // all.
    if (digits == "0" && p.minInt == 0) {
        digits.clear();
    }
    while (static_cast<int>(digits.size()) < p.minInt) {
        digits.insert(digits.begin(), '0');
    }
    std::string number = p.grouping ? GroupThousands(digits) : digits;
    if (!frac.empty()) {
        number += "." + frac;
    }
    // The sign is decided after rounding, so -0.001 under "0.00" prints "0.00" and not "-0.00". It
    // stands before the prefix.
    const bool negative = value < 0 && number.find_first_not_of("0.,") != std::string::npos;
    return (negative ? "-" : "") + p.prefix + number + p.suffix;
}

// With "000-0000", the text "123-4567" comes out unchanged; with "000-0000;0" the same result
// needs the text "1234567". Text left over when the mask ends is dropped.
std::string DisplayMaskFormat::FormatMaskText(const std::string& mask, const std::string& text) {
    std::string editMask = mask;
    bool keepLiterals = true;
    char blank = '_';
    if (const std::size_t first = mask.find(';'); first != std::string::npos) {
        editMask = mask.substr(0, first);
        const std::string rest = mask.substr(first + 1);
        keepLiterals = rest.empty() || rest[0] != '0';
        if (const std::size_t second = rest.find(';');
            second != std::string::npos && second + 1 < rest.size()) {
            blank = rest[second + 1];
        }
    }
    std::string out;
    std::size_t pos = 0;
    int caseMode = 0;  // 1 upper, -1 lower
    for (std::size_t i = 0; i < editMask.size(); ++i) {
        const char m = editMask[i];
        if (m == '<' && i + 1 < editMask.size() && editMask[i + 1] == '>') {
            caseMode = 0;
            ++i;
        } else if (m == '>') {
            caseMode = 1;
        } else if (m == '<') {
            caseMode = -1;
        } else if (m == '!') {
            continue;
        } else if (std::string_view("09#LlAaCc").find(m) != std::string_view::npos) {
            // The mask character's kind is not checked against the text: "0" takes a letter as
            // readily as a digit.
            char ch = pos < text.size() ? text[pos++] : blank;
            if (caseMode > 0) {
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            } else if (caseMode < 0) {
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            out += ch;
        } else {
            const char literal = (m == '\\' && i + 1 < editMask.size()) ? editMask[++i] : m;
            out += literal;
            // The text's own literal is skipped without being compared, so the mask's character
            // wins: "12/34" under "00-00" prints "12-34".
            if (keepLiterals && pos < text.size()) {
                ++pos;
            }
        }
    }
    return out;
}

}  // namespace orbisk::report
