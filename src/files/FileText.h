#pragma once

#include <string>

namespace orbisk::files {

// The whole content of the file at path, read without following a symbolic link at its name (a
// link planted where a record of our own stands is not read through); empty when there is no
// such file or it cannot be opened.
std::string ReadFileNotFollowingLinks(const std::string& path);

}  // namespace orbisk::files
