#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace orbisk::files {

namespace {

std::runtime_error FileError(const std::string& what, const std::string& path, int error) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

// A replaced file keeps its permissions; a new one gets the usual 0666 less the umask.
mode_t ModeFor(const std::string& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target) : target_(target) {
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw FileError("Cannot create", target, errno);
    }
    tempPath_ = name.data();
    ::fchmod(fd, ModeFor(target));
    ::close(fd);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) {
        std::remove(tempPath_.c_str());
    }
}

void AtomicFileWriter::Commit() {
    // The data reaches the disk before the name does, so a crash never leaves an empty file.
    const int fd = ::open(tempPath_.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw FileError("Cannot write", target_, error);
    }
    ::close(fd);
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        throw FileError("Cannot write", target_, errno);
    }
    committed_ = true;
}

void AtomicFileWriter::WriteStream(const std::string& target,
                                   const std::function<void(std::ostream&)>& write) {
    AtomicFileWriter file(target);
    {
        std::ofstream stream(file.TempPath(), std::ios::binary | std::ios::trunc);
        if (!stream)
            throw std::runtime_error("Cannot create " + target);
        write(stream);
        stream.close();
        if (!stream)
            throw std::runtime_error("Cannot write " + target);
    }
    file.Commit();
}

}  // namespace orbisk::files
