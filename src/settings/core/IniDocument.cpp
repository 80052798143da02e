#include "settings/core/IniDocument.h"

#include <vector>

#include "settings/core/TextEncoding.h"

namespace orbisk::settings {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kCrLf = "\r\n";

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
    return std::string(Utf8Prefix(value, IniDocument::kMaxValueBytes));
}

// One line as the file holds it: its bytes and the line end after them (CR LF, LF, or, for the
// last line, CR or nothing).
struct RawLine {
    std::string text;
    std::string end;
};

// Line breaks are single bytes that neither UTF-8 nor Shift-JIS uses inside a character, so the
// file splits into the same lines before decoding as after.
std::vector<RawLine> SplitRawLines(std::string_view bytes) {
    std::vector<RawLine> lines;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        const std::size_t endLength =
            (newline == std::string_view::npos ? 0 : 1) + (line.ends_with('\r') ? 1 : 0);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back({std::string(line), std::string(bytes.substr(line.size(), endLength))});
        if (newline == std::string_view::npos)
            break;
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (auto& line : SplitRawLines(text))
        lines.push_back(std::move(line.text));
    return lines;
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

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, std::size_t body,
                                   std::size_t end, std::string_view key) {
    for (std::size_t i = body; i < end; ++i) {
        const auto entry = ParseKeyLine(lines[i]);
        if (entry && EqualsIgnoringAsciiCase(entry->key, key))
            return i;
    }
    return std::nullopt;
}

std::string DecodeLine(std::string_view bytes, IniEncoding encoding) {
    return encoding == IniEncoding::ShiftJis ? Cp932ToUtf8(bytes) : std::string(bytes);
}

std::optional<std::string> EncodeLine(std::string_view text, IniEncoding encoding) {
    return encoding == IniEncoding::ShiftJis ? Utf8ToCp932(text) : std::string(text);
}

// A line added after the last one needs the last one ended first.
void EndLastLine(std::vector<RawLine>& lines) {
    if (!lines.empty() && !lines.back().end.ends_with('\n'))
        lines.back().end = kCrLf;
}

// Edits the file's lines in its own encoding; false when the new text cannot be encoded.
class LineEditor {
public:
    LineEditor(std::string_view bytes, IniEncoding encoding)
        : encoding_(encoding), raw_(SplitRawLines(bytes)) {
        for (const auto& line : raw_)
            text_.push_back(DecodeLine(line.text, encoding));
    }

    bool Set(std::string_view section, std::string_view key, std::string_view value) {
        const auto body = FindSectionBody(text_, section);
        if (!body) {
            EndLastLine(raw_);
            return Insert(raw_.size(), "[" + std::string(section) + "]") &&
                   Insert(raw_.size(), std::string(key) + "=" + std::string(value));
        }
        const std::size_t end = SectionEnd(text_, *body);
        if (const auto line = FindKey(text_, *body, end, key))
            return Replace(*line, value);
        // New keys go after the section's last entry, before any blank lines that separate it
        // from the next section.
        std::size_t insertAt = end;
        while (insertAt > *body && Trim(text_[insertAt - 1]).empty())
            --insertAt;
        if (insertAt == raw_.size())
            EndLastLine(raw_);
        return Insert(insertAt, std::string(key) + "=" + std::string(value));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : raw_)
            texts.push_back(DecodeLine(line.text, encoding_));
        return texts;
    }

    std::string Join() const {
        std::string bytes;
        for (const auto& line : raw_)
            bytes += line.text + line.end;
        return bytes;
    }

private:
    bool Insert(std::size_t at, const std::string& text) {
        auto encoded = EncodeLine(text, encoding_);
        if (!encoded)
            return false;
        raw_.insert(raw_.begin() + static_cast<std::ptrdiff_t>(at),
                    RawLine{std::move(*encoded), std::string(kCrLf)});
        text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(at), text);
        return true;
    }

    // The key keeps its spelling and the line its end; "=" is below every byte that Shift-JIS
    // uses inside a character, so the first one in the bytes is the one in the text.
    bool Replace(std::size_t line, std::string_view value) {
        const auto encoded = EncodeLine(value, encoding_);
        if (!encoded)
            return false;
        std::string& bytes = raw_[line].text;
        bytes = bytes.substr(0, bytes.find('=') + 1) + *encoded;
        return true;
    }

    IniEncoding encoding_;
    std::vector<RawLine> raw_;
    std::vector<std::string> text_;
};

}  // namespace

std::string_view IniDocument::FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of(kCrLf));
}

std::optional<std::string> IniDocument::Read(std::string_view section, std::string_view key) const {
    const auto lines = SplitLines(DecodeIniText(bytes_));
    const auto body = FindSectionBody(lines, section);
    if (!body)
        return std::nullopt;
    const auto line = FindKey(lines, *body, SectionEnd(lines, *body), key);
    if (!line)
        return std::nullopt;
    return CleanValue(ParseKeyLine(lines[*line])->value);
}

std::optional<std::string> IniDocument::Written(std::string_view bytes, IniEncoding encoding,
                                                std::string_view section, std::string_view key,
                                                std::string_view value) {
    const std::string_view text = WithoutByteOrderMark(bytes, encoding);
    const std::string_view byteOrderMark(bytes.data(), bytes.size() - text.size());
    LineEditor editor(text, encoding);
    if (!editor.Set(section, key, value))
        return std::nullopt;
    std::string written = std::string(byteOrderMark) + editor.Join();
    // The encoding is told from the whole file, so a change can turn a Shift-JIS file into one
    // that reads as UTF-8 (or one with text that is not UTF-8 into Shift-JIS); then every line
    // must still read as it did.
    if (DetectIniEncoding(written) != encoding &&
        SplitLines(DecodeIniText(written)) != editor.Texts()) {
        return std::nullopt;
    }
    return written;
}

std::string IniDocument::Utf8Bytes(std::string_view bytes) {
    const std::string_view text = WithoutByteOrderMark(bytes, IniEncoding::ShiftJis);
    std::string utf8(bytes.substr(0, bytes.size() - text.size()));
    for (const auto& line : SplitRawLines(text))
        utf8 += Cp932ToUtf8(line.text) + line.end;
    return utf8;
}

bool IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
    section = FirstLine(section);
    key = FirstLine(key);
    value = FirstLine(value);
    const IniEncoding encoding = DetectIniEncoding(bytes_);
    if (encoding != IniEncoding::Utf8 && encoding != IniEncoding::ShiftJis)
        return false;
    auto written = Written(bytes_, encoding, section, key, value);
    // A file from the Windows version stays in Shift-JIS while its text fits; text Shift-JIS has
    // not turns the whole file into UTF-8, line by line, so that the write still goes through.
    if (!written && encoding == IniEncoding::ShiftJis) {
        const std::string utf8 = Utf8Bytes(bytes_);
        if (DetectIniEncoding(utf8) == IniEncoding::Utf8)
            written = Written(utf8, IniEncoding::Utf8, section, key, value);
    }
    if (!written)
        return false;
    bytes_ = std::move(*written);
    return true;
}

}  // namespace orbisk::settings
