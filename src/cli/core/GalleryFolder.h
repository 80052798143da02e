#pragma once

#include <memory>
#include <string>

#include "cli/core/GalleryRecords.h"
#include "cli/core/GalleryThumbnail.h"
#include "imaging/Bitmap.h"

namespace orbisk::cli {

// The files of a batch's gallery in its folder: DIR/index.html, and in DIR/.thumbs the
// thumbnails and the records (GalleryRecords). The folder of thumbnails is locked while the
// gallery is kept, so that a second batch does not write the same gallery at the same time.
class GalleryFolder {
public:
    // folder ends with "/". Raises std::runtime_error with the reason when the gallery cannot be
    // kept there: DIR/index.html is a file that no gallery wrote (the user's own page), the
    // folder of thumbnails cannot be made or is a symbolic link, another batch keeps the gallery
    // or the records cannot be written. Removes what a gallery ended outright was writing.
    explicit GalleryFolder(std::string folder);
    ~GalleryFolder();
    GalleryFolder(const GalleryFolder&) = delete;
    GalleryFolder& operator=(const GalleryFolder&) = delete;

    GalleryRecords& Records() { return *records_; }
    // The thumbnail of the picture written as pictureName; on any thread. Raises as
    // WriteGalleryThumbnail does.
    GalleryThumbnail WriteThumbnail(const imaging::Bitmap& picture,
                                    const std::string& pictureName) const;
    // Replaces DIR/index.html whole, so that a browser or a copy never sees part of it. Raises
    // files::FileError naming the file and the reason.
    void WritePage(const std::string& html) const;

private:
    std::string folder_;
    std::string thumbnails_;
    int lock_ = -1;
    std::unique_ptr<GalleryRecords> records_;
};

}  // namespace orbisk::cli
