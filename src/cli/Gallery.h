#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "cli/core/GalleryFolder.h"
#include "cli/core/GalleryPage.h"
#include "cli/core/GalleryThumbnail.h"
#include "cli/core/PageReport.h"

namespace orbisk::imaging {
class Bitmap;
}

namespace orbisk::cli {

// What the gallery needs of a page besides its report line.
struct GalleryPicture {
    int position = 0;  // in the batch's list
    std::string link;  // the address as loaded, without a password
    std::string title;
    GalleryThumbnail thumbnail;
    std::string thumbnailFailure;  // why there is no thumbnail, when making one failed
};

// The gallery of a batch (--gallery): DIR/index.html rewritten as pages end, at most about once
// a second and once more at the end, from the pages' entries and their thumbnails (GalleryFolder).
// The pages written are added to the folder's records, so that a batch that resumes shows the
// pages it skips as they were captured.
class Gallery : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(const std::string& line)>;

    // folder ends with "/". Raises std::runtime_error as GalleryFolder does.
    explicit Gallery(std::string folder);
    ~Gallery() override;

    // warn hears, once each, what goes wrong later (a full disk), which fails no page.
    void SetWarn(Warn warn) { warn_ = std::move(warn); }
    // Writes the gallery with no page yet, as the batch begins.
    void Start();
    // The thumbnail of the picture written as fileName, made from the pixels in memory; on any
    // thread. Empty, with the reason in failure, when it could not be written.
    GalleryThumbnail MakeThumbnail(const imaging::Bitmap& picture, const std::string& fileName,
                                   std::string& failure) const;

    // The page has ended; inProgress pages of the batch still run.
    void Add(const PageReport& report, const GalleryPicture& picture, int inProgress);
    // The batch has ended, after seconds: the last rewrite.
    void Finish(double seconds);

private:
    void Schedule();
    void Write();
    void WarnOnce(bool& warned, const std::string& line);

    GalleryFolder folder_;
    Warn warn_;
    std::vector<GalleryEntry> entries_;
    GalleryProgress progress_;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
    bool warnedRecord_ = false;
    bool warnedPage_ = false;
};

}  // namespace orbisk::cli
