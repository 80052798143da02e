#include "capture/CapturedPage.h"

namespace orbisk::capture {

CapturedPage::CapturedPage(QImage image, std::optional<std::vector<imaging::ColorCell>> colours)
    : image_(std::move(image)), colours_(std::move(colours)) {
    if (image_.isNull()) {
        return;
    }
    // constBits() keeps the pixels shared: the bitmap reads them where the image holds them.
    auto* firstRow = const_cast<uint8_t*>(image_.constBits());
    bitmap_ =
        imaging::Bitmap::View32(image_.width(), image_.height(), firstRow, image_.bytesPerLine());
}

}  // namespace orbisk::capture
