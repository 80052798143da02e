#include "BmpFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "BmpError.h"
#include "PixelBuffer.h"

namespace orbisk::imaging {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kReadChunk = size_t{1} << 20;

void ReadExactly(std::istream& stream, void* buffer, size_t length) {
    if (length == 0) {
        return;
    }
    stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(length));
    if (static_cast<size_t>(stream.gcount()) != length) {
        throw BmpError("LoadDIBFromStream: Stream read error (the file ends too early)");
    }
}

// Reads length bytes. A seekable stream is measured first, so that a length claimed by a short
// file is refused before any memory is taken; other streams are read in chunks for the same
// reason.
std::vector<uint8_t> ReadBytes(std::istream& stream, uint64_t length) {
    std::vector<uint8_t> bytes;
    const std::istream::pos_type here = stream.tellg();
    if (here != std::istream::pos_type(-1)) {
        stream.seekg(0, std::ios::end);
        const std::istream::pos_type end = stream.tellg();
        stream.seekg(here);
        if (end == std::istream::pos_type(-1) || static_cast<uint64_t>(end - here) < length) {
            throw BmpError("LoadDIBFromStream: Stream read error (the file ends too early)");
        }
        ResizePixelBuffer(bytes, static_cast<size_t>(length));
        ReadExactly(stream, bytes.data(), bytes.size());
        return bytes;
    }
    while (bytes.size() < length) {
        const size_t chunk =
            static_cast<size_t>(std::min<uint64_t>(kReadChunk, length - bytes.size()));
        const size_t start = bytes.size();
        bytes.resize(start + chunk);
        ReadExactly(stream, bytes.data() + start, chunk);
    }
    return bytes;
}

void Skip(std::istream& stream, uint64_t length) {
    while (length > 0) {
        const auto chunk = static_cast<std::streamsize>(std::min<uint64_t>(length, kReadChunk));
        stream.ignore(chunk);
        if (stream.gcount() != chunk) {
            throw BmpError("LoadDIBFromStream: Stream read error (the file ends too early)");
        }
        length -= static_cast<uint64_t>(chunk);
    }
}

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void ReadColorEntries(std::istream& stream, ParsedBmp& dib, size_t first, size_t byteCount) {
    std::array<uint8_t, 259 * 4> bytes{};
    ReadExactly(stream, bytes.data(), byteCount);
    for (size_t i = 0; i < byteCount / 4; ++i) {
        dib.colors[first + i] = U32(&bytes[4 * i]);
    }
}

void ReadCoreHeader(std::istream& stream, ParsedBmp& dib) {
    std::array<uint8_t, 8> core{};
    ReadExactly(stream, core.data(), core.size());
    const uint16_t bitCount = U16(&core[6]);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        throw BmpError("TBigBitmap.LoadFromStream: Invalid BitCount");
    }
    BitmapInfoHeader& h = dib.header;
    h.size = 40;
    h.width = U16(&core[0]);
    h.height = U16(&core[2]);
    h.planes = U16(&core[4]);
    h.bitCount = bitCount;
    h.compression = kBiRgb;
    h.sizeImage = 0;
    h.xPelsPerMeter = 3780;
    h.yPelsPerMeter = 3780;
    h.clrUsed = bitCount <= 8 ? (1u << bitCount) : 0;
    h.clrImportant = 0;
    std::array<uint8_t, 256 * 3> triples{};
    ReadExactly(stream, triples.data(), h.clrUsed * 3);
    for (uint32_t i = 0; i < h.clrUsed; ++i) {
        dib.colors[i] = static_cast<uint32_t>(triples[3 * i]) |
                        (static_cast<uint32_t>(triples[3 * i + 1]) << 8) |
                        (static_cast<uint32_t>(triples[3 * i + 2]) << 16);
    }
}

void ReadInfoHeader(std::istream& stream, ParsedBmp& dib, uint32_t headerSize) {
    // Only the info header and the three masks of the longer headers are used; the rest of a
    // long header is skipped.
    std::array<uint8_t, 48> rest{};
    const uint64_t restSize = uint64_t{headerSize} - 4;
    const size_t kept = static_cast<size_t>(std::min<uint64_t>(restSize, rest.size()));
    ReadExactly(stream, rest.data(), kept);
    Skip(stream, restSize - kept);

    BitmapInfoHeader& h = dib.header;
    h.size = headerSize;
    h.width = static_cast<int32_t>(U32(&rest[0]));
    h.height = static_cast<int32_t>(U32(&rest[4]));
    h.planes = U16(&rest[8]);
    h.bitCount = U16(&rest[10]);
    h.compression = U32(&rest[12]);
    h.sizeImage = U32(&rest[16]);
    h.xPelsPerMeter = static_cast<int32_t>(U32(&rest[20]));
    h.yPelsPerMeter = static_cast<int32_t>(U32(&rest[24]));
    h.clrUsed = U32(&rest[28]);
    h.clrImportant = U32(&rest[32]);
    const uint16_t bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw BmpError("LoadDIBFromStream: Invalid BitCout");
    }
    if (h.clrUsed == 0) {
        h.clrUsed = bits <= 8 ? (1u << bits) : 0;
    }
    const bool manyColors = h.clrUsed > 256;
    if (h.compression == kBiBitfields && headerSize == 40) {
        ReadColorEntries(stream, dib, 0, manyColors ? 1036 : (h.clrUsed + 3) * 4);
    } else if (h.compression == kBiBitfields) {
        for (size_t i = 0; i < 3; ++i) {
            dib.colors[i] = U32(&rest[36 + 4 * i]);
        }
        ReadColorEntries(stream, dib, 3, manyColors ? 1024 : h.clrUsed * 4);
    } else {
        ReadColorEntries(stream, dib, 0, manyColors ? 1024 : h.clrUsed * 4);
    }
    h.clrUsed = std::min<uint32_t>(h.clrUsed, 256);
    h.size = 40;
}

void CheckImageSize(const BitmapInfoHeader& h, const BmpLimits& limits) {
    if (h.width < 0 || h.height == INT32_MIN) {
        throw BmpError("LoadDIBFromStream: Invalid image size");
    }
    const uint64_t height = h.height < 0 ? -static_cast<int64_t>(h.height) : h.height;
    if (static_cast<uint64_t>(h.width) > limits.maxDimension || height > limits.maxDimension) {
        throw BmpError("LoadDIBFromStream: Image is too large");
    }
}

uint64_t AbsHeight(const BitmapInfoHeader& h) {
    return static_cast<uint64_t>(h.height < 0 ? -static_cast<int64_t>(h.height) : h.height);
}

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

// Walks the runs of an RLE stream; Put(x, y, run) receives the pixels to store.
class RleReader {
public:
    RleReader(std::span<const uint8_t> input, const char* who) : input_(input), who_(who) {}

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

uint8_t EncodedPixel(uint8_t value, int j, int bitsPerPixel) {
    if (bitsPerPixel == 8) {
        return value;
    }
    return j % 2 == 0 ? static_cast<uint8_t>(value >> 4) : static_cast<uint8_t>(value & 0x0F);
}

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
    for (;;) {
        const auto pair = reader.Take(2);
        const uint8_t count = pair[0];
        const uint8_t value = pair[1];
        if (count > 0) {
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

uint64_t StoredRowLength(uint32_t bitsPerPixel, int64_t width) {
    return (uint64_t{bitsPerPixel} * static_cast<uint64_t>(width) + 31) / 32 * 4;
}

ParsedBmp ReadBmp(std::istream& stream, const BmpLimits& limits) {
    ParsedBmp dib;
    const std::istream::pos_type start = stream.tellg();
    std::array<uint8_t, kFileHeaderSize> fileHeader{};
    ReadExactly(stream, fileHeader.data(), fileHeader.size());
    if (fileHeader[0] != 0x42 || fileHeader[1] != 0x4D) {
        throw BmpError("LoadDIBFromStream: File type is invalid");
    }
    const uint32_t fileSize = U32(&fileHeader[2]);
    const uint32_t pixelOffset = U32(&fileHeader[10]);

    std::array<uint8_t, 4> sizeBytes{};
    ReadExactly(stream, sizeBytes.data(), sizeBytes.size());
    const uint32_t headerSize = U32(sizeBytes.data());
    if (headerSize < 40) {
        if (headerSize != 12) {
            throw BmpError("LoadDIBFromStream: Invalid Bitmap Header Size");
        }
        ReadCoreHeader(stream, dib);
    } else {
        ReadInfoHeader(stream, dib, headerSize);
    }
    CheckImageSize(dib.header, limits);

    if (fileSize < pixelOffset) {
        throw BmpError("LoadDIBFromStream: Invalid file size");
    }
    const uint64_t pixelLength = fileSize - pixelOffset;
    if (pixelLength > limits.maxPixelBytes) {
        throw BmpError("LoadDIBFromStream: Image is too large");
    }
    stream.clear();
    stream.seekg(start + static_cast<std::streamoff>(pixelOffset));
    if (!stream) {
        throw BmpError("LoadDIBFromStream: Stream read error (the file ends too early)");
    }
    dib.pixelBytes = ReadBytes(stream, pixelLength);
    return dib;
}

void Convert8BitRLETo8BitRGB(ParsedBmp& dib, const BmpLimits& limits) {
    static constexpr const char* kWho = "Convert8BitRLETo8BitRGB";
    BitmapInfoHeader& h = dib.header;
    if (h.bitCount != 8 || h.compression != kBiRle8) {
        throw BmpError(std::string(kWho) + ": Invalid Bitcount & Compression Combination");
    }
    const uint64_t rowLength = StoredRowLength(8, h.width);
    const uint64_t height = AbsHeight(h);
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
    std::vector<uint8_t> out = AllocateRows(rowLength, height, limits, kWho);
    const int64_t evenWidth = (int64_t{h.width} + 1) / 2 * 2;
    const RleBounds bounds{evenWidth, static_cast<int64_t>(height), kWho, 5};
    // Pixels are packed two to a byte, the even column in the high nibble.
    ExpandRle(dib.pixelBytes, bounds, 4, [&](int64_t x, int64_t y, uint8_t pixel) {
        uint8_t& target = out[static_cast<size_t>(static_cast<uint64_t>(y) * rowLength +
                                                  static_cast<uint64_t>(x) / 2)];
        if (x % 2 == 0) {
            target = static_cast<uint8_t>((target & 0x0F) | (pixel << 4));
        } else {
            target = static_cast<uint8_t>((target & 0xF0) | pixel);
        }
    });
    dib.pixelBytes = std::move(out);
    h.compression = kBiRgb;
}

namespace {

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
    while (value < 128) {
        value <<= 1;
        --shift;
    }
    return {mask, shift, value};
}

uint8_t Channel(uint32_t pixel, const ChannelMask& m) {
    const uint32_t bits = pixel & m.mask;
    const uint32_t shifted = m.shift >= 0 ? bits >> m.shift : bits << -m.shift;
    return static_cast<uint8_t>(shifted * 255 / m.normalised);
}

}  // namespace

void CheckPixelBytes(const ParsedBmp& dib, uint64_t needed) {
    if (dib.pixelBytes.size() < needed) {
        throw BmpError("LoadDIBFromStream: The pixel data is shorter than the image needs");
    }
}

void Convert16And32BitTo24Bit(ParsedBmp& dib) {
    BitmapInfoHeader& h = dib.header;
    const uint32_t bits = h.bitCount;
    if (bits != 16 && bits != 32) {
        return;
    }
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = AbsHeight(h);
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
            const uint32_t pixel = bits == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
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
        std::copy(dib.colors.begin() + 3, dib.colors.end(), dib.colors.begin());
        std::fill(dib.colors.end() - 3, dib.colors.end(), 0u);
    }
    h.compression = kBiRgb;
    h.bitCount = 24;
    h.sizeImage = 0;
}

}  // namespace orbisk::imaging
