#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "capture/core/PageMemory.h"
#include "imaging/Bitmap.h"

namespace orbisk::capture {

// A whole page's 24-bit picture in memory of its own (PageMemory), its rows padded to 4 bytes as
// in a BMP file.
class CapturedBitmap {
public:
    // An empty picture (no memory) when the system has no room for it.
    static CapturedBitmap Allocate(int32_t width, int32_t height);

    bool Empty() const { return !memory_; }
    imaging::Bitmap& Bitmap() { return bitmap_; }
    const imaging::Bitmap& Bitmap() const { return bitmap_; }
    // The rows from first on, count of them, as a bitmap of their own that shares them.
    imaging::Bitmap Rows(int32_t first, int32_t count);
    // Leaves out the rows below the first height of them (a page that shrank as it was drawn).
    void KeepTopRows(int32_t height);

private:
    CapturedBitmap() = default;

    std::unique_ptr<PageMemory> memory_;
    imaging::Bitmap bitmap_;
    ptrdiff_t stride_ = 0;
};

}  // namespace orbisk::capture
