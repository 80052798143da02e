#pragma once

#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"

namespace orbisk::cli {

// A thumbnail written for the gallery; none when name is empty.
struct GalleryThumbnail {
    std::string name;  // in the folder of thumbnails
    int32_t width = 0;
    int32_t height = 0;
};

// Thumbnails are this wide (or as wide as a narrower page) and show at most this much of the
// page's top, so that a long page gives a top that can be read rather than a sliver.
inline constexpr int32_t kThumbnailWidth = 320;
inline constexpr int32_t kThumbnailMaxHeight = 480;

// The thumbnail's file name for the picture of that name: the picture's own name with ".jpg",
// or, where that would be too long a name, one made from it.
std::string ThumbnailName(const std::string& pictureName);

// The top of the picture (32 bits per pixel, as captures are) scaled down to kThumbnailWidth, at
// most kThumbnailMaxHeight tall. Raises std::invalid_argument for an empty picture or another
// depth.
imaging::Bitmap ThumbnailOf(const imaging::Bitmap& picture);

// Writes the thumbnail as a JPEG to folder (ending with "/") + ThumbnailName(pictureName); a
// symbolic link there is replaced, not written through. Raises files::FileError naming the file
// and the reason when it cannot be written.
GalleryThumbnail WriteThumbnail(const imaging::Bitmap& thumbnail, const std::string& folder,
                                const std::string& pictureName);

// ThumbnailOf the picture, written by WriteThumbnail.
GalleryThumbnail WriteGalleryThumbnail(const imaging::Bitmap& picture, const std::string& folder,
                                       const std::string& pictureName);

}  // namespace orbisk::cli
