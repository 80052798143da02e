/*
 * Makes the names that half-written files carry beside their targets, reads the target back out of
 * such a name, and removes files left under them. A stem plus a random suffix is a whole name, and
 * TargetOfTemporaryName undoes that pairing. RemoveUnlessHeld uses IdentityOf to compare the file
 * it has opened with the identity it was given.
 */
#include "files/TemporaryName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <random>

namespace orbisk::files {

namespace {

constexpr size_t kSuffixLength = 6;
// The longest file name, in bytes, that Linux file systems take.
constexpr size_t kMaxFileNameBytes = 255;

}  // namespace

std::string TemporaryStem(const std::string& targetName) {
    // Two dots and six suffix characters leave 255 - 2 - 6 = 247 bytes for the target's name.
    size_t length = std::min(targetName.size(), kMaxFileNameBytes - 2 - kSuffixLength);
    // targetName[length] is the first byte dropped. While it continues a UTF-8 character the cut
    // moves back, so a character in bytes 246 to 248 goes whole.
    while (length > 0 && length < targetName.size() &&
           (static_cast<unsigned char>(targetName[length]) & 0xC0) == 0x80) {
        --length;
    }
    return "." + targetName.substr(0, length) + ".";
}

std::string RandomTemporarySuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    // The terminating NUL counts in sizeof, so the last letter is at sizeof - 2.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string suffix(kSuffixLength, '0');
    for (char& letter : suffix) {
        letter = kLetters[pick(engine)];
    }
    return suffix;
}

std::string TargetOfTemporaryName(const std::string& name) {
    const size_t tail = 1 + kSuffixLength;
    if (name.size() <= 1 + tail || name.front() != '.' || name[name.size() - tail] != '.' ||
        name.find('/') != std::string::npos) {
        return {};
    }
    for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return {};
        }
    }
    // ".a.txt.Ab3xYz" has 13 bytes and a tail of 7, which leaves 5: "a.txt".
    return name.substr(1, name.size() - 1 - tail);
}

FileIdentity IdentityOf(int fd) {
    struct statx file = {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &file) != 0) {
        return {};
    }
    FileIdentity identity{ino_t(file.stx_ino), 0};
    // Without a birth time, born stays 0 and the comparison rests on the inode alone.
    if ((file.stx_mask & STATX_BTIME) != 0) {
        identity.born = uint64_t(file.stx_btime.tv_sec) * 1000000000u + file.stx_btime.tv_nsec;
    }
    return identity;
}

void RemoveUnlessHeld(int folder, const std::string& name, FileIdentity identity) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Once locked, the name is looked up again: its writer may have renamed the file into place
    // just before ending.
    struct stat opened = {};
    struct stat named = {};
    const auto isThatFile = [&] {
        if (identity.inode == 0) {
            return true;
        }
        const FileIdentity found = IdentityOf(fd);
        return found.inode == identity.inode && found.born == identity.born;
    };
    // The lock is taken before the second lookup, and the unlink happens while it is held. A
    // failed test leaves the file alone.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && isThatFile() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
    }
    ::close(fd);
}

}  // namespace orbisk::files
