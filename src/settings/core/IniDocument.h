#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/core/TextEncoding.h"

namespace orbisk::settings {

// The bytes of an INI file with the rules of the Windows profile functions on them: section and
// key names match without regard to ASCII letter case, values are trimmed and lose one enclosing
// pair of quotation marks on read. The text is UTF-8, Shift-JIS when it is not valid UTF-8, or
// UTF-16. A write changes only the line of the key written, or adds that line (and its section);
// every other line keeps its bytes and its line end, and the file keeps its encoding, except that
// a Shift-JIS file that cannot take the write becomes UTF-8 (every line's text and end kept).
class IniDocument {
public:
    // Longest value a read returns, in bytes; longer values are cut there.
    static constexpr std::size_t kMaxValueBytes = 2047;

    explicit IniDocument(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }

    // The value of key in section, or nothing when the section or the key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or the section
    // at the end of the file; new lines end in CR LF. Names and value are cut at their first line
    // break, so that a write never adds more than its own lines. A Shift-JIS file that cannot take
    // the write in its own encoding (text that Shift-JIS cannot hold, or a change that would make
    // the file read as UTF-8 with other meaning) is rewritten in UTF-8 with the change. Returns
    // false and changes nothing when the file cannot take the write: a UTF-16 file.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

    // The text up to its first CR or LF.
    static std::string_view FirstLine(std::string_view text);

private:
    // The file's bytes with the change, in the given encoding; nothing when it cannot take it.
    static std::optional<std::string> Written(std::string_view bytes, IniEncoding encoding,
                                              std::string_view section, std::string_view key,
                                              std::string_view value);
    // A Shift-JIS file's bytes in UTF-8, each line with its line end.
    static std::string Utf8Bytes(std::string_view bytes);

    std::string bytes_;
};

}  // namespace orbisk::settings
