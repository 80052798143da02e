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

namespace orbisk::files {

namespace {

// The kernel gives up on a chain of symbolic links after as many.
constexpr int kMaxLinkHops = 40;
// Another writer would have to guess the same random names this many times in a row.
constexpr int kMaxNameAttempts = 100;
constexpr size_t kSuffixLength = 6;
// The longest file name, in bytes, that Linux file systems take.
constexpr size_t kMaxFileNameBytes = 255;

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

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string suffix(kSuffixLength, '0');
    for (char& letter : suffix) {
        letter = kLetters[pick(engine)];
    }
    return suffix;
}

// The target's name as the temporary name carries it: hidden, and short enough that the dots and
// the suffix around it keep the whole within the file system's limit even when the target's name
// is at that limit. The cut falls between UTF-8 characters.
std::string TemporaryStem(const std::string& targetName) {
    size_t length = std::min(targetName.size(), kMaxFileNameBytes - 2 - kSuffixLength);
    while (length > 0 && length < targetName.size() &&
           (static_cast<unsigned char>(targetName[length]) & 0xC0) == 0x80) {
        --length;
    }
    return "." + targetName.substr(0, length) + ".";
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

// The target's name as a temporary name carries it, "." + name + "." + suffix; empty for a name
// no writer gives.
std::string TargetOfTemporaryName(const std::string& name) {
    const size_t tail = 1 + kSuffixLength;
    if (name.size() <= 1 + tail || name.front() != '.' || name[name.size() - tail] != '.') {
        return {};
    }
    for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return {};
        }
    }
    return name.substr(1, name.size() - 1 - tail);
}

// Removes the folder's file of this name unless a live writer holds it. Once locked, the name is
// looked up again: its writer may have renamed the file into place just before ending.
void RemoveUnlessHeld(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
    }
    ::close(fd);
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

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target, Link link) : target_(target) {
    const std::filesystem::path destination =
        link == Link::WriteThrough ? FollowLinks(target) : std::filesystem::path(target);
    destination_ = destination.string();
    folder_ = destination.has_parent_path() ? destination.parent_path().string() : ".";

    // A link to be replaced is no file of the target's: it has no mode to keep.
    struct stat existing = {};
    if (::lstat(destination_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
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
        std::string candidate = prefix + RandomSuffix();
        // Noted before it exists, so that no signal comes between its creation and the note.
        interruptEntry_ = TemporaryFiles::Add(candidate);
        // Created with 0666 so that the kernel applies the umask: reading the umask would mean
        // changing it, which races with other threads creating files.
        fd_ = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0 && HoldAsOwn(fd_)) {
            tempPath_ = std::move(candidate);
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
    const int renamed = closed == 0 ? ::rename(tempPath_.c_str(), destination_.c_str()) : -1;
    const int renameError = errno;
    committed_ = renamed == 0;
    ::close(holder);
    if (closed != 0) {
        throw SystemError("Cannot write", target_, closeError);
    }
    if (renamed != 0) {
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
                                   const std::function<void(std::ostream&)>& write, Link link) {
    AtomicFileWriter file(target, link);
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
