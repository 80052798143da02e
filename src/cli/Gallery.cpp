/*
 * Collects one entry per ended page and renders the whole list to HTML on each write. Add fills an
 * entry from the report and the picture, consults or extends the folder's records, then schedules
 * a write on a single-shot timer. Start must come before the first Add, because its write starts
 * the clock that Schedule reads. Failures while writing become warnings or entry notes instead of
 * exceptions.
 */
#include "cli/Gallery.h"

#include <algorithm>
#include <filesystem>

#include "cli/core/CommandReport.h"
#include "imaging/Bitmap.h"

namespace orbisk::cli {

namespace {

// Often enough to follow the batch, seldom enough that a thousand small pages do not spend their
// time writing the gallery.
constexpr int kRewriteMs = 1000;

// "out/a.png" gives "a.png", the key by which Add looks up an earlier record.
std::string FileNameOf(const std::string& path) {
    return path.empty() ? path : std::filesystem::path(path).filename().string();
}

}  // namespace

Gallery::Gallery(std::string folder) : folder_(std::move(folder)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Gallery::Write);
}

Gallery::~Gallery() = default;

void Gallery::Start() {
    Write();
}

GalleryThumbnail Gallery::MakeThumbnail(const imaging::Bitmap& picture, const std::string& fileName,
                                        std::string& failure) const {
    GalleryThumbnail thumbnail;
    // The assignment is skipped when the write throws, so the caller then gets a default
    // thumbnail.
    failure = EnglishFailureOf([&] { thumbnail = folder_.WriteThumbnail(picture, fileName); });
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
        if (std::optional<GalleryEntry> earlier = folder_.Records().Earlier(entry.file)) {
            // This run's position, address and outcome replace the recorded ones, and its link
            // only if it has one; title, thumbnail and sizes stay as recorded.
            earlier->position = entry.position;
            earlier->address = entry.address;
            earlier->outcome = entry.outcome;
            earlier->link = entry.link.empty() ? earlier->link : entry.link;
            entry = std::move(*earlier);
        }
    }
    if (report.outcome == BatchTally::Outcome::Written) {
        const std::string failure = EnglishFailureOf([&] { folder_.Records().Add(entry); });
        if (!failure.empty()) {
            WarnOnce(warnedRecord_, failure +
                                        "; a batch resumed later shows the pages written "
                                        "since without their thumbnails");
        }
        // Added after the record is made, so the note shows in this batch's gallery but is not
        // recorded.
        if (!picture.thumbnailFailure.empty()) {
            entry.warnings.push_back("no thumbnail: " + picture.thumbnailFailure);
        }
    }
    entries_.push_back(std::move(entry));
    progress_.inProgress = inProgress;
    Schedule();
}

void Gallery::Finish(double seconds) {
    // A pending rewrite would only repeat the final one.
    timer_.stop();
    progress_.inProgress = 0;
    progress_.finished = true;
    progress_.seconds = seconds;
    Write();
}

void Gallery::Schedule() {
    // A running timer is left alone, so pages ending in quick succession cannot keep postponing
    // the write. 300 ms after a write it waits 700 ms; after 1500 ms it waits 0.
    if (!timer_.isActive()) {
        timer_.start(std::max<qint64>(0, kRewriteMs - sinceWrite_.elapsed()));
    }
}

void Gallery::Write() {
    const std::string html = GalleryPageHtml(entries_, progress_);
    const std::string failure = EnglishFailureOf([&] { folder_.WritePage(html); });
    // Restarted after a failure too, which spaces out the retries.
    sinceWrite_.start();
    if (!failure.empty()) {
        WarnOnce(warnedPage_, failure + "; the gallery is written again as pages end");
    }
}

void Gallery::WarnOnce(bool& warned, const std::string& line) {
    // Without a listener the flag stays unset, so a later failure can still be told.
    if (!warned && warn_) {
        warned = true;
        warn_(line);
    }
}

}  // namespace orbisk::cli
