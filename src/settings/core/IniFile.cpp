#include "settings/core/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "files/AtomicFileWriter.h"
#include "files/SystemReason.h"
#include "settings/core/IniFileLock.h"
#include "settings/core/IniWriteError.h"

namespace orbisk::settings {

namespace {

struct FileBytes {
    std::optional<std::string> bytes;  // nothing when the file is missing or unreadable
    std::string failure;  // why it cannot be read, in Japanese; empty when it can or is missing
};

// Opened without waiting, so that a named pipe cannot stall start-up; only a regular file is read.
FileBytes LoadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {std::nullopt, files::JapaneseSystemReason(errno)};
    }
    FileBytes result;
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        result.failure = files::JapaneseSystemReason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        result.failure = files::JapaneseSystemReason(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        result.failure = "通常のファイルではありません";
    } else {
        std::string bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes.append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                result.bytes = std::move(bytes);
                break;
            } else if (errno != EINTR) {
                result.failure = files::JapaneseSystemReason(errno);
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

// Replacing a file by rename gives its name a new file; its other names would keep the old one.
bool HasOtherNames(const std::string& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    const FileBytes file = LoadBytes(path_);
    if (!file.bytes)
        return std::nullopt;
    return IniDocument(*file.bytes).Read(section, key);
}

std::optional<std::string> IniFile::ReadFailure() const {
    const FileBytes file = LoadBytes(path_);
    if (file.failure.empty())
        return std::nullopt;
    return path_ + " を読み込めません: " + file.failure;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
    if (HasOtherNames(path_))
        throw IniWriteError(path_);
    // The settings folder does not exist before the first start; a failure to create it shows as
    // the write's failure below.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    const IniFileLock lock(path_);
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    const FileBytes file = LoadBytes(path_);
    if (!file.failure.empty())
        throw IniWriteError(path_);
    IniDocument document(file.bytes.value_or(std::string()));
    if (!document.Write(section, key, value))
        throw IniWriteError(path_);
    try {
        files::AtomicFileWriter::WriteStream(
            path_, [&document](std::ostream& out) { out << document.Bytes(); });
    } catch (const std::runtime_error&) {
        throw IniWriteError(path_);
    }
}

}  // namespace orbisk::settings
