#include "IniFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "AtomicFileWriter.h"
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
    const std::string text = JoinCrLf(lines);
    // The settings folder does not exist before the first start; a failure to create it shows as
    // the write's failure below.
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    try {
        files::AtomicFileWriter::WriteStream(path_, [&text](std::ostream& out) { out << text; });
    } catch (const std::runtime_error&) {
        throw IniWriteError(path_);
    }
}

}  // namespace orbisk::settings
