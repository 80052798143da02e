#include "imaging/BitmapFilter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orbisk::imaging {

namespace {

constexpr int kWindowRows = 11;
constexpr int kBorderPixels = 5;
constexpr size_t kBorderBytes = kBorderPixels * 3;

}  // namespace

std::unique_ptr<Bitmap> BitmapFilter(const Bitmap& source, FilterProc proc, int32_t param) {
    if (source.BitsPerPixel() != 24) {
        throw std::runtime_error("BitmapFiletr accepts only 24Bit DIB");
    }
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t bufferBytes = rowBytes + 2 * kBorderBytes;
    auto result = std::make_unique<Bitmap>(width, height, 24);
    // An empty bitmap has no rows to copy from: its row pointers are null.
    if (width == 0 || height == 0) {
        return result;
    }

    // Eleven zero-bordered row buffers slide down the image, so the procedure never tests for
    // the border. Buffer (y + j) % 11 holds row y - 5 + j.
    std::vector<std::vector<uint8_t>> buffers(kWindowRows, std::vector<uint8_t>(bufferBytes));
    auto load = [&](std::vector<uint8_t>& buffer, int32_t row) {
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        if (row >= 0 && row < height) {
            std::memcpy(&buffer[kBorderBytes], source.ScanLine(row), rowBytes);
        }
    };
    for (int j = 0; j < kWindowRows; ++j) {
        load(buffers[static_cast<size_t>(j)], j - kBorderPixels);
    }
    size_t top = 0;  // buffer of row y - 5
    FilterWindow window{};
    uint8_t out[3];
    for (int32_t y = 0; y < height; ++y) {
        for (int j = 0; j < kWindowRows; ++j) {
            window[static_cast<size_t>(j)] =
                buffers[(top + static_cast<size_t>(j)) % kWindowRows].data();
        }
        uint8_t* target = result->ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            proc(x, y, window, param, out);
            std::memcpy(target + 3 * static_cast<size_t>(x), out, 3);
            for (const uint8_t*& p : window) {
                p += 3;
            }
        }
        load(buffers[top], y + kBorderPixels + 1);
        top = (top + 1) % kWindowRows;
    }
    return result;
}

}  // namespace orbisk::imaging
