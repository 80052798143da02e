#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/BmpFormat.h"
#include "imaging/PaletteEntry.h"

namespace orbisk::imaging {

// A bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel with a palette. Pixels are stored as in a
// BMP file: 16-bit pixels are 5-5-5 little-endian, 24-bit blue, green, red, 32-bit blue, green,
// red and an unused byte. Row y is reached through ScanLine(y), row 0 being the top; the rows may
// run bottom-up in memory and may belong to someone else (a screen grab shown as a view).
class Bitmap {
public:
    Bitmap() = default;
    // A zero-filled bitmap whose rows are padded to 4 bytes.
    Bitmap(int32_t width, int32_t height, int bitsPerPixel);

    // Shows 32-bit rows owned by the caller (a screen grab: blue, green, red, alpha, top-down)
    // without copying them; the caller keeps them alive and unchanged while the view is used.
    static Bitmap View32(int32_t width, int32_t height, uint8_t* firstRow, ptrdiff_t stride);
    // The same for 24-bit rows (blue, green, red, top-down), as a whole page's picture is held in
    // memory of its own.
    static Bitmap View24(int32_t width, int32_t height, uint8_t* firstRow, ptrdiff_t stride);

    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    // A copy that owns its rows.
    Bitmap Clone() const;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    const std::vector<PaletteEntry>& Palette() const { return palette_; }
    void SetPalette(std::vector<PaletteEntry> palette) { palette_ = std::move(palette); }

    uint8_t* ScanLine(int32_t y) { return firstRow_ + static_cast<ptrdiff_t>(y) * stride_; }
    const uint8_t* ScanLine(int32_t y) const {
        return firstRow_ + static_cast<ptrdiff_t>(y) * stride_;
    }
    // Bytes of pixel data in one row, without padding.
    size_t RowBytes() const;
    // Row y as blue, green, red bytes whatever the depth: palette indices are looked up (black
    // beyond the palette) and 5-bit channels are widened to 0..255.
    void ReadRowAsBgr(int32_t y, uint8_t* bgr) const;

    // Reads a BMP file; raises BmpError with the user's message on bad data.
    void LoadFromStream(std::istream& stream, const BmpLimits& limits = {});
    // Writes an uncompressed bottom-up BMP file at the bitmap's own depth.
    void SaveToStream(std::ostream& stream) const;
    // Writes the BMP file beside the target and moves it into place only when complete.
    void SaveToFile(const std::string& path) const;

private:
    static Bitmap View(int32_t width, int32_t height, int bitsPerPixel, uint8_t* firstRow,
                       ptrdiff_t stride);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int bitsPerPixel_ = 24;
    std::vector<PaletteEntry> palette_;
    std::vector<uint8_t> storage_;
    uint8_t* firstRow_ = nullptr;
    ptrdiff_t stride_ = 0;
};

}  // namespace orbisk::imaging
