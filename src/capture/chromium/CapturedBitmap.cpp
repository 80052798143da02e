#include "capture/chromium/CapturedBitmap.h"

#include <algorithm>

namespace orbisk::capture {

CapturedBitmap CapturedBitmap::Allocate(int32_t width, int32_t height) {
    CapturedBitmap picture;
    if (width <= 0 || height <= 0) {
        return picture;
    }
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    picture.memory_ = PageMemory::Allocate(stride * size_t(height));
    if (picture.memory_) {
        picture.stride_ = ptrdiff_t(stride);
        picture.bitmap_ =
            imaging::Bitmap::View24(width, height, picture.memory_->Data(), picture.stride_);
    }
    return picture;
}

imaging::Bitmap CapturedBitmap::Rows(int32_t first, int32_t count) {
    return imaging::Bitmap::View24(bitmap_.Width(), count, bitmap_.ScanLine(first), stride_);
}

void CapturedBitmap::KeepTopRows(int32_t height) {
    bitmap_ = Rows(0, std::clamp(height, 0, bitmap_.Height()));
}

}  // namespace orbisk::capture
