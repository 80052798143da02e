/*
 * Holds one graphic at a time, either as a bitmap or as undecoded JPEG data, with its size cached
 * beside it. Each assignment clears the previous graphic first, so only the storage that kind_
 * names is filled. ToBitmap decodes a JPEG anew on each call.
 */
#include "print/report/ReportPicture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "print/report/JpegPictureDecoder.h"

namespace orbisk::report {

bool ReportPicture::Empty() const {
    return kind_ == Kind::None || width_ == 0 || height_ == 0;
}

void ReportPicture::Clear() {
    kind_ = Kind::None;
    width_ = height_ = 0;
    bitmap_ = ReportDib();
    jpeg_.clear();
}

void ReportPicture::AssignBitmap(ReportDib bitmap) {
    Clear();
    kind_ = Kind::Bitmap;
    // The size is read before the move below gives the pixels away.
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    bitmap_ = std::move(bitmap);
}

void ReportPicture::AssignJpeg(std::vector<std::uint8_t> data) {
    // Decoding comes before Clear, so data that fails to decode throws and leaves the current
    // graphic in place. The decoded pixels serve only to learn the size and are then dropped.
    const ReportDib decoded = JpegPictureDecoder::Decode(data);
    Clear();
    kind_ = Kind::Jpeg;
    width_ = decoded.Width();
    height_ = decoded.Height();
    jpeg_ = std::move(data);
}

void ReportPicture::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot open " + path);
    }
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    if (!JpegPictureDecoder::LooksLikeJpeg(data)) {
        throw std::invalid_argument("イメージはビットマップかJPEGイメージのみ有効です");
    }
    AssignJpeg(std::move(data));
}

ReportDib ReportPicture::ToBitmap() const {
    switch (kind_) {
        case Kind::Bitmap:
            return bitmap_;
        case Kind::Jpeg:
            return JpegPictureDecoder::Decode(jpeg_);
        case Kind::None:
            break;
    }
    return ReportDib();
}

}  // namespace orbisk::report
