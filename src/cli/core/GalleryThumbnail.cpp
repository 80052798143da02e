#include "cli/core/GalleryThumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "capture/core/CaptureNaming.h"
#include "imaging/ImageFiles.h"
#include "imaging/Resampler.h"

namespace orbisk::cli {

namespace {

// Higher than the captures' own quality: at this size the blocks of quality 60 blur the text.
constexpr int kThumbnailQuality = 80;
constexpr char kExtension[] = ".jpg";

// FNV-1a: enough to tell apart the long names of one folder.
uint64_t NameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string ThumbnailName(const std::string& pictureName) {
    if (pictureName.size() + sizeof kExtension - 1 <= capture::kMaxFileNameBytes) {
        return pictureName + kExtension;
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(NameHash(pictureName)));
    return capture::VisibleFileName(pictureName,
                                    capture::kMaxFileNameBytes - 1 - 16 - (sizeof kExtension - 1)) +
           "-" + hash + kExtension;
}

imaging::Bitmap ThumbnailOf(const imaging::Bitmap& picture) {
    if (picture.Width() <= 0 || picture.Height() <= 0 || picture.BitsPerPixel() != 32) {
        throw std::invalid_argument("a thumbnail is made of a 32-bit picture");
    }
    const int32_t width = std::min(picture.Width(), kThumbnailWidth);
    const double scale = double(width) / picture.Width();
    const int32_t height =
        std::clamp(int32_t(std::lround(picture.Height() * scale)), 1, kThumbnailMaxHeight);
    // Only the rows the thumbnail shows are read: a view of the picture's top, no copy.
    const int32_t rows = std::clamp(int32_t(std::lround(height / scale)), 1, picture.Height());
    const imaging::Bitmap top = imaging::Bitmap::View32(
        picture.Width(), rows, const_cast<uint8_t*>(picture.ScanLine(0)),
        rows > 1 ? picture.ScanLine(1) - picture.ScanLine(0) : ptrdiff_t(picture.RowBytes()));
    imaging::Bitmap thumbnail(width, height, 32);
    imaging::Resample(top, thumbnail, imaging::Interpolation::HighQualityBilinear);
    return thumbnail;
}

GalleryThumbnail WriteThumbnail(const imaging::Bitmap& thumbnail, const std::string& folder,
                                const std::string& pictureName) {
    const std::string name = ThumbnailName(pictureName);
    imaging::WriteJpegImage(thumbnail, kThumbnailQuality, folder + name,
                            files::AtomicFileWriter::Link::Replace);
    return {name, thumbnail.Width(), thumbnail.Height()};
}

GalleryThumbnail WriteGalleryThumbnail(const imaging::Bitmap& picture, const std::string& folder,
                                       const std::string& pictureName) {
    return WriteThumbnail(ThumbnailOf(picture), folder, pictureName);
}

}  // namespace orbisk::cli
