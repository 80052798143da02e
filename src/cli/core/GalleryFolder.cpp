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

// The gallery replaces only a page that a gallery wrote, never the user's own index.html.
void CheckPageIsAGallery(const std::string& path) {
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        return;  // missing, or a link that the gallery replaces without following
    }
    std::string start;
    if (S_ISREG(entry.st_mode)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            start.resize(kMarkSearchBytes);
            const ssize_t got = ::read(fd, start.data(), start.size());
            start.resize(got > 0 ? size_t(got) : 0);
            ::close(fd);
        }
    }
    if (start.find(kGalleryGenerator) == std::string::npos) {
        throw std::runtime_error(path +
                                 " is not a batch's gallery; --gallery does not replace it (move "
                                 "it, or write into another folder)");
    }
}

// The folder of thumbnails, made when missing, open and locked.
int LockedFolder(const std::string& thumbnails) {
    // Without its last "/", which would have the link followed whatever O_NOFOLLOW says.
    const std::string path = thumbnails.substr(0, thumbnails.size() - 1);
    std::error_code error;
    std::filesystem::create_directory(path, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            throw std::runtime_error("the gallery's folder " + path +
                                     " is a symbolic link; a batch does not follow it (remove "
                                     "it, or write into another folder)");
        }
        throw std::runtime_error("cannot make the gallery's folder " + path + " (" +
                                 std::strerror(reason) + ")");
    }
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
        // No writer holds these: the lock is this batch's.
        files::AtomicFileWriter::RemoveAbandoned(thumbnails_,
                                                 [](const std::string&) { return true; });
        files::AtomicFileWriter::RemoveAbandoned(
            folder_, [](const std::string& target) { return target == kGalleryFileName; });
        records_ = std::make_unique<GalleryRecords>(thumbnails_, folder_);
    } catch (...) {
        ::close(lock_);
        throw;
    }
}

GalleryFolder::~GalleryFolder() {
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
