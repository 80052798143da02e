#include "files/WritingJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include "files/FileError.h"
#include "files/PathForMessage.h"
#include "files/TemporaryName.h"

namespace orbisk::files {

namespace {

// A list longer than this was not written by a batch; what lies past it is not read.
constexpr size_t kMaxListBytes = 16 << 20;
// Past this the list is written again with only the files still open.
constexpr size_t kRewriteBytes = 1 << 20;

// The lists kept by this process, reached by the writers of any thread.
std::mutex listsMutex;
std::vector<WritingJournal*> lists;
uint64_t lastNote = 0;

FileError ListError(const std::string& path, int error) {
    return FileError("cannot keep the batch's list of files being written " + PathForMessage(path) +
                         " (" + std::strerror(error) + ")",
                     error);
}

std::string FolderPath(const std::string& folder) {
    return folder.empty() ? "." : folder;
}

std::string ReadAtMost(int fd, size_t limit) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0; text.size() < limit;) {
        const ssize_t got = ::pread(fd, buffer, std::min(sizeof buffer, limit - text.size()), at);
        if (got > 0) {
            text.append(buffer, size_t(got));
            at += got;
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

}  // namespace

WritingJournal::WritingJournal(const std::string& folder) {
    const std::string base = FolderPath(folder);
    path_ = base + (base.ends_with('/') ? "" : "/") + kFileName;
    folder_ = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        throw ListError(path_, errno);
    }
    // Not blocking, so that a named pipe planted at the name is refused rather than waited on.
    fd_ = ::openat(folder_, kFileName,
                   O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat file = {};
    struct stat where = {};
    int error = fd_ < 0 ? errno : 0;
    if (error == 0 && (::fstat(fd_, &file) != 0 || ::fstat(folder_, &where) != 0)) {
        error = errno;
    }
    if (error != 0 || !S_ISREG(file.st_mode)) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        ::close(folder_);
        if (error == ELOOP) {
            throw FileError(PathForMessage(path_) +
                                " is a symbolic link; a batch does not follow it (remove it, or "
                                "write into another folder)",
                            error);
        }
        if (error == 0) {
            throw FileError(PathForMessage(path_) +
                                " is not a regular file; a batch does not use it (remove it, or "
                                "write into another folder)",
                            0);
        }
        throw ListError(path_, error);
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd_);
        ::close(folder_);
        if (error == EWOULDBLOCK) {
            throw FileError("another batch is writing into " + PathForMessage(base) +
                                "; wait for it to end, or write into another folder",
                            EBUSY);
        }
        throw ListError(path_, error);
    }
    device_ = where.st_dev;
    inode_ = where.st_ino;
    const std::lock_guard lock(listsMutex);
    lists.push_back(this);
}

WritingJournal::~WritingJournal() {
    {
        const std::lock_guard lock(listsMutex);
        std::erase(lists, this);
        if (open_.empty()) {
            [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
        }
    }
    ::close(fd_);
    ::close(folder_);
}

void WritingJournal::RemoveAbandoned() {
    const std::lock_guard lock(listsMutex);
    std::istringstream lines(ReadAtMost(fd_, kMaxListBytes));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        FileIdentity identity;
        std::string name;
        if (fields >> identity.inode >> identity.born && fields.get() == ' ' &&
            std::getline(fields, name) && identity.inode != 0 &&
            !TargetOfTemporaryName(name).empty()) {
            RemoveUnlessHeld(folder_, name, identity);
        }
    }
    if (open_.empty()) {
        [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    }
}

uint64_t WritingJournal::NoteMade(const std::string& folder, const std::string& name, int fd) {
    // A name that would not stay one line is left out: its file, if abandoned, stays.
    if (name.find('\n') != std::string::npos) {
        return 0;
    }
    const std::lock_guard lock(listsMutex);
    if (lists.empty()) {
        return 0;
    }
    struct stat where = {};
    if (::stat(FolderPath(folder).c_str(), &where) != 0) {
        return 0;
    }
    for (WritingJournal* list : lists) {
        if (list->device_ == where.st_dev && list->inode_ == where.st_ino) {
            const FileIdentity identity = IdentityOf(fd);
            if (identity.inode == 0) {
                return 0;
            }
            const uint64_t note = ++lastNote;
            list->Note(note, std::to_string(identity.inode) + " " + std::to_string(identity.born) +
                                 " " + name + "\n");
            return note;
        }
    }
    return 0;
}

void WritingJournal::NoteGone(uint64_t note) {
    if (note == 0) {
        return;
    }
    const std::lock_guard lock(listsMutex);
    for (WritingJournal* list : lists) {
        if (list->Forget(note)) {
            return;
        }
    }
}

void WritingJournal::Note(uint64_t note, const std::string& line) {
    Append(line);
    open_[note] = line;
}

void WritingJournal::Append(const std::string& line) {
    // A line the disk did not take leaves its file behind should the batch be ended outright,
    // which loses nothing; the file is still written.
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written > 0) {
            done += size_t(written);
        } else if (written == 0 || errno != EINTR) {
            break;
        }
    }
    written_ += done;
}

bool WritingJournal::Forget(uint64_t note) {
    if (open_.erase(note) == 0) {
        return false;
    }
    // Once no file is open the list is emptied, so that it stays short however long the batch;
    // a batch that always has a file open has it written again now and then.
    if (open_.empty() || written_ > kRewriteBytes) {
        [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
        written_ = 0;
        for (const auto& entry : open_) {
            Append(entry.second);
        }
    }
    return true;
}

}  // namespace orbisk::files
