/*
 * Keeps a text file in the output folder that is appended to through one descriptor and read back
 * by path. ReadEarlierBatches fills earlier_, and WrittenFile answers from that map alone, so
 * lines added afterwards do not show in it. Add, and the pair BeginAdding and EndAdding, write
 * through Append, which syncs the line before it returns. The mutex adding_ keeps their lines
 * apart; earlier_ is not under it, so it must be filled before other threads look things up.
 */
#include "cli/core/BatchRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "files/FileError.h"
#include "files/FileText.h"

namespace orbisk::cli {

namespace {

// Turning away a leading dot also excludes "..", so folder_ plus the name stays directly inside
// the folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

BatchRecord::BatchRecord(const std::string& folder) : folder_(folder) {
    // Not blocking, so that a named pipe at the name is refused rather than waited on.
    fd_ = ::open(Path().c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // Saved at once, because the calls below may overwrite errno before the last message needs it.
    const int error = errno;
    struct stat file = {};
    if (fd_ >= 0 && ::fstat(fd_, &file) == 0 && S_ISREG(file.st_mode)) {
        return;
    }
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (fd_ >= 0) {
        ::close(fd_);
    }
    struct stat entry = {};
    const bool named = ::lstat(Path().c_str(), &entry) == 0;
    if (named && S_ISLNK(entry.st_mode)) {
        throw std::runtime_error("the batch's record " + Path() +
                                 " is a symbolic link; a batch does not follow it (remove it, or "
                                 "write into another folder)");
    }
    if (named && !S_ISREG(entry.st_mode)) {
        throw std::runtime_error("the batch's record " + Path() +
                                 " is not a regular file; a batch does not use it (remove it, or "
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

// Append's callers write this form and WrittenFile looks it up in the same form, so nothing has to
// turn it back.
std::string BatchRecord::Escaped(const std::string& address) {
    std::string escaped;
    for (const char c : address) {
        switch (c) {
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            case '\0':
                escaped += "%00";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void BatchRecord::ReadEarlierBatches() {
    std::vector<std::pair<std::string, std::string>> lines;  // file name, address
    std::map<std::string, size_t> owner;                     // file name to its last line
    std::istringstream in(RecordText());
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::string fileName = line.substr(0, tab);
        if (IsPlainFileName(fileName)) {
            owner[fileName] = lines.size();
            lines.emplace_back(std::move(fileName), line.substr(tab + 1));
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (owner[lines[i].first] == i) {
            earlier_[lines[i].second] = lines[i].first;
        }
    }
}

std::optional<std::string> BatchRecord::WrittenFile(const std::string& address) const {
    const auto found = earlier_.find(Escaped(address));
    if (found == earlier_.end()) {
        return std::nullopt;
    }
    // With an error code, a file that cannot be examined counts as absent instead of raising.
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder_ + found->second, error)) {
        return std::nullopt;
    }
    return found->second;
}

void BatchRecord::Add(const std::string& fileName, const std::string& address) {
    const std::lock_guard lock(adding_);
    Append(fileName + '\t' + Escaped(address) + '\n');
}

// Returns with adding_ held, so other threads' Add and BeginAdding wait until EndAdding. The same
// thread must call EndAdding, as a mutex is unlocked by its owner, and must not add another line
// in between.
void BatchRecord::BeginAdding(const std::string& fileName, const std::string& address) {
    adding_.lock();
    try {
        beforeAdding_ = Append(fileName + '\t' + Escaped(address) + '\n');
    } catch (...) {
        adding_.unlock();
        throw;
    }
}

void BatchRecord::EndAdding(bool named) {
    if (!named) {
        // The lock has been held since BeginAdding, so cutting back to the earlier size removes no
        // line this object added later.
        [[maybe_unused]] const int cut = ::ftruncate(fd_, beforeAdding_);
    }
    adding_.unlock();
}

off_t BatchRecord::Append(const std::string& line) {
    struct stat before = {};
    if (::fstat(fd_, &before) != 0) {
        const int error = errno;
        throw files::FileError(
            "cannot add to the batch's record " + Path() + " (" + std::strerror(error) + ")",
            error);
    }
    size_t done = 0;
    int error = 0;
    // A write may take only part of the line, so the rest is tried again, as is a call interrupted
    // by a signal. A write of 0 bytes becomes EIO, which ends the loop.
    while (done < line.size() && error == 0) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0) {
            done += size_t(written);
        } else if (written == 0 || errno != EINTR) {
            error = written == 0 ? EIO : errno;
        }
    }
    if (error == 0 && ::fdatasync(fd_) == 0) {
        return before.st_size;
    }
    // Without a write error it was fdatasync that failed. Its errno is taken here, before fstat
    // and ftruncate can change it.
    error = error != 0 ? error : errno;
    // The next line would be read back joined to the part of this one the disk took, and a line
    // that did not reach the disk may be gone after a crash.
    struct stat after = {};
    // The cut is made only when the file grew by exactly what was written here. With 100 bytes
    // before and 12 written, a size of 112 is cut back to 100, while 150 means someone else added
    // lines too, and the file is left alone.
    if (done > 0 && ::fstat(fd_, &after) == 0 && after.st_size == before.st_size + off_t(done)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd_, before.st_size);
    }
    throw files::FileError(
        "cannot add to the batch's record " + Path() + " (" + std::strerror(error) + ")", error);
}

}  // namespace orbisk::cli
