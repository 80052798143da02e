#include "cli/core/BatchRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "files/FileText.h"

namespace orbisk::cli {

namespace {

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

BatchRecord::BatchRecord(const std::string& folder)
    : folder_(folder),
      fd_(::open(Path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) {
        return;
    }
    const int error = errno;
    struct stat link = {};
    if (::lstat(Path().c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        throw std::runtime_error("the batch's record " + Path() +
                                 " is a symbolic link; a batch does not follow it (remove it, or "
                                 "write into another folder)");
    }
    throw std::runtime_error("cannot write the batch's record " + Path() + " (" +
                             std::strerror(error) + ")");
}

BatchRecord::~BatchRecord() {
    ::close(fd_);
}

std::string BatchRecord::Path() const {
    return folder_ + kFileName;
}

std::string BatchRecord::RecordText() const {
    // The record was no link when it was opened for adding lines, but may have become one since.
    return files::ReadFileNotFollowingLinks(Path());
}

void BatchRecord::ReadEarlierBatches() {
    std::istringstream in(RecordText());
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::string fileName = line.substr(0, tab);
        if (IsPlainFileName(fileName)) {
            earlier_[line.substr(tab + 1)] = std::move(fileName);
        }
    }
}

std::optional<std::string> BatchRecord::WrittenFile(const std::string& address) const {
    const auto found = earlier_.find(address);
    if (found == earlier_.end()) {
        return std::nullopt;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder_ + found->second, error)) {
        return std::nullopt;
    }
    return found->second;
}

void BatchRecord::Add(const std::string& fileName, const std::string& address) {
    // Such an address, given on the command line, could not be read back as one line.
    if (address.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    Append(fileName + '\t' + address + '\n');
}

void BatchRecord::Append(const std::string& line) {
    struct stat before = {};
    if (::fstat(fd_, &before) != 0) {
        throw std::runtime_error("cannot add to the batch's record " + Path() + " (" +
                                 std::strerror(errno) + ")");
    }
    size_t done = 0;
    int error = 0;
    while (done < line.size() && error == 0) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0) {
            done += size_t(written);
        } else if (written == 0 || errno != EINTR) {
            error = written == 0 ? EIO : errno;
        }
    }
    if (error == 0 && ::fdatasync(fd_) == 0) {
        return;
    }
    error = error != 0 ? error : errno;
    // The next line would be read back joined to the part of this one the disk took, and a line
    // that did not reach the disk may be gone after a crash.
    struct stat after = {};
    if (done > 0 && ::fstat(fd_, &after) == 0 && after.st_size == before.st_size + off_t(done)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd_, before.st_size);
    }
    throw std::runtime_error("cannot add to the batch's record " + Path() + " (" +
                             std::strerror(error) + ")");
}

}  // namespace orbisk::cli
