/*
 * Builds a JSON object as text. The methods that add a member have Key write the comma and the
 * escaped name to members_, then append the value; Text puts the braces around it and leaves
 * members_ as it was. JsonString escapes ASCII bytes one at a time and asks Utf8Length how many
 * bytes to copy for the others.
 */
#include "cli/core/JsonLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orbisk::cli {

namespace {

constexpr char kReplacement[] = "\\ufffd";

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        out += escape;
    } else {
        out += c;
    }
}

}  // namespace

// i must be inside text. An ASCII byte gives 0 too, so callers handle those first, as JsonString
// does.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range depends on the lead: after E0 it starts at A0, which rules out
        // overlong forms, and after ED it ends at 9F, which rules out surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string JsonString(std::string_view value) {
    std::string out = "\"";
    out.reserve(value.size() + 2);
    for (size_t i = 0; i < value.size();) {
        if (static_cast<unsigned char>(value[i]) < 0x80) {
            AppendEscapedAscii(out, value[i]);
            ++i;
        } else if (const size_t length = Utf8Length(value, i); length > 0) {
            out.append(value.substr(i, length));
            i += length;
        } else {
            out += kReplacement;
            // Only one byte is skipped, so a cut-off E2 82 becomes two replacements and a valid
            // character right after it is kept.
            ++i;
        }
    }
    return out + "\"";
}

void JsonLine::Key(std::string_view key) {
    if (!members_.empty()) {
        members_ += ',';
    }
    members_ += JsonString(key);
    members_ += ':';
}

JsonLine& JsonLine::String(std::string_view key, std::string_view value) {
    Key(key);
    members_ += JsonString(value);
    return *this;
}

JsonLine& JsonLine::Integer(std::string_view key, int64_t value) {
    Key(key);
    members_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Number(std::string_view key, double value) {
    // to_chars, unlike printf, never writes the decimal comma of the user's locale.
    char text[400];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    // to_chars writes "inf" or "nan", which JSON does not have. The test comes before Key because
    // Null writes the key itself.
    if (!std::isfinite(value) || ec != std::errc()) {
        return Null(key);
    }
    Key(key);
    members_.append(text, end);
    return *this;
}

JsonLine& JsonLine::Strings(std::string_view key, const std::vector<std::string>& values) {
    Key(key);
    members_ += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            members_ += ',';
        }
        members_ += JsonString(values[i]);
    }
    members_ += ']';
    return *this;
}

JsonLine& JsonLine::Null(std::string_view key) {
    Key(key);
    members_ += "null";
    return *this;
}

std::string JsonLine::Text() const {
    return "{" + members_ + "}\n";
}

}  // namespace orbisk::cli
