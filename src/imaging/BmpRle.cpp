/*
 * Expands 8-bit and 4-bit run-length data into plain padded rows. Each converter checks depth and
 * compression, then whether the data can account for the claimed picture, allocates the rows, and
 * lets one shared decoder walk the stream and hand back pixels through a callback that knows the
 * packing. The decoder reads from dib.pixelBytes while the rows fill a separate buffer, so the old
 * bytes must stay until it returns, and an exception leaves dib as it was.
 */
#include "imaging/BmpRle.h"

#include <cstring>
#include <span>
#include <string>

#include "imaging/BmpError.h"
#include "imaging/BmpPixelLimitError.h"
#include "imaging/LittleEndian.h"
#include "imaging/PixelBuffer.h"

namespace orbisk::imaging {

namespace {

std::vector<uint8_t> AllocateRows(uint64_t rowLength, uint64_t height, const BmpLimits& limits,
                                  const char* who) {
    const uint64_t size = rowLength * height;  // both below 2^32, no overflow
    if (size > limits.maxPixelBytes) {
        throw BmpError(std::string(who) + ": Image is too large");
    }
    std::vector<uint8_t> rows;
    ResizePixelBuffer(rows, static_cast<size_t>(size));
    return rows;
}

// With the default limits, 100 bytes of data may describe 4,194,304 + 100 * 256 = 4,219,904
// pixels, and a 2048 x 2048 picture passes whatever its data. It runs before AllocateRows so that
// a refused claim costs no memory.
void CheckRunLengthClaim(const BitmapInfoHeader& h, uint64_t height, uint64_t dataBytes,
                         const BmpLimits& limits, const char* who) {
    const uint64_t pixels = static_cast<uint64_t>(h.width) * height;
    if (limits.maxRunLengthPixelsPerByte == 0 || pixels <= limits.runLengthPixelsAlwaysRead) {
        return;
    }
    // dataBytes comes from a 32-bit file size, so the product cannot wrap for any sensible
    // rate; a rate beyond that allows everything.
    const uint64_t excess = pixels - limits.runLengthPixelsAlwaysRead;
    const uint64_t rate = limits.maxRunLengthPixelsPerByte;
    if (rate <= (uint64_t{1} << 31) && excess > dataBytes * rate) {
        throw BmpPixelLimitError(std::string(who) + ": the image is " + std::to_string(h.width) +
                                 " x " + std::to_string(height) + " pixels, more than its " +
                                 std::to_string(dataBytes) +
                                 " bytes of run-length data can describe");
    }
}

// Walks the runs of an RLE stream; Put(x, y, run) receives the pixels to store.
class RleReader {
public:
    RleReader(std::span<const uint8_t> input, const char* who) : input_(input), who_(who) {}

    // Hands out a view, not a copy, so the input must outlive it. pos_ moves only after the check
    // and thus never passes the end, which keeps the subtraction from wrapping.
    std::span<const uint8_t> Take(size_t n) {
        if (input_.size() - pos_ < n) {
            throw BmpError(std::string(who_) + ": RLE data ends early");
        }
        auto bytes = input_.subspan(pos_, n);
        pos_ += n;
        return bytes;
    }

private:
    std::span<const uint8_t> input_;
    size_t pos_ = 0;
    const char* who_;
};

struct RleBounds {
    int64_t width;
    int64_t height;
    const char* who;
    int firstMessage;  // "Bad RLE Data N": end of line, move, literal, encoded run
};

// The two converters number their messages apart: an encoded run past the edge is 1 + 3 = 4 at 8
// bits and 5 + 3 = 8 at 4 bits.
[[noreturn]] void BadRle(const RleBounds& b, int situation) {
    throw BmpError(std::string(b.who) + ": Bad RLE Data " +
                   std::to_string(b.firstMessage + situation));
}

// A 4-bit run holds two pixels per byte, high nibble first.
uint8_t RunPixel(std::span<const uint8_t> bytes, int j, int bitsPerPixel) {
    if (bitsPerPixel == 8) {
        return bytes[static_cast<size_t>(j)];
    }
    const uint8_t pair = bytes[static_cast<size_t>(j / 2)];
    return j % 2 == 0 ? static_cast<uint8_t>(pair >> 4) : static_cast<uint8_t>(pair & 0x0F);
}

// A 4-bit run alternates between the two nibbles of value, by position in the run and not by
// column: three pixels of 0x5A are 5, A, 5.
uint8_t EncodedPixel(uint8_t value, int j, int bitsPerPixel) {
    if (bitsPerPixel == 8) {
        return value;
    }
    return j % 2 == 0 ? static_cast<uint8_t>(value >> 4) : static_cast<uint8_t>(value & 0x0F);
}

// Literal pixels are padded to a 16-bit boundary, and the padding must be consumed or the next
// pair would be read out of step. Five 4-bit pixels are 20 bits, (20 + 15) / 16 * 2 = 4 bytes, one
// of them padding.
size_t LiteralBytes(uint8_t n, int bitsPerPixel) {
    const unsigned bits = bitsPerPixel * n;
    return (bits + 15) / 16 * 2;
}

// Decodes the run structure shared by both depths; store(x, y, pixel) receives every pixel.
template <typename StorePixel>
void ExpandRle(std::span<const uint8_t> input, const RleBounds& b, int bitsPerPixel,
               StorePixel store) {
    RleReader reader(input, b.who);
    int64_t x = 0;
    int64_t y = 0;
    // Ends only at the end-of-bitmap pair 0, 1 or by an exception: data without that pair fails in
    // Take.
    for (;;) {
        const auto pair = reader.Take(2);
        const uint8_t count = pair[0];
        const uint8_t value = pair[1];
        if (count > 0) {
            // Runs do not wrap to the next row. Between runs x may equal the width and y the
            // height, so both are tested before a pixel is stored.
            if (x + count > b.width || y >= b.height) {
                BadRle(b, 3);
            }
            for (int j = 0; j < count; ++j) {
                store(x + j, y, EncodedPixel(value, j, bitsPerPixel));
            }
            x += count;
        } else if (value == 0) {
            if (y + 1 > b.height) {
                BadRle(b, 0);
            }
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            // Both bytes are unsigned, so a move goes right and forward in row order, never back.
            // store is not called for the pixels it passes over.
            const auto delta = reader.Take(2);
            if (x + delta[0] > b.width || y + delta[1] > b.height) {
                BadRle(b, 1);
            }
            x += delta[0];
            y += delta[1];
        } else {
            if (x + value > b.width || y >= b.height) {
                BadRle(b, 2);
            }
            const auto literal = reader.Take(LiteralBytes(value, bitsPerPixel));
            for (int j = 0; j < value; ++j) {
                store(x + j, y, RunPixel(literal, j, bitsPerPixel));
            }
            x += value;
        }
    }
}

}  // namespace

void Convert8BitRLETo8BitRGB(ParsedBmp& dib, const BmpLimits& limits) {
    static constexpr const char* kWho = "Convert8BitRLETo8BitRGB";
    BitmapInfoHeader& h = dib.header;
    if (h.bitCount != 8 || h.compression != kBiRle8) {
        throw BmpError(std::string(kWho) + ": Invalid Bitcount & Compression Combination");
    }
    const uint64_t rowLength = StoredRowLength(8, h.width);
    const uint64_t height = AbsHeight(h);
    CheckRunLengthClaim(h, height, dib.pixelBytes.size(), limits, kWho);
    std::vector<uint8_t> out = AllocateRows(rowLength, height, limits, kWho);
    const RleBounds bounds{h.width, static_cast<int64_t>(height), kWho, 1};
    ExpandRle(dib.pixelBytes, bounds, 8, [&](int64_t x, int64_t y, uint8_t pixel) {
        out[static_cast<size_t>(static_cast<uint64_t>(y) * rowLength + static_cast<uint64_t>(x))] =
            pixel;
    });
    dib.pixelBytes = std::move(out);
    h.compression = kBiRgb;
}

void Convert4BitRLETo4BitRGB(ParsedBmp& dib, const BmpLimits& limits) {
    static constexpr const char* kWho = "Convert4BitRLETo4BitRGB";
    BitmapInfoHeader& h = dib.header;
    if (h.bitCount != 4 || h.compression != kBiRle4) {
        throw BmpError(std::string(kWho) + ": Invalid Bitcount & Compression Combination");
    }
    const uint64_t rowLength = StoredRowLength(4, h.width);
    const uint64_t height = AbsHeight(h);
    CheckRunLengthClaim(h, height, dib.pixelBytes.size(), limits, kWho);
    std::vector<uint8_t> out = AllocateRows(rowLength, height, limits, kWho);
    // An odd width is rounded up, so a run that fills the last byte is accepted: 6 pixels at width
    // 5. The extra one goes into the low nibble of byte 2, inside the 4-byte row.
    const int64_t evenWidth = (int64_t{h.width} + 1) / 2 * 2;
    const RleBounds bounds{evenWidth, static_cast<int64_t>(height), kWho, 5};
    // Pixels are packed two to a byte, the even column in the high nibble.
    ExpandRle(dib.pixelBytes, bounds, 4, [&](int64_t x, int64_t y, uint8_t pixel) {
        uint8_t& target = out[static_cast<size_t>(static_cast<uint64_t>(y) * rowLength +
                                                  static_cast<uint64_t>(x) / 2)];
        // Replaces one nibble and keeps the other, since neighbouring columns share a byte:
        // columns 2 and 3 are both in byte 1.
        if (x % 2 == 0) {
            target = static_cast<uint8_t>((target & 0x0F) | (pixel << 4));
        } else {
            target = static_cast<uint8_t>((target & 0xF0) | pixel);
        }
    });
    dib.pixelBytes = std::move(out);
    h.compression = kBiRgb;
}
}  // namespace orbisk::imaging
