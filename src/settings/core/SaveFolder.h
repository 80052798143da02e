#pragma once

#include <optional>
#include <string>

namespace orbisk::settings {

// The folder a capture goes into for the save folder as typed: the text up to its last "/" (text
// after it is glued to the file name), or "." for text without one.
std::string SaveFolderOf(const std::string& folderText);

// Why no capture can be saved into the folder of the save folder as typed, in Japanese, or nothing
// when one can.
std::optional<std::string> SaveFolderProblem(const std::string& folderText);

// The user's message for a capture not made because its folder cannot take the file.
std::string SaveFolderMessage(const std::string& folderText, const std::string& reason);

}  // namespace orbisk::settings
