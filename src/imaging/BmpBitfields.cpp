/*
 * Rewrites 16- and 32-bit pixels as 24-bit ones and updates the header to match, leaving other
 * depths untouched. Each channel's mask, from the file or a default, is turned once into a shift
 * and a divisor, which the pixel loop then applies.
 */
#include "imaging/BmpBitfields.h"

#include <cstring>
#include <span>
#include <string>

#include "imaging/BmpError.h"
#include "imaging/BmpFormat.h"
#include "imaging/LittleEndian.h"
#include "imaging/PixelBuffer.h"

namespace orbisk::imaging {

namespace {

// normalised is the mask after the shift, and so the largest value a shifted channel can have;
// dividing by it makes a full channel 255.
struct ChannelMask {
    uint32_t mask;
    int shift;  // positive: right, negative: left
    uint32_t normalised;
};

// Brings the mask into 128..255 so that every channel scales to 0..255 the same way.
ChannelMask Normalise(uint32_t mask) {
    int shift = 0;
    uint32_t value = mask;
    while (value >= 256) {
        value >>= 1;
        ++shift;
    }
    // Needs a nonzero mask, or doubling would go on forever; the caller rejects zero first. 0x1F
    // doubles three times to 248, giving shift -3.
    while (value < 128) {
        value <<= 1;
        --shift;
    }
    return {mask, shift, value};
}

uint8_t Channel(uint32_t pixel, const ChannelMask& m) {
    const uint32_t bits = pixel & m.mask;
    const uint32_t shifted = m.shift >= 0 ? bits >> m.shift : bits << -m.shift;
    // For mask 0x3E0 (shift 2, normalised 248), a channel value of 16 gives 128 * 255 / 248 = 131.
    return static_cast<uint8_t>(shifted * 255 / m.normalised);
}

}  // namespace
void Convert16And32BitTo24Bit(ParsedBmp& dib) {
    BitmapInfoHeader& h = dib.header;
    const uint32_t bits = h.bitCount;
    if (bits != 16 && bits != 32) {
        return;
    }
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = AbsHeight(h);
    // Rows are padded to 4 bytes: 3 pixels at 16 bits take 8 bytes in and 12 out.
    const uint64_t inRow = bits == 16 ? (2 * width + 3) / 4 * 4 : 4 * width;
    const uint64_t outRow = (3 * width + 3) / 4 * 4;
    CheckPixelBytes(dib, inRow * height);

    std::array<uint32_t, 3> masks{};
    if (h.compression != kBiRgb) {
        masks = {dib.colors[0], dib.colors[1], dib.colors[2]};
    } else if (bits == 16) {
        masks = {0x7C00, 0x3E0, 0x1F};
    } else {
        masks = {0xFF0000, 0xFF00, 0xFF};
    }
    if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0) {
        throw BmpError("TBigBitmap.LoadFromStream: Invalid Masks");
    }
    const ChannelMask red = Normalise(masks[0]);
    const ChannelMask green = Normalise(masks[1]);
    const ChannelMask blue = Normalise(masks[2]);

    // 32-bit rows shrink, so they are converted in place: every output byte lies at or before
    // the input bytes still to be read. 16-bit rows grow and need a new buffer.
    std::vector<uint8_t> widened;
    if (bits == 16) {
        ResizePixelBuffer(widened, static_cast<size_t>(outRow * height));
    }
    const uint8_t* in = dib.pixelBytes.data();
    uint8_t* out = bits == 16 ? widened.data() : dib.pixelBytes.data();
    for (uint64_t r = 0; r < height; ++r) {
        const uint8_t* src = in + r * inRow;
        uint8_t* dst = out + r * outRow;
        for (uint64_t x = 0; x < width; ++x) {
            // The pixel is loaded whole before its bytes are written, because in place the first
            // output pixel overlaps the input it comes from.
            const uint32_t pixel = bits == 16 ? LoadLe16(src + 2 * x) : LoadLe32(src + 4 * x);
            dst[3 * x] = Channel(pixel, blue);
            dst[3 * x + 1] = Channel(pixel, green);
            dst[3 * x + 2] = Channel(pixel, red);
        }
        std::fill(dst + 3 * width, dst + outRow, uint8_t{0});
    }
    if (bits == 16) {
        dib.pixelBytes = std::move(widened);
    } else {
        dib.pixelBytes.resize(static_cast<size_t>(outRow * height));
    }

    if (h.compression == kBiBitfields) {
        // Drops the three masks from the front of the table, so that PaletteOf finds the colours
        // at index 0 once compression says BI_RGB.
        std::copy(dib.colors.begin() + 3, dib.colors.end(), dib.colors.begin());
        std::fill(dib.colors.end() - 3, dib.colors.end(), 0u);
    }
    h.compression = kBiRgb;
    h.bitCount = 24;
    h.sizeImage = 0;
}

}  // namespace orbisk::imaging
