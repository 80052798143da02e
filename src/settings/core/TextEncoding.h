#pragma once

#include <string>
#include <string_view>

namespace orbisk::settings {

bool IsValidUtf8(std::string_view bytes);

// Files written by the Windows version are in Shift-JIS (code page 932). Bytes that do not decode
// become U+FFFD so that the rest of the file still reads.
std::string Cp932ToUtf8(std::string_view bytes);

// Text of an INI file as UTF-8, whichever of the two encodings it was written in.
std::string DecodeIniText(std::string_view bytes);

// The longest prefix of at most maxBytes that does not split a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace orbisk::settings
