#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbisk::settings {

bool IsValidUtf8(std::string_view bytes);

// Files written by the Windows version are in Shift-JIS (code page 932). Bytes that do not decode
// become U+FFFD so that the rest of the file still reads.
std::string Cp932ToUtf8(std::string_view bytes);

// UTF-8 text in Shift-JIS, or nothing when it is not valid UTF-8 or holds a character Shift-JIS
// has not.
std::optional<std::string> Utf8ToCp932(std::string_view text);

enum class IniEncoding { Utf8, ShiftJis, Utf16LittleEndian, Utf16BigEndian };

// The encoding an INI file is in: UTF-16 when it starts with UTF-16's byte order mark or with an
// ASCII character in UTF-16 (one zero byte), else UTF-8 when its bytes are valid UTF-8 after one
// optional UTF-8 byte order mark, else Shift-JIS.
IniEncoding DetectIniEncoding(std::string_view bytes);

// The file's bytes without its byte order mark, if it has one: only the first counts; a second
// is text.
std::string_view WithoutByteOrderMark(std::string_view bytes, IniEncoding encoding);

// Text of an INI file as UTF-8, whichever encoding it was written in.
std::string DecodeIniText(std::string_view bytes);

// The longest prefix of at most maxBytes that does not split a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace orbisk::settings
