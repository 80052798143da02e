/*
 * Holds a picture in rows that it owns or borrows, and turns it into BGR rows or a BMP file. Every
 * access to pixels goes through firstRow_ and a signed stride_, so top-down and bottom-up memory
 * look alike to the callers of ScanLine. Loading parses the stream, expands run-length data,
 * converts the deeper formats and then takes over the parsed bytes without copying them. Saving
 * writes header, colour table and rows in that order, taking the rows from the last to the first.
 */
#include "imaging/Bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "files/AtomicFileWriter.h"
#include "imaging/BmpBitfields.h"
#include "imaging/BmpError.h"
#include "imaging/BmpRle.h"
#include "imaging/PixelBuffer.h"
#include "imaging/WidenIndexRow.h"

namespace orbisk::imaging {

namespace {

bool IsSupportedDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes are stored low first by shifting, so the file comes out little-endian on any host.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

std::vector<PaletteEntry> PaletteOf(const ParsedBmp& dib) {
    const BitmapInfoHeader& h = dib.header;
    uint32_t count = h.clrUsed;
    // A count of 0 means a full table at 8 bits or fewer, so 4 bits give 16 colours; at greater
    // depths it means no palette.
    if (count == 0 && h.bitCount <= 8) {
        count = 1u << h.bitCount;
    }
    // With kBiBitfields the first three entries of the colour table are channel masks, not
    // colours, and are skipped.
    const size_t first = h.compression == kBiBitfields ? 3 : 0;
    std::vector<PaletteEntry> palette(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bgr = dib.colors[first + i];
        palette[i] = {static_cast<uint8_t>(bgr >> 16), static_cast<uint8_t>(bgr >> 8),
                      static_cast<uint8_t>(bgr)};
    }
    return palette;
}

}  // namespace

Bitmap::Bitmap(int32_t width, int32_t height, int bitsPerPixel)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel) {
    // Negative sizes must be refused here: the multiplication below is unsigned and would turn
    // them into huge lengths.
    if (width < 0 || height < 0 || !IsSupportedDepth(bitsPerPixel)) {
        throw std::invalid_argument("Invalid bitmap size or depth");
    }
    const uint64_t rowLength = StoredRowLength(static_cast<uint32_t>(bitsPerPixel), width);
    ResizePixelBuffer(storage_, static_cast<size_t>(rowLength * static_cast<uint64_t>(height)));
    firstRow_ = storage_.data();
    stride_ = static_cast<ptrdiff_t>(rowLength);
}

Bitmap Bitmap::View32(int32_t width, int32_t height, uint8_t* firstRow, ptrdiff_t stride) {
    return View(width, height, 32, firstRow, stride);
}

Bitmap Bitmap::View24(int32_t width, int32_t height, uint8_t* firstRow, ptrdiff_t stride) {
    return View(width, height, 24, firstRow, stride);
}

// storage_ stays empty, so destroying the view frees nothing of the caller's. Size, stride and
// pointer are taken unchecked, and the memory must cover RowBytes() bytes in each row.
Bitmap Bitmap::View(int32_t width, int32_t height, int bitsPerPixel, uint8_t* firstRow,
                    ptrdiff_t stride) {
    Bitmap view;
    view.width_ = width;
    view.height_ = height;
    view.bitsPerPixel_ = bitsPerPixel;
    view.firstRow_ = firstRow;
    view.stride_ = stride;
    return view;
}

// The copy is laid out by the constructor, so its rows run top-down even when the source's run
// bottom-up. Only pixel bytes are copied, as a view's stride may differ from the copy's padded row
// length.
Bitmap Bitmap::Clone() const {
    Bitmap copy(width_, height_, bitsPerPixel_);
    copy.palette_ = palette_;
    for (int32_t y = 0; y < height_; ++y) {
        std::copy_n(ScanLine(y), RowBytes(), copy.ScanLine(y));
    }
    return copy;
}

// Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The product is formed
// in 64 bits so that a wide row does not overflow.
size_t Bitmap::RowBytes() const {
    return static_cast<size_t>((static_cast<uint64_t>(bitsPerPixel_) * width_ + 7) / 8);
}

void Bitmap::ReadRowAsBgr(int32_t y, uint8_t* bgr) const {
    const uint8_t* row = ScanLine(y);
    const auto width = static_cast<size_t>(width_);
    switch (bitsPerPixel_) {
        case 24:
            std::copy_n(row, 3 * width, bgr);
            return;
        case 32:
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(bgr + 3 * x, row + 4 * x, 3);
            }
            return;
        case 16:
            // Blue is in the lowest five bits, then green, then red; the top bit is ignored.
            // Scaling by 255 / 31 maps 31 to exactly 255, and 16 becomes 131 because the division
            // rounds down.
            for (size_t x = 0; x < width; ++x) {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                bgr[3 * x] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
                bgr[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x1F) * 255 / 31);
                bgr[3 * x + 2] = static_cast<uint8_t>(((v >> 10) & 0x1F) * 255 / 31);
            }
            return;
        default:
            break;
    }
    for (size_t x = 0; x < width; ++x) {
        const uint8_t index = PixelIndex(row, x, bitsPerPixel_);
        // An index past the palette is possible because a palette may have fewer colours than the
        // depth can address.
        const PaletteEntry color = index < palette_.size() ? palette_[index] : PaletteEntry{};
        bgr[3 * x] = color.blue;
        bgr[3 * x + 1] = color.green;
        bgr[3 * x + 2] = color.red;
    }
}

// The bitmap's own members are left alone until parsing, conversion and the size check are over,
// so an exception from any of these keeps the earlier picture.
void Bitmap::LoadFromStream(std::istream& stream, const BmpLimits& limits) {
    ParsedBmp dib = ReadBmp(stream, limits);
    if (dib.header.compression == kBiRle4) {
        Convert4BitRLETo4BitRGB(dib, limits);
    } else if (dib.header.compression == kBiRle8) {
        Convert8BitRLETo8BitRGB(dib, limits);
    }
    Convert16And32BitTo24Bit(dib);

    // The header is read only after the conversions, which work on dib itself, so that size, depth
    // and palette describe the bytes taken over below.
    const BitmapInfoHeader& h = dib.header;
    const int32_t height = h.height < 0 ? -h.height : h.height;
    const uint64_t rowLength = StoredRowLength(h.bitCount, h.width);
    CheckPixelBytes(dib, rowLength * static_cast<uint64_t>(height));

    // The stored rows become the bitmap's rows; a positive height means they run bottom-up.
    width_ = h.width;
    height_ = height;
    bitsPerPixel_ = h.bitCount;
    palette_ = PaletteOf(dib);
    storage_ = std::move(dib.pixelBytes);
    stride_ = static_cast<ptrdiff_t>(rowLength);
    // Taken after the move, since the pointer has to lead into the buffer that storage_ now owns.
    firstRow_ = storage_.data();
    // With 3 rows of 16 bytes, firstRow_ moves to byte 32 and the stride becomes -16, so
    // ScanLine(2) is at byte 0. A height of 0 must not get here, as it would put the pointer
    // before the buffer.
    if (h.height > 0) {
        firstRow_ += static_cast<ptrdiff_t>(height - 1) * stride_;
        stride_ = -stride_;
    }
}

void Bitmap::SaveToStream(std::ostream& stream) const {
    const uint32_t bits = static_cast<uint32_t>(bitsPerPixel_);
    const uint64_t rowLength = StoredRowLength(bits, width_);
    // An indexed bitmap without a palette still gets a full table, all black: at 8 bits that is
    // 256 entries, and the pixels start at 14 + 40 + 1024 = 1078.
    const uint32_t paletteEntries =
        bits <= 8 ? (palette_.empty() ? (1u << bits) : static_cast<uint32_t>(palette_.size())) : 0;
    const uint64_t offset = 14 + 40 + uint64_t{paletteEntries} * 4;
    const uint64_t fileSize = offset + rowLength * static_cast<uint64_t>(height_);
    // The file stores its size in 32 bits. The sum is made in 64 bits and tested before the first
    // write, so a bitmap that is too large leaves the stream untouched.
    if (fileSize > std::numeric_limits<uint32_t>::max()) {
        throw std::runtime_error("The bitmap is too large for a BMP file");
    }

    std::array<uint8_t, 54> header{};
    header[0] = 'B';
    header[1] = 'M';
    Put32(&header[2], static_cast<uint32_t>(fileSize));
    Put32(&header[10], static_cast<uint32_t>(offset));
    Put32(&header[14], 40);
    Put32(&header[18], static_cast<uint32_t>(width_));
    // A positive height tells readers that the rows run bottom-up, which the loop at the end has
    // to match.
    Put32(&header[22], static_cast<uint32_t>(height_));
    Put16(&header[26], 1);
    Put16(&header[28], bits);
    Put32(&header[34], static_cast<uint32_t>(rowLength * static_cast<uint64_t>(height_)));
    Put32(&header[38], 3780);
    Put32(&header[42], 3780);
    Put32(&header[46], palette_.empty() ? 0 : paletteEntries);
    stream.write(reinterpret_cast<const char*>(header.data()), header.size());

    std::vector<uint8_t> table(size_t{paletteEntries} * 4, 0);
    for (size_t i = 0; i < palette_.size() && i < paletteEntries; ++i) {
        table[4 * i] = palette_[i].blue;
        table[4 * i + 1] = palette_[i].green;
        table[4 * i + 2] = palette_[i].red;
    }
    stream.write(reinterpret_cast<const char*>(table.data()),
                 static_cast<std::streamsize>(table.size()));

    // One buffer serves all rows. Only its first RowBytes() bytes are overwritten, so the padding
    // stays zero: 5 pixels of 24 bits fill 15 bytes and the 16th is 0.
    std::vector<uint8_t> row(static_cast<size_t>(rowLength), 0);
    for (int32_t y = height_ - 1; y >= 0; --y) {
        std::copy_n(ScanLine(y), RowBytes(), row.data());
        stream.write(reinterpret_cast<const char*>(row.data()),
                     static_cast<std::streamsize>(row.size()));
    }
    // A failed stream stays failed, so one test here covers every write above.
    if (!stream) {
        throw std::runtime_error("Stream write error");
    }
}

void Bitmap::SaveToFile(const std::string& path) const {
    files::AtomicFileWriter::WriteStream(path,
                                         [this](std::ostream& stream) { SaveToStream(stream); });
}

}  // namespace orbisk::imaging
