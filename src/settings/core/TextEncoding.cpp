/*
 * Recognises the encoding of an INI file's bytes and converts between it and UTF-8, the form used
 * in memory. DecodeIniText first detects the encoding, then drops the byte order mark, then
 * converts through iconv unless the text is already UTF-8. Decoding puts U+FFFD in place of bytes
 * that do not convert, whereas encoding to Shift-JIS refuses text that would not survive the round
 * trip. IsValidUtf8 is what tells UTF-8 from Shift-JIS.
 */
#include "settings/core/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orbisk::settings {

namespace {

// Returns 0 for a byte that cannot start a character: continuation bytes, 0xC0 and 0xC1 (which
// could only begin overlong forms), and everything above 0xF4.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = Utf8SequenceLength(lead);
        // The length test comes before the continuation bytes are read, so a character cut off at
        // the end is refused without reading past it.
        if (length == 0 || i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(static_cast<unsigned char>(bytes[i + k])))
                return false;
        }
        // The lead byte alone does not settle these ranges: E0 80 80 has the right shape but would
        // spell U+0000 in three bytes.
        if (length == 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (lead == 0xE0 && second < 0xA0)
                return false;  // overlong
            if (lead == 0xED && second >= 0xA0)
                return false;  // surrogate
        }
        if (length == 4) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (lead == 0xF0 && second < 0x90)
                return false;  // overlong
            if (lead == 0xF4 && second >= 0x90)
                return false;  // beyond U+10FFFF
        }
        i += length;
    }
    return true;
}

namespace {

// Converts between two encodings. Bytes that do not convert become U+FFFD when replacing, and
// make the whole conversion fail otherwise.
std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to,
                                   bool replacing) {
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("Text cannot be converted: ") + from + " to " + to +
                                 " is not available");
    }
    // Owned only after the error value has been ruled out, so iconv_close gets a real descriptor
    // on each way out.
    std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> cd(raw);

    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 4);
    char buffer[4096];
    auto* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // iconv moves in and outPtr and lowers inLeft itself, even when it stops early, so what it
        // did convert is kept before the result is examined.
        const std::size_t result = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1))
            continue;
        // The buffer is full, not the input bad: the next round goes on with an empty buffer.
        if (errno == E2BIG)
            continue;
        if (!replacing)
            return std::nullopt;
        // An invalid or truncated sequence: replace one byte and carry on.
        out += "\xEF\xBF\xBD";
        // Stepping over a byte guarantees progress. In UTF-16LE, 41 00 42 gives "A" and then
        // U+FFFD for the lone last byte.
        ++in;
        --inLeft;
    }
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
    // With replacing set, Convert has no path that returns nothing, so the result can be
    // dereferenced.
    return *Convert(bytes, "CP932", "UTF-8", true);
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
    if (!IsValidUtf8(text))
        return std::nullopt;
    std::optional<std::string> encoded = Convert(text, "UTF-8", "CP932", false);
    // Some characters go into Shift-JIS only as a look-alike (U+00A3 POUND SIGN as the
    // full-width pound sign) and would read back as another character: such text is refused.
    if (encoded && Cp932ToUtf8(*encoded) != text)
        return std::nullopt;
    return encoded;
}

IniEncoding DetectIniEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return IniEncoding::Utf16LittleEndian;
    if (bytes.starts_with("\xFE\xFF"))
        return IniEncoding::Utf16BigEndian;
    // ASCII in UTF-16 has a zero in every second byte: "[" is 5B 00 in little-endian order. This
    // must precede the UTF-8 test, which such bytes would pass.
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0')
        return IniEncoding::Utf16LittleEndian;
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0')
        return IniEncoding::Utf16BigEndian;
    // Plain ASCII and an empty file count as UTF-8; Shift-JIS is what remains when the bytes are
    // not valid UTF-8.
    return IsValidUtf8(WithoutByteOrderMark(bytes, IniEncoding::Utf8)) ? IniEncoding::Utf8
                                                                       : IniEncoding::ShiftJis;
}

std::string_view WithoutByteOrderMark(std::string_view bytes, IniEncoding encoding) {
    switch (encoding) {
        case IniEncoding::Utf16LittleEndian:
            return bytes.starts_with("\xFF\xFE") ? bytes.substr(2) : bytes;
        case IniEncoding::Utf16BigEndian:
            return bytes.starts_with("\xFE\xFF") ? bytes.substr(2) : bytes;
        case IniEncoding::Utf8:
        case IniEncoding::ShiftJis:
            break;
    }
    // Returns a view into the caller's bytes, which must outlive it.
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

std::string DecodeIniText(std::string_view bytes) {
    const IniEncoding encoding = DetectIniEncoding(bytes);
    const std::string_view text = WithoutByteOrderMark(bytes, encoding);
    switch (encoding) {
        case IniEncoding::Utf8:
            return std::string(text);
        case IniEncoding::ShiftJis:
            return Cp932ToUtf8(text);
        case IniEncoding::Utf16LittleEndian:
            return *Convert(text, "UTF-16LE", "UTF-8", true);
        case IniEncoding::Utf16BigEndian:
            return *Convert(text, "UTF-16BE", "UTF-8", true);
    }
    return std::string(text);
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // character, so it moves back: for 61 C3 A9 and a limit of 2, end goes from 2 to 1 and only
    // "a" is left.
    std::size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

}  // namespace orbisk::settings
