#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::settings {

// A write to the INI file that the system refused. The message is the one the user reads.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path)
        : std::runtime_error(path + " に書き込めません"), path_(path) {}

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace orbisk::settings
