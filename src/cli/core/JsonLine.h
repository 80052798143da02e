#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbisk::cli {

// One JSON object on one line, built member by member in the order they are added. Strings are
// escaped so that any text, even bytes that are not UTF-8, gives valid JSON with no raw control
// character: quotes, backslashes and control characters are escaped, and each byte that does not
// belong to a valid UTF-8 character becomes U+FFFD.
class JsonLine {
public:
    JsonLine& String(std::string_view key, std::string_view value);
    JsonLine& Integer(std::string_view key, int64_t value);
    // Written with three decimals; a value that is not finite is written as null.
    JsonLine& Number(std::string_view key, double value);
    JsonLine& Strings(std::string_view key, const std::vector<std::string>& values);
    JsonLine& Null(std::string_view key);

    // The object followed by a line break.
    std::string Text() const;

private:
    void Key(std::string_view key);

    std::string members_;
};

// The length of the valid UTF-8 character at text[i], or 0 when the byte there starts none
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t i);

// value as a JSON string, quotes included.
std::string JsonString(std::string_view value);

}  // namespace orbisk::cli
