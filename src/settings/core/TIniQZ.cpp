/*
 * Stores typed settings as INI text in one file and reads them back with defaults. The path comes
 * from the file name, the default directory and the locations, and is worked out again when either
 * of the first two is set. The typed methods meet in ReadRawString and WriteRawString, which pass
 * the key to IniFile. Strings are wrapped and unwrapped according to fence_, and numbers are
 * checked by ParseIniInteger, with booleans, positions and sizes read through ReadInteger.
 */
#include "TIniQZ.h"

#include <limits>

namespace orbisk::settings {

namespace {

// Half-width corner brackets, the fence of TIniQZ's parenthesis modes.
constexpr std::string_view kOpenBracket = "\uFF62";
constexpr std::string_view kCloseBracket = "\uFF63";

std::string_view TrimTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Gives -1 for a character that is no hexadecimal digit, which the caller must test before using
// the result as a digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// Accepts signed decimal, or "$" and hexadecimal digits with the sign before the "$". The whole
// text must match: a blank or a trailing letter makes it return false, with result untouched.
bool ParseIniInteger(std::string_view text, std::int32_t& result) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        // More than eight digits could exceed 32 bits, so "$000000001" is refused even though its
        // value is small.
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
        // Lets 2147483648 through for the sake of "-2147483648", whose sign is applied only after
        // the loop. Stopping here also keeps value far from the 64-bit limit, however many digits
        // follow.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        value = -value;
    // Only a positive 2147483648 can still fail here.
    if (value > std::numeric_limits<std::int32_t>::max())
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

// DerivePath runs while the members are being set up and reads locations_, fileName_ and
// defaultDir_, so file_ has to be initialised after them. The name rule uses locations_, since the
// parameter is moved from by then.
TIniQZ::TIniQZ(IniLocations locations, std::string fileName)
    : locations_(std::move(locations)),
      fileName_(fileName.empty() ? FileNameForExecutable(locations_.executableName)
                                 : std::move(fileName)),
      file_(DerivePath()) {}

std::string TIniQZ::FileNameForExecutable(std::string_view executableName) {
    std::string name(executableName);
    const auto dot = name.rfind('.');
    // "my.app.exe" loses only ".exe" and becomes "My.app.ini". A dot in first place starts the
    // name rather than an extension and is kept.
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    name += ".INI";
    // Lowers ASCII letters only, so the bytes of a UTF-8 name outside ASCII pass through
    // unchanged.
    for (char& c : name)
        c = AsciiLower(c);
    if (name.front() >= 'a' && name.front() <= 'z')
        name.front() = static_cast<char>(name.front() - 32);
    return name;
}

void TIniQZ::SetDefaultDir(TIniQZDefaultDir defaultDir) {
    defaultDir_ = defaultDir;
    // DerivePath reads defaultDir_, so the member must be set before the IniFile is rebuilt.
    file_ = IniFile(DerivePath());
}

void TIniQZ::SetFileName(std::string fileName) {
    fileName_ = std::move(fileName);
    file_ = IniFile(DerivePath());
}

std::string TIniQZ::DerivePath() const {
    // A "/" anywhere makes the name a complete path, so "./a.ini" is relative to the working
    // directory and not to defaultDir_.
    if (fileName_.find('/') != std::string::npos)
        return fileName_;
    switch (defaultDir_) {
        case TIniQZDefaultDir::ddApplication:
            return locations_.ApplicationFolder() + fileName_;
        case TIniQZDefaultDir::ddWindows:
        case TIniQZDefaultDir::ddNone:
            // There is no system folder for profiles here; the user's configuration folder
            // plays its part.
            return locations_.configFolder + fileName_;
    }
    // Reached only when defaultDir_ holds none of the enumerators above.
    return fileName_;
}

std::string TIniQZ::ReadRawString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
    if (auto value = file_.Read(section, key))
        return *value;
    // Trailing spaces and tabs of the default are dropped here, so a fallback of "a " comes back
    // as "a" unless a fence encloses the blanks.
    return std::string(TrimTrailingBlanks(defaultValue));
}

void TIniQZ::WriteRawString(std::string_view section, std::string_view key,
                            std::string_view value) const {
    file_.Write(section, key, value);
}

std::string TIniQZ::WrapInFence(std::string_view value) const {
    switch (fence_) {
        case TIniQZFence::fnDoubleQuote:
            return "\"" + std::string(value) + "\"";
        // fnVer11Mode writes brackets just as fnParenthesis does; what it adds is that ReadString
        // also takes off double quotes.
        case TIniQZFence::fnParenthesis:
        case TIniQZFence::fnVer11Mode:
            return std::string(kOpenBracket) + std::string(value) + std::string(kCloseBracket);
        case TIniQZFence::fnNone:
            break;
    }
    return std::string(value);
}

void TIniQZ::WriteString(std::string_view section, std::string_view key,
                         std::string_view value) const {
    WriteRawString(section, key, WrapInFence(value));
}

std::string TIniQZ::ReadString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    // Wrapping the default lets one stripping path below serve stored and default values alike,
    // and shields the default's trailing blanks from the trim.
    std::string value = ReadRawString(section, key, WrapInFence(defaultValue));
    const bool quotes = fence_ == TIniQZFence::fnDoubleQuote || fence_ == TIniQZFence::fnVer11Mode;
    const bool brackets =
        fence_ == TIniQZFence::fnParenthesis || fence_ == TIniQZFence::fnVer11Mode;
    // Stripping depends on the fence set now, not on the one in force at the write: a bracketed
    // value read under fnNone keeps its brackets. The size test stops a single quote from matching
    // at both ends.
    if (quotes && value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    } else if (brackets && value.size() >= kOpenBracket.size() + kCloseBracket.size() &&
               value.starts_with(kOpenBracket) && value.ends_with(kCloseBracket)) {
        // Cuts by byte length, as a bracket is several bytes in UTF-8; an empty fenced value
        // passes the size test exactly and gives an empty string.
        value = value.substr(kOpenBracket.size(),
                             value.size() - kOpenBracket.size() - kCloseBracket.size());
    }
    return value;
}

bool TIniQZ::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default travels as 1 or 0, so missing or malformed text gives it back, while "2" or "-1"
    // reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniQZ::WriteBool(std::string_view section, std::string_view key, bool value) const {
    WriteRawString(section, key, value ? "1" : "0");
}

std::int32_t TIniQZ::ReadInteger(std::string_view section, std::string_view key,
                                 std::int32_t defaultValue) const {
    // An empty text cannot be parsed, so a missing key needs no test of its own.
    std::string text = ReadRawString(section, key, "");
    // Rewrites the C prefix into the form ParseIniInteger knows: "0x10" becomes "$10", which is
    // 16. The length test leaves a bare "0x" to be refused as decimal.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text = "$" + text.substr(2);
    }
    std::int32_t value = 0;
    return ParseIniInteger(text, value) ? value : defaultValue;
}

void TIniQZ::WriteInteger(std::string_view section, std::string_view key,
                          std::int32_t value) const {
    WriteRawString(section, key, std::to_string(value));
}

void TIniQZ::ReadPos(std::string_view section, std::string_view name,
                     ControlBounds& control) const {
    const std::string base(name);
    // Passing the control's own value as default leaves that coordinate in place when its key is
    // missing or malformed.
    control.SetLeft(ReadInteger(section, base + ".X", control.Left()));
    control.SetTop(ReadInteger(section, base + ".Y", control.Top()));
}

void TIniQZ::WritePos(std::string_view section, std::string_view name,
                      const ControlBounds& control) const {
    const std::string base(name);
    // For a name "Main" the keys are "Main.X" and "Main.Y", the ones ReadPos looks up; change the
    // suffixes in both or stored positions are lost.
    WriteInteger(section, base + ".X", control.Left());
    WriteInteger(section, base + ".Y", control.Top());
}

void TIniQZ::ReadSize(std::string_view section, std::string_view name,
                      ControlBounds& control) const {
    const std::string base(name);
    // Width and height fall back separately, so one stored key is enough to change one dimension.
    control.SetWidth(ReadInteger(section, base + ".XSize", control.Width()));
    control.SetHeight(ReadInteger(section, base + ".YSize", control.Height()));
}

void TIniQZ::WriteSize(std::string_view section, std::string_view name,
                       const ControlBounds& control) const {
    const std::string base(name);
    WriteInteger(section, base + ".XSize", control.Width());
    WriteInteger(section, base + ".YSize", control.Height());
}

}  // namespace orbisk::settings
