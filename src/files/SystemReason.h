#pragma once

#include <string>

namespace orbisk::files {

// The system's reason for a failure (an errno value), as the window tells it: in Japanese, for
// every case a user meets with files and folders. Any other value is named by its symbol
// ("EXDEV"), so that the message stays Japanese and still says which one it was.
std::string JapaneseSystemReason(int error);

// The same for a folder that was to take a file: it does not exist (ENOENT) or is no folder
// (ENOTDIR) are said of the folder itself.
std::string JapaneseFolderReason(int error);

}  // namespace orbisk::files
