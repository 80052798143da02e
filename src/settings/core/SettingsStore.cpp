/*
 * Turns typed settings into INI text and back, over one IniFile whose path follows from the
 * locations, the folder choice and the file name. Reads and writes pass through ReadRawString and
 * WriteRawString; strings gain or lose their fence on the way, while booleans, positions and sizes
 * are read as integers through ParseIniInteger. A missing key, or a number that does not parse,
 * gives the caller's default. The path is derived again when the folder or the file name changes;
 * the fence affects only how strings are handled.
 */
#include "settings/core/SettingsStore.h"

#include <limits>

namespace orbisk::settings {

namespace {

// Half-width corner brackets, the fence of SettingsStore's parenthesis modes.
constexpr std::string_view kOpenBracket = "\uFF62";
constexpr std::string_view kCloseBracket = "\uFF63";

std::string_view TrimTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// Writes result only on success, so a refused text leaves the caller's variable as it was. The
// sign comes off first and applies to both forms; a sign with nothing after it is refused.
bool ParseIniInteger(std::string_view text, std::int32_t& result) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        // Eight digits fill the 32 bits exactly, so the multiplication below cannot push a digit
        // out. Leading zeros count towards the eight.
        if (text.empty() || text.size() > 8)
            return false;
        std::uint32_t value = 0;
        for (char c : text) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // Hexadecimal text names the 32 bits themselves: $FFFFFFFF is -1.
        if (negative)
            value = 0u - value;
        // With a sign, "-$1" has become 0 - 1 = 0xFFFFFFFF in unsigned arithmetic and is stored as
        // -1.
        result = static_cast<std::int32_t>(value);
        return true;
    }
    if (text.empty())
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // The limit is one above the maximum because 2147483648 is still valid after a minus sign.
        // Testing at each digit also stops long text before the 64-bit value can overflow.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        value = -value;
    // Refuses 2147483648 without a minus sign; "-2147483648" has been negated by now and passes.
    if (value > std::numeric_limits<std::int32_t>::max())
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

// DerivePath reads locations_, folder_ and fileName_, so these must stay declared before file_.
// The executable's name is taken from locations_ because the parameter has already been moved
// from.
SettingsStore::SettingsStore(IniLocations locations, std::string fileName)
    : locations_(std::move(locations)),
      fileName_(fileName.empty() ? FileNameForExecutable(locations_.executableName)
                                 : std::move(fileName)),
      file_(DerivePath()) {}

std::string SettingsStore::FileNameForExecutable(std::string_view executableName) {
    std::string name(executableName);
    const auto dot = name.rfind('.');
    // Only the last extension goes, and a leading dot belongs to the name: "a.b.exe" gives
    // "A.b.ini", ".tool" gives ".tool.ini".
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    name += ".INI";
    for (char& c : name)
        c = AsciiLower(c);
    // The suffix has just been added, so name has a first character even for an empty executable
    // name.
    if (name.front() >= 'a' && name.front() <= 'z')
        name.front() = static_cast<char>(name.front() - 32);
    return name;
}

void SettingsStore::SetFolder(StoreFolder folder) {
    folder_ = folder;
    // Later reads and writes use the new path; values in the old file are not carried over.
    file_ = IniFile(DerivePath());
}

void SettingsStore::SetFileName(std::string fileName) {
    fileName_ = std::move(fileName);
    file_ = IniFile(DerivePath());
}

std::string SettingsStore::DerivePath() const {
    // A name with a "/" is a path of its own, and the chosen folder plays no part.
    if (fileName_.find('/') != std::string::npos)
        return fileName_;
    switch (folder_) {
        case StoreFolder::ApplicationFolder:
            return locations_.ApplicationFolder() + fileName_;
        case StoreFolder::SystemFolder:
        case StoreFolder::None:
            // There is no system folder for profiles here; the user's configuration folder
            // plays its part.
            return locations_.configFolder + fileName_;
    }
    return fileName_;
}

std::string SettingsStore::ReadRawString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const {
    if (auto value = file_.Read(section, key))
        return *value;
    return std::string(TrimTrailingBlanks(defaultValue));
}

void SettingsStore::WriteRawString(std::string_view section, std::string_view key,
                                   std::string_view value) const {
    file_.Write(section, key, value);
}

std::string SettingsStore::WrapInFence(std::string_view value) const {
    switch (fence_) {
        case ValueFence::DoubleQuotes:
            return "\"" + std::string(value) + "\"";
        // Both bracket modes write brackets; they differ in ReadString, where QuotesAndBrackets
        // also accepts quotes.
        case ValueFence::CornerBrackets:
        case ValueFence::QuotesAndBrackets:
            return std::string(kOpenBracket) + std::string(value) + std::string(kCloseBracket);
        case ValueFence::None:
            break;
    }
    return std::string(value);
}

void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) const {
    // Cut before the fence is put around it, so that the fence stays whole.
    WriteRawString(section, key, WrapInFence(IniDocument::FirstLine(value)));
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    // The default is fenced so that it goes through the same stripping as a stored value. Inside a
    // fence its trailing blanks also survive the trim in ReadRawString; with ValueFence::None they
    // are lost.
    std::string value = ReadRawString(section, key, WrapInFence(defaultValue));
    const bool quotes =
        fence_ == ValueFence::DoubleQuotes || fence_ == ValueFence::QuotesAndBrackets;
    const bool brackets =
        fence_ == ValueFence::CornerBrackets || fence_ == ValueFence::QuotesAndBrackets;
    // The size test keeps a lone quote from counting as both ends. One pair comes off at most:
    // ""a"" becomes "a" with its inner quotes kept.
    if (quotes && value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    } else if (brackets && value.size() >= kOpenBracket.size() + kCloseBracket.size() &&
               value.starts_with(kOpenBracket) && value.ends_with(kCloseBracket)) {
        // Sizes are in bytes: each bracket takes three in UTF-8, not one.
        value = value.substr(kOpenBracket.size(),
                             value.size() - kOpenBracket.size() - kCloseBracket.size());
    }
    return value;
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
    // Any nonzero number reads as true; a word such as "true" does not parse and gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) const {
    WriteRawString(section, key, value ? "1" : "0");
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
    // The empty default makes a missing key fail in ParseIniInteger, so it ends in defaultValue
    // just as malformed text does.
    std::string text = ReadRawString(section, key, "");
    // "0x1F" becomes "$1F" and reads as 31. A bare "0x" is left alone and fails at the "x"; a
    // signed "-0x1F" is not rewritten and gives the default.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text = "$" + text.substr(2);
    }
    std::int32_t value = 0;
    return ParseIniInteger(text, value) ? value : defaultValue;
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key,
                                 std::int32_t value) const {
    WriteRawString(section, key, std::to_string(value));
}

void SettingsStore::ReadPos(std::string_view section, std::string_view name,
                            ControlBounds& control) const {
    const std::string base(name);
    // The current position is the default, and each coordinate is read on its own: with only ".X"
    // stored, the top edge keeps its value.
    control.SetLeft(ReadInteger(section, base + ".X", control.Left()));
    control.SetTop(ReadInteger(section, base + ".Y", control.Top()));
}

void SettingsStore::WritePos(std::string_view section, std::string_view name,
                             const ControlBounds& control) const {
    const std::string base(name);
    // Each coordinate is a separate write to the file, so when the second one throws, ".X" has
    // already been stored.
    WriteInteger(section, base + ".X", control.Left());
    WriteInteger(section, base + ".Y", control.Top());
}

void SettingsStore::ReadSize(std::string_view section, std::string_view name,
                             ControlBounds& control) const {
    const std::string base(name);
    // As in ReadPos, a dimension that is missing or malformed is set to the control's current one.
    control.SetWidth(ReadInteger(section, base + ".XSize", control.Width()));
    control.SetHeight(ReadInteger(section, base + ".YSize", control.Height()));
}

void SettingsStore::WriteSize(std::string_view section, std::string_view name,
                              const ControlBounds& control) const {
    const std::string base(name);
    WriteInteger(section, base + ".XSize", control.Width());
    WriteInteger(section, base + ".YSize", control.Height());
}

}  // namespace orbisk::settings
