#include "cli/core/GalleryThumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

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

// The picture shrunk by a whole factor, each pixel the average of a factor x factor block: the
// resampler's filter then spans a few pixels instead of a dozen rows, and the thumbnail costs a
// few milliseconds instead of tens.
imaging::Bitmap BlockAverage(const imaging::Bitmap& picture, int32_t factor) {
    imaging::Bitmap shrunk(picture.Width() / factor, picture.Height() / factor, 32);
    const auto columns = static_cast<size_t>(shrunk.Width()) * 4;
    const uint32_t area = uint32_t(factor) * uint32_t(factor);
    std::vector<uint32_t> sums(columns);
    for (int32_t y = 0; y < shrunk.Height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t k = 0; k < factor; ++k) {
            const uint8_t* row = picture.ScanLine(y * factor + k);
            for (size_t x = 0; x < columns; x += 4) {
                const uint8_t* block = row + x * size_t(factor);
                for (int32_t j = 0; j < factor; ++j, block += 4) {
                    sums[x] += block[0];
                    sums[x + 1] += block[1];
                    sums[x + 2] += block[2];
                }
            }
        }
        uint8_t* out = shrunk.ScanLine(y);
        for (size_t i = 0; i < columns; ++i) {
            out[i] = uint8_t((sums[i] + area / 2) / area);
        }
    }
    return shrunk;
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
    // Shrunk first by the whole factor that leaves it no smaller than the thumbnail.
    const int32_t factor = std::min(picture.Width() / width, rows / height);
    if (factor >= 2) {
        imaging::Resample(BlockAverage(top, factor), thumbnail,
                          imaging::Interpolation::HighQualityBilinear);
    } else {
        imaging::Resample(top, thumbnail, imaging::Interpolation::HighQualityBilinear);
    }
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
