#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/GalleryPage.h"
#include "cli/core/GalleryRecords.h"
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

// The gallery of a batch (--gallery): DIR/index.html, rewritten whole and atomically as pages
// end, at most about once a second and once more at the end, from the pages' entries and the
// thumbnails in DIR/.thumbs. The pages written are added to the folder's GalleryRecords, so that
// a batch that resumes shows the pages it skips as they were captured. The folder of thumbnails
// is locked while the gallery lives, so that a second batch does not write into the same gallery.
class Gallery : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(const std::string& line)>;

    // folder ends with "/". Raises std::runtime_error with the reason when the gallery cannot be
    // kept there: its folder of thumbnails cannot be made or is a symbolic link, another batch
    // keeps the gallery, or DIR/index.html is a file that no batch wrote.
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

    std::string folder_;
    std::string thumbnails_;
    Warn warn_;
    int lock_ = -1;
    std::unique_ptr<GalleryRecords> records_;
    std::vector<GalleryEntry> entries_;
    GalleryProgress progress_;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
    bool warnedRecord_ = false;
    bool warnedPage_ = false;
};

}  // namespace orbisk::cli
