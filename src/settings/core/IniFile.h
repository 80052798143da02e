#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisk::settings {

// One INI file on disk, read and written key by key with the rules of the Windows profile
// functions: section and key names match without regard to ASCII letter case, values are trimmed
// and lose one enclosing pair of quotation marks on read, lines end in CR LF. Nothing is cached:
// every call goes to the file.
class IniFile {
public:
    // Longest value a read returns, in bytes; longer values are cut there.
    static constexpr std::size_t kMaxValueBytes = 2047;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value of key in section, or nothing when the file, the section or the key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or the section
    // at the end of the file, creating the file (and its folder) when missing. The new contents go
    // to a temporary file that is renamed over the old one, so a failed write leaves the old file
    // as it was; a path that is a symbolic link is written through to the file it names. Throws
    // IniWriteError when the file cannot be written.
    void Write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::string path_;
};

}  // namespace orbisk::settings
