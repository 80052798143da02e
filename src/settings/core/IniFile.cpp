#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "IniWriteError.h"
#include "TextEncoding.h"

namespace orbisk::settings {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (!line.starts_with('['))
        return std::nullopt;
    line.remove_prefix(1);
    const auto close = line.find(']');
    return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
    std::string_view value = Trim(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(Utf8Prefix(value, IniFile::kMaxValueBytes));
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (newline == std::string_view::npos)
            break;
        rest.remove_prefix(newline + 1);
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return bytes ? SplitLines(DecodeIniText(*bytes)) : std::vector<std::string>{};
}

// Index of the first line of the named section's body, or nothing.
std::optional<std::size_t> FindSectionBody(const std::vector<std::string>& lines,
                                           std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (name && EqualsIgnoringAsciiCase(*name, section))
            return i + 1;
    }
    return std::nullopt;
}

std::size_t SectionEnd(const std::vector<std::string>& lines, std::size_t body) {
    std::size_t end = body;
    while (end < lines.size() && !SectionName(lines[end]))
        ++end;
    return end;
}

void UpdateLines(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                 std::string_view value) {
    const auto body = FindSectionBody(lines, section);
    if (!body) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + std::string(value));
        return;
    }
    const std::size_t end = SectionEnd(lines, *body);
    for (std::size_t i = *body; i < end; ++i) {
        const auto entry = ParseKeyLine(lines[i]);
        if (entry && EqualsIgnoringAsciiCase(entry->key, key)) {
            lines[i] = std::string(entry->key) + "=" + std::string(value);
            return;
        }
    }
    // New keys go after the section's last entry, before any blank lines that separate it from
    // the next section.
    std::size_t insertAt = end;
    while (insertAt > *body && Trim(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 std::string(key) + "=" + std::string(value));
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Writes through a symbolic link to the file it names, as an in-place rewrite would.
std::string ResolveTarget(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto target = std::filesystem::canonical(path, ec);
        if (!ec)
            return target.string();
    }
    return path;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void ReplaceFileContents(const std::string& displayPath, const std::string& contents) {
    const std::string target = ResolveTarget(displayPath);
    const std::filesystem::path targetPath(target);
    std::string folder = targetPath.parent_path().string();
    if (folder.empty())
        folder = ".";

    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        // A file marked read-only stays unwritten even for a user who could replace it.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(target.c_str(), W_OK) != 0) {
            throw IniWriteError(displayPath);
        }
        mode = existing.st_mode & 07777;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }

    std::string temporary = folder + "/." + targetPath.filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw IniWriteError(displayPath);
    const bool written = WriteAll(fd, contents) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw IniWriteError(displayPath);
    }
    SyncFolder(folder);
}

}  // namespace

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    const auto lines = ReadLines(path_);
    const auto body = FindSectionBody(lines, section);
    if (!body)
        return std::nullopt;
    const std::size_t end = SectionEnd(lines, *body);
    for (std::size_t i = *body; i < end; ++i) {
        const auto entry = ParseKeyLine(lines[i]);
        if (entry && EqualsIgnoringAsciiCase(entry->key, key))
            return CleanValue(entry->value);
    }
    return std::nullopt;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    std::error_code ec;
    if (std::filesystem::exists(path_, ec) && !ReadFileBytes(path_))
        throw IniWriteError(path_);
    auto lines = ReadLines(path_);
    UpdateLines(lines, section, key, value);
    ReplaceFileContents(path_, JoinCrLf(lines));
}

}  // namespace orbisk::settings
