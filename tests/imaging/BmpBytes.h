#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbisk::imaging::testing {

// Builds BMP files byte by byte, so that tests can state exactly what a file holds.
struct BmpBytes {
    std::vector<uint8_t> bytes;

    BmpBytes& U8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    BmpBytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    BmpBytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    BmpBytes& Raw(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::string Str() const { return std::string(bytes.begin(), bytes.end()); }
};

struct InfoHeader {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t headerSize = 40;
    std::vector<uint32_t> masks;  // written inside headers longer than 40 bytes
};

// File header + info header + colour area + pixel bytes; the file size and the pixel offset
// are computed unless given.
inline std::string MakeBmp(const InfoHeader& h, const std::vector<uint32_t>& colorArea,
                           const std::vector<uint8_t>& pixels, int64_t fileSizeDelta = 0) {
    const uint32_t offset = 14 + h.headerSize + static_cast<uint32_t>(colorArea.size()) * 4;
    BmpBytes b;
    b.U8('B').U8('M');
    b.U32(static_cast<uint32_t>(offset + pixels.size() + fileSizeDelta)).U32(0).U32(offset);
    b.U32(h.headerSize)
        .U32(static_cast<uint32_t>(h.width))
        .U32(static_cast<uint32_t>(h.height))
        .U16(1)
        .U16(h.bitCount)
        .U32(h.compression)
        .U32(0)
        .U32(2835)
        .U32(2835)
        .U32(h.clrUsed)
        .U32(0);
    for (uint32_t i = 40; i < h.headerSize; i += 4) {
        const size_t m = (i - 40) / 4;
        b.U32(m < h.masks.size() ? h.masks[m] : 0);
    }
    for (const uint32_t c : colorArea) {
        b.U32(c);
    }
    b.Raw(pixels);
    return b.Str();
}

}  // namespace orbisk::imaging::testing
