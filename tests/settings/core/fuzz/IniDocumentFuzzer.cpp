// libFuzzer target: any bytes read as an INI file without failing, and a write into them either
// is refused with the bytes left as they were, or changes only the written key: the lines it does
// not change keep their bytes (their text, when a Shift-JIS file had to become UTF-8), the lines
// it writes hold no line break, the key reads back as written, every other key reads as before,
// and writing the same again changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/core/IniDocument.h"
#include "settings/core/TextEncoding.h"

using namespace orbisk::settings;

namespace {

void Check(bool condition, const char* invariant) {
    if (!condition) {
        std::fprintf(stderr, "Broken: %s\n", invariant);
        std::abort();
    }
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

using Name = std::pair<std::string, std::string>;  // section, key

// The section and key names the file holds, found independently of the reader.
std::vector<Name> NamesIn(const std::string& bytes) {
    constexpr std::size_t kMaxNames = 64;
    std::vector<Name> names;
    std::string section;
    std::string_view text;
    const std::string decoded = DecodeIniText(bytes);
    text = decoded;
    while (!text.empty() && names.size() < kMaxNames) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (trimmed.starts_with('[')) {
            section = std::string(Trim(trimmed.substr(1, trimmed.find(']', 1) - 1)));
        } else if (const auto equals = line.find('='); equals != std::string_view::npos) {
            names.emplace_back(section, std::string(Trim(line.substr(0, equals))));
        }
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    }
    return names;
}

// The file as lines, each with its line end.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        const std::size_t length = newline == std::string_view::npos ? bytes.size() : newline + 1;
        lines.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return lines;
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// At most one old line changes (or only gains the line end it lacked as the last line), and at
// most two lines are added; every added or changed line is one line.
void CheckOnlyTheKeysLinesChanged(std::string_view before, std::string_view after) {
    const auto old = LinesOf(before);
    const auto now = LinesOf(after);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    std::size_t changed = old.size() - prefix - suffix;
    std::size_t first = prefix;
    Check(changed <= 1, "at most one old line changes");
    if (changed == 1 && now.size() - prefix - suffix >= 2) {
        Check(!old[prefix].ends_with('\n') && now[prefix].starts_with(old[prefix]),
              "only a last line without line end gains one");
        changed = 0;
        ++first;
    }
    const std::size_t written = now.size() - suffix - first;
    Check(written <= 2 && (changed == 0 || written == 1), "at most two lines written");
    for (std::size_t i = first; i < now.size() - suffix; ++i)
        Check(WithoutLineEnd(now[i]).find_first_of("\r\n") == std::string_view::npos,
              "a written line holds no line break");
}

// One of the file's own names (an existing key or section), or a usual one that may be new.
std::string PickName(uint8_t choice, const std::vector<Name>& names, bool section) {
    static const char* const kNames[] = {"A", "S", "Window", "Proxy", "k", "Pos.X", "FN"};
    if (choice % 2 == 0 && !names.empty()) {
        const Name& name = names[choice / 2 % names.size()];
        return section ? name.first : name.second;
    }
    return kNames[choice / 2 % std::size(kNames)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::string value = data.ConsumeRandomLengthString(256);
    const auto sectionChoice = data.ConsumeIntegral<uint8_t>();
    const auto keyChoice = data.ConsumeIntegral<uint8_t>();
    const std::string contents = data.ConsumeRemainingBytesAsString();

    const auto names = NamesIn(contents);
    // Names as the program passes them: one line, without blanks around them.
    const std::string section(Trim(IniDocument::FirstLine(PickName(sectionChoice, names, true))));
    const std::string key(Trim(IniDocument::FirstLine(PickName(keyChoice, names, false))));

    const IniDocument before(contents);
    IniDocument after(contents);
    if (!after.Write(section, key, value)) {
        Check(after.Bytes() == contents, "a refused write changes nothing");
        return 0;
    }
    // A Shift-JIS file that cannot hold the value becomes UTF-8: then every line keeps its text,
    // not its bytes.
    const bool becameUtf8 = DetectIniEncoding(contents) == IniEncoding::ShiftJis &&
                            DetectIniEncoding(after.Bytes()) == IniEncoding::Utf8;
    if (becameUtf8)
        CheckOnlyTheKeysLinesChanged(DecodeIniText(contents), DecodeIniText(after.Bytes()));
    else
        CheckOnlyTheKeysLinesChanged(contents, after.Bytes());

    const std::string line(IniDocument::FirstLine(value));
    Check(after.Read(section, key) == IniDocument("[A]\r\nk=" + line + "\r\n").Read("A", "k"),
          "the key reads back as written");
    for (const auto& [otherSection, otherKey] : names) {
        if (SameName(otherSection, section) && SameName(otherKey, key))
            continue;
        Check(after.Read(otherSection, otherKey) == before.Read(otherSection, otherKey),
              "every other key reads as before");
    }

    IniDocument again(after.Bytes());
    Check(again.Write(section, key, value) && again.Bytes() == after.Bytes(),
          "writing the same again changes nothing");
    return 0;
}
