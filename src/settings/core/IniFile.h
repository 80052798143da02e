#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/core/IniDocument.h"

namespace orbisk::settings {

// One INI file on disk, read and written key by key with the rules of IniDocument. Nothing is
// cached: every call goes to the file.
class IniFile {
public:
    // Longest value a read returns, in bytes; longer values are cut there.
    static constexpr std::size_t kMaxValueBytes = IniDocument::kMaxValueBytes;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value of key in section, or nothing when the file, the section or the key is missing,
    // or when the file cannot be read (ReadFailure says why).
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Why the file cannot be read, as the user reads it, naming the file; nothing when it can be
    // read or does not exist.
    std::optional<std::string> ReadFailure() const;

    // Changes one key as IniDocument::Write does, creating the file (and its folder) when missing.
    // The new contents go to a temporary file that is renamed over the old one, so a failed write
    // leaves the old file as it was; a path that is a symbolic link is written through to the file
    // it names (created when the link dangles). Writers in all processes take turns under an
    // IniFileLock, so that none loses another's keys. Throws IniWriteError when the file cannot be
    // written: it exists but cannot be read, it is in UTF-16 (which the writer does not write), or
    // it has other names (hard links) that replacing it would cut off. A Shift-JIS file that cannot
    // hold the value becomes UTF-8.
    void Write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::string path_;
};

}  // namespace orbisk::settings
