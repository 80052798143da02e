/*
 * Holds one picture either as a bitmap or as undecoded JPEG bytes, with kind_ telling which store
 * counts and the size kept beside it for both. Assigning clears the other store first. ToBitmap
 * decodes a JPEG anew on each call, so callers that need the pixels repeatedly should keep the
 * result.
 */
#include "TLRPicture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "TLRJpegDecoder.h"

namespace orbisk::report {

bool TLRPicture::Empty() const {
    return kind_ == Kind::None || width_ == 0 || height_ == 0;
}

void TLRPicture::Clear() {
    kind_ = Kind::None;
    width_ = height_ = 0;
    bitmap_ = TLRDib();
    jpeg_.clear();
}

void TLRPicture::AssignBitmap(TLRDib bitmap) {
    Clear();
    kind_ = Kind::Bitmap;
    // The size is read before the bitmap is moved from.
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    bitmap_ = std::move(bitmap);
}

void TLRPicture::AssignJpeg(std::vector<std::uint8_t> data) {
    // Decoded before Clear, so an exception from the decoder leaves the previous picture in place.
    // The pixels serve just for the size and are then dropped.
    const TLRDib decoded = TLRJpegDecoder::Decode(data);
    Clear();
    kind_ = Kind::Jpeg;
    width_ = decoded.Width();
    height_ = decoded.Height();
    jpeg_ = std::move(data);
}

void TLRPicture::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot open " + path);
    }
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    if (!TLRJpegDecoder::LooksLikeJpeg(data)) {
        throw std::invalid_argument("イメージはビットマップかJPEGイメージのみ有効です");
    }
    AssignJpeg(std::move(data));
}

TLRDib TLRPicture::ToBitmap() const {
    switch (kind_) {
        case Kind::Bitmap:
            return bitmap_;
        case Kind::Jpeg:
            return TLRJpegDecoder::Decode(jpeg_);
        case Kind::None:
            break;
    }
    return TLRDib();
}

}  // namespace orbisk::report
