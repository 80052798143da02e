#include "cli/Gallery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/core/CommandReport.h"
#include "files/AtomicFileWriter.h"
#include "imaging/Bitmap.h"

namespace orbisk::cli {

namespace {

// Often enough to follow the batch, seldom enough that a thousand small pages do not spend their
// time writing the gallery.
constexpr int kRewriteMs = 1000;
constexpr size_t kMarkSearchBytes = 4096;

std::string SystemReason(int error) {
    return std::strerror(error);
}

// The gallery replaces only a page that an earlier gallery wrote, never the user's own
// index.html.
void CheckPageIsOurs(const std::string& path) {
    struct stat entry {};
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

int LockedFolder(const std::string& thumbnails) {
    std::error_code error;
    std::filesystem::create_directory(thumbnails, error);
    const int fd = ::open(thumbnails.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(thumbnails, error))) {
            throw std::runtime_error("the gallery's folder " + thumbnails +
                                     " is a symbolic link; a batch does not follow it (remove "
                                     "it, or write into another folder)");
        }
        throw std::runtime_error("cannot make the gallery's folder " + thumbnails + " (" +
                                 SystemReason(reason) + ")");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            throw std::runtime_error("another batch is writing its gallery into this folder (" +
                                     thumbnails +
                                     " is in use); wait for it to end, or write "
                                     "into another folder");
        }
        throw std::runtime_error("cannot lock the gallery's folder " + thumbnails + " (" +
                                 SystemReason(reason) + ")");
    }
    return fd;
}

std::string FileNameOf(const std::string& path) {
    return path.empty() ? path : std::filesystem::path(path).filename().string();
}

}  // namespace

Gallery::Gallery(std::string folder)
    : folder_(std::move(folder)), thumbnails_(folder_ + std::string(kThumbnailFolder) + "/") {
    CheckPageIsOurs(folder_ + std::string(kGalleryFileName));
    lock_ = LockedFolder(thumbnails_);
    try {
        // What a gallery ended outright (kill -9) was writing; no writer holds it, as the lock
        // is this batch's.
        files::AtomicFileWriter::RemoveAbandoned(thumbnails_,
                                                 [](const std::string&) { return true; });
        files::AtomicFileWriter::RemoveAbandoned(
            folder_, [](const std::string& target) { return target == kGalleryFileName; });
        records_ = std::make_unique<GalleryRecords>(thumbnails_, folder_);
    } catch (...) {
        ::close(lock_);
        throw;
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Gallery::Write);
}

void Gallery::Start() {
    Write();
}

Gallery::~Gallery() {
    ::close(lock_);
}

GalleryThumbnail Gallery::MakeThumbnail(const imaging::Bitmap& picture, const std::string& fileName,
                                        std::string& failure) const {
    GalleryThumbnail thumbnail;
    failure = EnglishFailureOf(
        [&] { thumbnail = WriteGalleryThumbnail(picture, thumbnails_, fileName); });
    return thumbnail;
}

void Gallery::Add(const PageReport& report, const GalleryPicture& picture, int inProgress) {
    GalleryEntry entry;
    entry.position = picture.position;
    entry.address = report.address;
    entry.link = picture.link;
    entry.title = picture.title;
    entry.outcome = report.outcome;
    entry.file = FileNameOf(report.file);
    entry.thumbnail = picture.thumbnail.name;
    entry.thumbnailWidth = picture.thumbnail.width;
    entry.thumbnailHeight = picture.thumbnail.height;
    entry.width = report.width;
    entry.height = report.height;
    entry.bytes = report.bytes;
    entry.seconds = report.seconds;
    entry.warnings = report.warnings;
    entry.error = report.error;
    if (report.outcome == BatchTally::Outcome::Skipped) {
        // As the earlier batch captured it; a picture no gallery recorded shows without a
        // thumbnail.
        if (std::optional<GalleryEntry> earlier = records_->Earlier(entry.file)) {
            earlier->position = entry.position;
            earlier->address = entry.address;
            earlier->outcome = entry.outcome;
            earlier->link = entry.link.empty() ? earlier->link : entry.link;
            entry = std::move(*earlier);
        }
    }
    if (report.outcome == BatchTally::Outcome::Written) {
        const std::string failure = EnglishFailureOf([&] { records_->Add(entry); });
        if (!failure.empty()) {
            WarnOnce(warnedRecord_, failure +
                                        "; a batch resumed later shows the pages written "
                                        "since without their thumbnails");
        }
        if (!picture.thumbnailFailure.empty()) {
            entry.warnings.push_back("no thumbnail: " + picture.thumbnailFailure);
        }
    }
    entries_.push_back(std::move(entry));
    progress_.inProgress = inProgress;
    Schedule();
}

void Gallery::Finish(double seconds) {
    timer_.stop();
    progress_.inProgress = 0;
    progress_.finished = true;
    progress_.seconds = seconds;
    Write();
}

void Gallery::Schedule() {
    if (!timer_.isActive()) {
        timer_.start(std::max<qint64>(0, kRewriteMs - sinceWrite_.elapsed()));
    }
}

void Gallery::Write() {
    const std::string html = GalleryPageHtml(entries_, progress_);
    const std::string failure = EnglishFailureOf([&] {
        files::AtomicFileWriter::WriteStream(
            folder_ + std::string(kGalleryFileName),
            [&html](std::ostream& stream) { stream << html; },
            files::AtomicFileWriter::Link::Replace);
    });
    sinceWrite_.start();
    if (!failure.empty()) {
        WarnOnce(warnedPage_, failure + "; the gallery is written again as pages end");
    }
}

void Gallery::WarnOnce(bool& warned, const std::string& line) {
    if (!warned && warn_) {
        warned = true;
        warn_(line);
    }
}

}  // namespace orbisk::cli
