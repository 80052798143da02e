#pragma once

#include <string>
#include <string_view>

namespace orbisk::files {

// The path as a message shows it: whole when short, otherwise its start and its end (the folder
// it begins in and the file it names) around "…", so that a path of any length, made up by a
// page or a script, cannot flood the message. Cuts fall between UTF-8 characters.
std::string PathForMessage(std::string_view path);

}  // namespace orbisk::files
