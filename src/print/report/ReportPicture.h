#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/report/ReportDib.h"

namespace orbisk::report {

// The graphic of an image item: nothing, a bitmap, or a JPEG image kept as its file data and
// decoded when it is drawn.
class ReportPicture {
public:
    enum class Kind { None, Bitmap, Jpeg };

    Kind GraphicKind() const { return kind_; }
    // True when there is no graphic or the graphic has no pixels.
    bool Empty() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Clear();
    void AssignBitmap(ReportDib bitmap);
    // Reads the JPEG header to learn the size; throws JpegDecodeError for data that is not JPEG.
    void AssignJpeg(std::vector<std::uint8_t> data);
    // Loads a JPEG file. Any other kind of file raises std::invalid_argument with the message
    // "イメージはビットマップかJPEGイメージのみ有効です"; an unreadable file raises
    // std::runtime_error naming it.
    void LoadFromFile(const std::string& path);

    // A bitmap copy of the graphic; a JPEG image is decoded into it.
    ReportDib ToBitmap() const;

private:
    Kind kind_ = Kind::None;
    int width_ = 0;
    int height_ = 0;
    ReportDib bitmap_;
    std::vector<std::uint8_t> jpeg_;
};

}  // namespace orbisk::report
