#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orbisk::imaging {

// The 40-byte BMP info header, field by field.
struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitfields = 3;

// Rows of the image; a negative height in the header means rows are stored top-down.
inline uint64_t AbsHeight(const BitmapInfoHeader& h) {
    return static_cast<uint64_t>(h.height < 0 ? -static_cast<int64_t>(h.height) : h.height);
}

// A BMP file taken apart: the pixel rows exactly as stored (each padded to 4 bytes), the info
// header, and the colour area. With bit-field compression the first three colour entries are the
// red, green and blue masks and the colour table follows them.
struct ParsedBmp {
    std::vector<uint8_t> pixelBytes;
    BitmapInfoHeader header;
    std::array<uint32_t, 259> colors{};
};

}  // namespace orbisk::imaging
