#include "files/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <ostream>
#include <random>
#include <stdexcept>
#include <utility>

#include "files/FileError.h"
#include "files/PathForMessage.h"
#include "files/TemporaryFiles.h"
#include "files/TemporaryName.h"
#include "files/WritingJournal.h"

namespace orbisk::files {

namespace {

// The kernel gives up on a chain of symbolic links after as many.
constexpr int kMaxLinkHops = 40;
// Another writer would have to guess the same random names this many times in a row.
constexpr int kMaxNameAttempts = 100;

FileError SystemError(const std::string& what, const std::string& path, int error) {
    return FileError(what + " " + PathForMessage(path) + ": " + std::strerror(error), error);
}

// The file a chain of symbolic links ends at; it need not exist.
std::filesystem::path FollowLinks(const std::string& target) {
    std::filesystem::path current(target);
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(current, ec)) {
            return current;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) {
            throw SystemError("Cannot create", target, ec.value());
        }
        // A relative link is relative to the folder holding it.
        current = current.parent_path() / next;
    }
    throw SystemError("Cannot create", target, ELOOP);
}

// Locks the new file for as long as it is open, which tells a batch cleaning the folder that a
// live writer holds it. False when such a batch removed the file before the lock was on.
bool HoldAsOwn(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        // A file system without locks: no batch can tell the file is held, and none removes it.
        if (errno != EINTR) {
            return true;
        }
    }
    struct stat file = {};
    return ::fstat(fd, &file) != 0 || file.st_nlink > 0;
}

// The rename is only durable once the folder is; the file is already in place, so a failure here
// is not worth reporting.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

// Renames from over to, which must not exist. A file system without renameat2's flag (some network
// file systems) gets a hard link and the old name's removal, which no more replace a file.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return -1;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target, Placement placement)
    : target_(target), placement_(std::move(placement)) {
    const Link link = placement_.link;
    const std::filesystem::path destination =
        link == Link::WriteThrough ? FollowLinks(target) : std::filesystem::path(target);
    destination_ = destination.string();
    folder_ = destination.has_parent_path() ? destination.parent_path().string() : ".";

    // A link to be replaced is no file of the target's: it has no mode to keep.
    struct stat existing = {};
    const bool exists = ::lstat(destination_.c_str(), &existing) == 0;
    if (exists && link == Link::Keep) {
        throw SystemError("Cannot write", target, EEXIST);
    }
    if (exists && !S_ISLNK(existing.st_mode)) {
        // A device or a pipe cannot be replaced atomically, and renaming over it would destroy
        // it (and leave a plain file under its name, with the device's permissions).
        if (S_ISDIR(existing.st_mode)) {
            throw SystemError("Cannot write", target, EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            throw FileError("Cannot write " + PathForMessage(target) + ": not a regular file", 0,
                            "通常のファイルではありません");
        }
        // Renaming needs only the folder's permission; a file the user could not open for writing
        // (or one marked read-only, even for root) is refused as an in-place write would be.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            throw SystemError("Cannot write", target, EACCES);
        }
        if (::access(destination_.c_str(), W_OK) != 0) {
            throw SystemError("Cannot write", target, errno);
        }
        keptMode_ = existing.st_mode & 07777;
    }

    // Hidden, so that a file manager does not show the half-written file.
    const std::string prefix =
        (std::filesystem::path(folder_) / TemporaryStem(destination.filename().string())).string();
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string candidate = prefix + RandomTemporarySuffix();
        // Noted before it exists, so that no signal comes between its creation and the note.
        interruptEntry_ = TemporaryFiles::Add(candidate);
        // Created with 0666 so that the kernel applies the umask: reading the umask would mean
        // changing it, which races with other threads creating files.
        fd_ = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0 && HoldAsOwn(fd_)) {
            tempPath_ = std::move(candidate);
            NoteInJournal();
            return;
        }
        const int error = fd_ >= 0 ? EEXIST : errno;
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1));
        }
        TemporaryFiles::Remove(std::exchange(interruptEntry_, -1));
        if (error != EEXIST) {
            throw SystemError("Cannot create", target, error);
        }
    }
    throw SystemError("Cannot create", target, EEXIST);
}

AtomicFileWriter::~AtomicFileWriter() {
    // The name goes before the lock does, so that no batch starting meanwhile finds the file.
    if (!committed_) {
        ::unlink(tempPath_.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    TemporaryFiles::Remove(interruptEntry_);
    WritingJournal::NoteGone(journalNote_);
}

void AtomicFileWriter::NoteInJournal() {
    journalNote_ = WritingJournal::NoteMade(
        folder_, std::filesystem::path(tempPath_).filename().string(), fd_);
}

bool AtomicFileWriter::Rename() {
    // A signal now would leave the file named without what goes with it, or the reverse.
    const TemporaryFiles::UninterruptedStep step;
    if (placement_.beforeNaming) {
        placement_.beforeNaming();
    }
    const int renamed = placement_.link == Link::Keep
                            ? RenameWithoutReplacing(tempPath_, destination_)
                            : ::rename(tempPath_.c_str(), destination_.c_str());
    const int error = errno;
    if (placement_.afterNaming) {
        placement_.afterNaming(renamed == 0);
    }
    errno = error;
    return renamed == 0;
}

void AtomicFileWriter::Commit() {
    // The mode is set last because writing to a file clears its set-user-ID and set-group-ID bits.
    if (keptMode_ && ::fchmod(fd_, *keptMode_) != 0) {
        throw SystemError("Cannot write", target_, errno);
    }
    // The data reaches the disk before the name does, so a crash never leaves an empty file.
    if (::fsync(fd_) != 0) {
        throw SystemError("Cannot write", target_, errno);
    }
    // The lock lasts while any descriptor of the file is open: a duplicate keeps it until the
    // file has its name, so that no batch starting meanwhile takes the file for abandoned.
    const int holder = ::dup(fd_);
    if (holder < 0) {
        throw SystemError("Cannot write", target_, errno);
    }
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = -1;
    bool named = false;
    int renameError = 0;
    try {
        named = closed == 0 && Rename();
        renameError = errno;
    } catch (...) {
        ::close(holder);
        throw;
    }
    committed_ = named;
    ::close(holder);
    if (closed != 0) {
        throw SystemError("Cannot write", target_, closeError);
    }
    if (!named) {
        throw SystemError("Cannot write", target_, renameError);
    }
    SyncFolder(folder_);
}

void AtomicFileWriter::RemoveAbandoned(const std::string& folder,
                                       const std::function<bool(const std::string&)>& isOwnTarget) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::string target = TargetOfTemporaryName(name);
        if (!target.empty() && isOwnTarget(target)) {
            RemoveUnlessHeld(fd, name);
        }
    }
    ::close(fd);
}

void AtomicFileWriter::WriteStream(const std::string& target,
                                   const std::function<void(std::ostream&)>& write,
                                   const Placement& placement) {
    AtomicFileWriter file(target, placement);
    {
        const int fd = ::dup(file.Descriptor());
        if (fd < 0) {
            throw SystemError("Cannot create", target, errno);
        }
        // The stream closes its own duplicate; the writer keeps the file open until Commit().
        __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
        if (!buffer.is_open()) {
            const int error = errno;
            ::close(fd);
            throw SystemError("Cannot create", target, error);
        }
        std::ostream stream(&buffer);
        // A stream keeps no reason for its failure; the system call that failed left it in errno.
        errno = 0;
        try {
            write(stream);
        } catch (const std::runtime_error&) {
            // The encoder gave up because its stream failed; the reason is the system's.
            const int error = errno;
            if (stream) {
                throw;
            }
            throw SystemError("Cannot write", target, error != 0 ? error : EIO);
        }
        stream.flush();
        if (!stream || buffer.close() == nullptr) {
            throw SystemError("Cannot write", target, errno != 0 ? errno : EIO);
        }
    }
    file.Commit();
}

}  // namespace orbisk::files
