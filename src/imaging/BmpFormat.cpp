/*
 * Parses a BMP stream in file order: the 14-byte file header, one of two info header layouts with
 * its colour area, and then the pixel bytes, still packed or compressed as stored. Both header
 * paths leave the same 40-byte form behind, so the steps after them need not know which one the
 * file had. Bad or short data ends in an exception, so no partly filled result is returned.
 */
#include "imaging/BmpFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "imaging/BmpError.h"
#include "imaging/BmpPixelLimitError.h"
#include "imaging/LittleEndian.h"
#include "imaging/PixelBuffer.h"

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
        // A seek past the end succeeds on a file, so here may lie beyond end.
        if (end == std::istream::pos_type(-1) || end < here ||
            static_cast<uint64_t>(end - here) < length) {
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

// byteCount must be a multiple of 4 and at most 1036, the size of the local array, which is room
// for three masks and 256 colours. first lets a palette land behind masks that are already stored.
void ReadColorEntries(std::istream& stream, ParsedBmp& dib, size_t first, size_t byteCount) {
    std::array<uint8_t, 259 * 4> bytes{};
    ReadExactly(stream, bytes.data(), byteCount);
    for (size_t i = 0; i < byteCount / 4; ++i) {
        dib.colors[first + i] = LoadLe32(&bytes[4 * i]);
    }
}

// This header has no colour count, so at a palette depth all 2^bitCount entries must follow: 16
// entries, 48 bytes, for 4 bits. Its width and height are unsigned 16-bit values, so neither can
// come out negative.
void ReadCoreHeader(std::istream& stream, ParsedBmp& dib) {
    std::array<uint8_t, 8> core{};
    ReadExactly(stream, core.data(), core.size());
    const uint16_t bitCount = LoadLe16(&core[6]);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
        throw BmpError("TBigBitmap.LoadFromStream: Invalid BitCount");
    }
    BitmapInfoHeader& h = dib.header;
    h.size = 40;
    h.width = LoadLe16(&core[0]);
    h.height = LoadLe16(&core[2]);
    h.planes = LoadLe16(&core[4]);
    h.bitCount = bitCount;
    h.compression = kBiRgb;
    h.sizeImage = 0;
    h.xPelsPerMeter = 3780;
    h.yPelsPerMeter = 3780;
    h.clrUsed = bitCount <= 8 ? (1u << bitCount) : 0;
    h.clrImportant = 0;
    std::array<uint8_t, 256 * 3> triples{};
    ReadExactly(stream, triples.data(), h.clrUsed * 3);
    // Packs three bytes, lowest first, the way LoadLe32 packs a four-byte entry whose last byte is
    // zero: hex 10 20 30 becomes 0x00302010.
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
    // The four size bytes are already consumed, so an index into rest is 4 below the offset in the
    // header: masks at offset 40 sit at rest[36].
    const uint64_t restSize = uint64_t{headerSize} - 4;
    const size_t kept = static_cast<size_t>(std::min<uint64_t>(restSize, rest.size()));
    ReadExactly(stream, rest.data(), kept);
    Skip(stream, restSize - kept);

    BitmapInfoHeader& h = dib.header;
    h.size = headerSize;
    h.width = static_cast<int32_t>(LoadLe32(&rest[0]));
    h.height = static_cast<int32_t>(LoadLe32(&rest[4]));
    h.planes = LoadLe16(&rest[8]);
    h.bitCount = LoadLe16(&rest[10]);
    h.compression = LoadLe32(&rest[12]);
    h.sizeImage = LoadLe32(&rest[16]);
    h.xPelsPerMeter = static_cast<int32_t>(LoadLe32(&rest[20]));
    h.yPelsPerMeter = static_cast<int32_t>(LoadLe32(&rest[24]));
    h.clrUsed = LoadLe32(&rest[28]);
    h.clrImportant = LoadLe32(&rest[32]);
    const uint16_t bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw BmpError("LoadDIBFromStream: Invalid BitCout");
    }
    if (h.clrUsed == 0) {
        h.clrUsed = bits <= 8 ? (1u << bits) : 0;
    }
    // Taken before clrUsed is capped, because it bounds the byte counts below: 300 colours would
    // overrun the array in ReadColorEntries, and 2^30 times 4 would wrap to 0 in 32 bits.
    const bool manyColors = h.clrUsed > 256;
    // After a 40-byte header the masks stand in the stream before the palette, so one read takes
    // both; a longer header contains them. Either way they fill entries 0 to 2 and the colours
    // start at 3.
    if (h.compression == kBiBitfields && headerSize == 40) {
        ReadColorEntries(stream, dib, 0, manyColors ? 1036 : (h.clrUsed + 3) * 4);
    } else if (h.compression == kBiBitfields) {
        for (size_t i = 0; i < 3; ++i) {
            dib.colors[i] = LoadLe32(&rest[36 + 4 * i]);
        }
        ReadColorEntries(stream, dib, 3, manyColors ? 1024 : h.clrUsed * 4);
    } else {
        ReadColorEntries(stream, dib, 0, manyColors ? 1024 : h.clrUsed * 4);
    }
    h.clrUsed = std::min<uint32_t>(h.clrUsed, 256);
    h.size = 40;
}

// A negative height is accepted, as BMP uses it for rows stored from the top down, and its
// magnitude is checked. INT32_MIN has no positive 32-bit counterpart and is refused. Zero passes.
void CheckImageSize(const BitmapInfoHeader& h, const BmpLimits& limits) {
    if (h.width < 0 || h.height == INT32_MIN) {
        throw BmpError("LoadDIBFromStream: Invalid image size");
    }
    const uint64_t height = h.height < 0 ? -static_cast<int64_t>(h.height) : h.height;
    if (static_cast<uint64_t>(h.width) > limits.maxDimension || height > limits.maxDimension) {
        throw BmpError("LoadDIBFromStream: Image is too large");
    }
    // Both factors are below 2^31, so the product cannot wrap.
    if (static_cast<uint64_t>(h.width) * height > limits.maxPixels) {
        throw BmpPixelLimitError("LoadDIBFromStream: the image is " + std::to_string(h.width) +
                                 " x " + std::to_string(height) +
                                 " pixels, more than the limit of " +
                                 std::to_string(limits.maxPixels) + " pixels");
    }
}

}  // namespace

// Rounds up to whole 32-bit words: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 = 3 words, 12
// bytes. width must not be negative, as the cast would make it huge.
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
    const uint32_t fileSize = LoadLe32(&fileHeader[2]);
    const uint32_t pixelOffset = LoadLe32(&fileHeader[10]);

    std::array<uint8_t, 4> sizeBytes{};
    ReadExactly(stream, sizeBytes.data(), sizeBytes.size());
    const uint32_t headerSize = LoadLe32(sizeBytes.data());
    if (headerSize < 40) {
        if (headerSize != 12) {
            throw BmpError("LoadDIBFromStream: Invalid Bitmap Header Size");
        }
        ReadCoreHeader(stream, dib);
    } else {
        ReadInfoHeader(stream, dib, headerSize);
    }
    CheckImageSize(dib.header, limits);

    // Comes before the unsigned subtraction, which would wrap otherwise. A fileSize of 70 and a
    // pixelOffset of 54 leave 16 bytes, the two 8-byte rows of a 2 x 2 image at 24 bits.
    if (fileSize < pixelOffset) {
        throw BmpError("LoadDIBFromStream: Invalid file size");
    }
    const uint64_t pixelLength = fileSize - pixelOffset;
    if (pixelLength > limits.maxPixelBytes) {
        throw BmpError("LoadDIBFromStream: Image is too large");
    }
    stream.clear();
    // pixelOffset counts from the first byte of the BMP, which need not be the start of the
    // stream. The seek also passes over a gap or over colours left unread after the headers.
    stream.seekg(start + static_cast<std::streamoff>(pixelOffset));
    if (!stream) {
        throw BmpError("LoadDIBFromStream: Stream read error (the file ends too early)");
    }
    dib.pixelBytes = ReadBytes(stream, pixelLength);
    return dib;
}

// A lower bound only: surplus bytes pass. ReadBmp does not call this, since what it returns may be
// run-length data, which can be shorter than the rows it expands to.
void CheckPixelBytes(const ParsedBmp& dib, uint64_t needed) {
    if (dib.pixelBytes.size() < needed) {
        throw BmpError("LoadDIBFromStream: The pixel data is shorter than the image needs");
    }
}

}  // namespace orbisk::imaging
