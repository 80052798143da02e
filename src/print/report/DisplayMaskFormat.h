#pragma once

#include <string>

namespace orbisk::report {

// The two pattern languages of a text item's DisplayMask.
class DisplayMaskFormat {
public:
    // True when text is only "+", "-", "." and digits.
    static bool IsNumericText(const std::string& text);

    // Formats the number in text with a number pattern: "0" is a digit always shown, "#" a digit
    // shown when significant, "." the decimal point, "," anywhere before it groups thousands,
    // text in quotes and any other character is copied. Throws std::invalid_argument naming the
    // text when it is no valid number.
    static std::string FormatNumber(const std::string& pattern, const std::string& text);

    // Formats text with an edit mask "mask[;keep literals[;blank]]": each of "0 9 # L l A a C c"
    // takes the next character of text (blank when text runs out), "\" copies the next mask
    // character, ">" and "<" switch to upper and lower case and "<>" back; other characters are
    // literals, which text itself contains unless the second field is "0".
    static std::string FormatMaskText(const std::string& mask, const std::string& text);
};

}  // namespace orbisk::report
