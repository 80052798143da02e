#include "cli/core/GalleryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/core/GalleryPage.h"
#include "files/AtomicFileWriter.h"

namespace orbisk::cli {

namespace {

// The generator's mark comes in the page's first lines.
constexpr size_t kMarkSearchBytes = 4096;

// The start of the file at path, when it is a file: a link is followed, as the gallery is read
// through it, but no pipe or device is opened to be waited on.
std::string StartOfFile(const std::string& path) {
    std::string start;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return start;
    }
    struct stat entry = {};
    if (::fstat(fd, &entry) == 0 && S_ISREG(entry.st_mode)) {
        start.resize(kMarkSearchBytes);
        const ssize_t got = ::read(fd, start.data(), start.size());
        start.resize(got > 0 ? size_t(got) : 0);
    }
    ::close(fd);
    return start;
}

// The gallery replaces only a page that a gallery wrote, never the user's own index.html, nor a
// link to a page of the user's (or to nothing), which it would replace without following.
void CheckPageIsAGallery(const std::string& path) {
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return;  // missing
    }
    if (StartOfFile(path).find(kGalleryGenerator) == std::string::npos) {
        const std::string what = S_ISLNK(entry.st_mode)
                                     ? " is a symbolic link that leads to no batch's gallery"
                                     : " is not a batch's gallery";
        throw std::runtime_error(path + what +
                                 "; --gallery does not replace it (move it, or write into "
                                 "another folder)");
    }
}

// The folder of thumbnails, made when missing, open and locked.
int LockedFolder(const std::string& thumbnails) {
    // Without its last "/", which would have the link followed whatever O_NOFOLLOW says.
    const std::string path = thumbnails.substr(0, thumbnails.size() - 1);
    std::error_code error;
    // The error is not looked at: a folder that exists already is fine, and any real failure shows
    // when it is opened next.
    std::filesystem::create_directory(path, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, since the calls that follow may change errno.
        const int reason = errno;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            throw std::runtime_error("the gallery's folder " + path +
                                     " is a symbolic link; a batch does not follow it (remove "
                                     "it, or write into another folder)");
        }
        throw std::runtime_error("cannot make the gallery's folder " + path + " (" +
                                 std::strerror(reason) + ")");
    }
    // LOCK_NB makes a second batch fail right away with EWOULDBLOCK instead of waiting for the
    // first to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            throw std::runtime_error("another batch is writing its gallery into this folder (" +
                                     path +
                                     " is in use); wait for it to end, or write into another "
                                     "folder");
        }
        throw std::runtime_error("cannot lock the gallery's folder " + path + " (" +
                                 std::strerror(reason) + ")");
    }
    return fd;
}

}  // namespace

GalleryFolder::GalleryFolder(std::string folder)
    : folder_(std::move(folder)), thumbnails_(folder_ + std::string(kThumbnailFolder) + "/") {
    CheckPageIsAGallery(folder_ + std::string(kGalleryFileName));
    lock_ = LockedFolder(thumbnails_);
    try {
        // No writer holds these: the lock is this batch's, and the folder holds nothing of the
        // user's. A half-written index.html is the batch's list of files being written to remove.
        files::AtomicFileWriter::RemoveAbandoned(thumbnails_,
                                                 [](const std::string&) { return true; });
        records_ = std::make_unique<GalleryRecords>(thumbnails_, folder_);
    } catch (...) {
        ::close(lock_);
        throw;
    }
}

GalleryFolder::~GalleryFolder() {
    // The records go first, while the lock still keeps another batch out.
    records_.reset();
    ::close(lock_);
}

GalleryThumbnail GalleryFolder::WriteThumbnail(const imaging::Bitmap& picture,
                                               const std::string& pictureName) const {
    return WriteGalleryThumbnail(picture, thumbnails_, pictureName);
}

void GalleryFolder::WritePage(const std::string& html) const {
    files::AtomicFileWriter::WriteStream(
        folder_ + std::string(kGalleryFileName), [&html](std::ostream& stream) { stream << html; },
        files::AtomicFileWriter::Link::Replace);
}

}  // namespace orbisk::cli
