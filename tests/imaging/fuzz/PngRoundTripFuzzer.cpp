// libFuzzer target for the PNG writer's round trip: bytes chosen by the fuzzer are deflated on
// threads in chunks (either library, any level, chunks down to 32 bytes) and written as an 8-bit
// palette image; zlib's inflate and a filter decoder written here, independently of the
// writer's, must give back exactly the bytes and the indices, and every chunk's CRC must hold.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "imaging/ParallelDeflate.h"
#include "imaging/PngFile.h"

using namespace orbisk::imaging;

namespace {

// Aborts instead of using assert, so a failed check still stops the run when NDEBUG is defined and
// libFuzzer records the input as a crash.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Choices {
    DeflateLibrary library;
    int level;
    unsigned threads;
    size_t chunkSize;
    uint8_t filterMode;
    int32_t width;
};

// Reads exactly five bytes, so the caller must have checked the size first. Any byte values give
// usable choices, because each one is reduced into its range here.
Choices Choose(const uint8_t* header) {
    Choices c{};
    // Library and level share one byte, yet every pairing can occur because 2 and 11 have no
    // common factor: byte 21 is odd, so Libdeflate, and 21 % 11 = 10 selects the default level.
    c.library = (header[0] & 1) != 0 ? DeflateLibrary::Libdeflate : DeflateLibrary::Zlib;
    c.level = header[0] % 11 == 10 ? Z_DEFAULT_COMPRESSION : header[0] % 11;
    c.threads = 1 + (header[1] & 3);
    // Six bits of one byte and eight of the next form a number up to 16383, reduced to 0..4063, so
    // chunks are 32 to 4095 bytes. Bytes 0xFF and 1 give 63 | 64 = 127, hence 159.
    c.chunkSize = 32 + ((header[1] >> 2) | (size_t{header[2]} << 6)) % 4064;
    c.filterMode = static_cast<uint8_t>(header[3] % 7);
    c.width = 1 + header[4] % 64;
    return c;
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, size_t expectedSize) {
    // The spare byte exposes a stream that is one byte too long: it still inflates with Z_OK, but
    // the size then differs in the caller's comparison. Anything longer fails in uncompress
    // itself.
    std::vector<uint8_t> out(expectedSize + 1);
    uLongf size = out.size();
    Check(uncompress(out.data(), &size, stream.data(), stream.size()) == Z_OK);
    out.resize(size);
    return out;
}

void RoundTripDeflate(const Choices& c, std::span<const uint8_t> data) {
    std::vector<uint8_t> stream;
    // The callback appends to stream by reference, so stream is declared first and outlives the
    // deflater.
    ParallelDeflate deflater(c.library, c.level, c.threads, c.chunkSize,
                             [&stream](std::span<const uint8_t> piece) {
                                 stream.insert(stream.end(), piece.begin(), piece.end());
                             });
    // Uneven writes, so chunk seams fall anywhere within a write.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 1000 + 1) {
        // Steps run 1, 4, 13, 40, 121, 364, 93 and so on, always within 1..1000, so the loop
        // advances; min trims the last write to what is left.
        deflater.Write(data.subspan(at, std::min(step, data.size() - at)));
    }
    // The stream is complete only after this call. With an empty payload no Write happens, and
    // Finish alone must still produce a stream that inflates to nothing.
    deflater.Finish();
    Check(Inflate(stream, data.size()) == std::vector<uint8_t>(data.begin(), data.end()));
}

uint32_t BigEndian(const uint8_t* p) {
    // Widening before the shift matters: a byte of 128 or more shifted by 24 as a plain int would
    // reach the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The concatenated IDAT contents, every chunk's CRC checked on the way.
std::vector<uint8_t> ImageData(const std::string& file) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    Check(file.size() >= 8 && bytes[0] == 137 && bytes[1] == 'P');
    std::vector<uint8_t> data;
    size_t at = 8;
    // Twelve bytes are the smallest chunk: length, type and CRC. The condition also keeps the
    // subtraction in the length check from wrapping below zero.
    while (at + 12 <= file.size()) {
        const uint32_t length = BigEndian(bytes + at);
        Check(length <= file.size() - at - 12);
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the 4 extra bytes.
        Check(crc32(0, bytes + at + 4, length + 4) == BigEndian(bytes + at + 8 + length));
        if (file.compare(at + 4, 4, "IDAT") == 0) {
            data.insert(data.end(), bytes + at + 8, bytes + at + 8 + length);
        }
        at += 12 + length;
    }
    // Fails on a truncated last chunk or on stray bytes after it.
    Check(at == file.size());
    return data;
}

// Takes ints so that sums don't wrap at 256. The order of comparisons in case 4 settles ties: left
// 0, up 30, upperLeft 10 give distances 20, 10 and 10, and up wins.
int Predict(uint8_t filter, int left, int up, int upperLeft) {
    switch (filter) {
        case 0:
            return 0;
        case 1:
            return left;
        case 2:
            return up;
        case 3:
            return (left + up) / 2;
        case 4: {
            const int p = left + up - upperLeft;
            const int pa = std::abs(p - left);
            const int pb = std::abs(p - up);
            const int pc = std::abs(p - upperLeft);
            return pa <= pb && pa <= pc ? left : (pb <= pc ? up : upperLeft);
        }
        default:
            std::abort();
    }
}

std::vector<uint8_t> Unfilter(const std::vector<uint8_t>& rows, size_t width, size_t height) {
    Check(rows.size() == (width + 1) * height);
    std::vector<uint8_t> indices(width * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* f = &rows[y * (width + 1)];
        uint8_t* out = &indices[y * width];
        const uint8_t* up = y > 0 ? out - width : nullptr;
        for (size_t x = 0; x < width; ++x) {
            const int left = x > 0 ? out[x - 1] : 0;
            const int above = up != nullptr ? up[x] : 0;
            const int upperLeft = up != nullptr && x > 0 ? up[x - 1] : 0;
            // Prediction uses pixels already restored, so rows and columns must go in ascending
            // order. The sum wraps modulo 256: 250 + 10 is stored as 4.
            out[x] = static_cast<uint8_t>(f[1 + x] + Predict(f[0], left, above, upperLeft));
        }
    }
    return indices;
}

void RoundTripPng(const Choices& c, std::span<const uint8_t> data) {
    const auto width = static_cast<size_t>(c.width);
    // Bytes that don't fill a row are left out: 100 bytes at width 64 make one row and leave 36
    // unused.
    const size_t height = data.size() / width;
    if (height == 0) {
        return;
    }
    std::vector<uint8_t> indices(data.begin(),
                                 data.begin() + static_cast<ptrdiff_t>(width * height));
    // With 256 entries every byte value is a valid index. The colours stay at their defaults since
    // only indices are compared.
    std::vector<PaletteEntry> palette(256);
    PngFile png;
    png.Assign(IndexedImage::FromIndices(c.width, static_cast<int32_t>(height), palette, indices));
    png.Settings().FilterMode = c.filterMode;
    png.Settings().CompressionLevel = c.level;
    png.Settings().Threads = static_cast<int32_t>(c.threads);
    png.Settings().Deflater = c.library;
    std::ostringstream file;
    png.SaveToStream(file);
    const std::vector<uint8_t> rows = Inflate(ImageData(file.str()), (width + 1) * height);
    Check(Unfilter(rows, width, height) == indices);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 5;
    if (size < kHeader) {
        return 0;
    }
    const Choices choices = Choose(data);
    const std::span<const uint8_t> payload(data + kHeader, size - kHeader);
    RoundTripDeflate(choices, payload);
    RoundTripPng(choices, payload);
    return 0;
}
