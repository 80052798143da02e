/*
 * Feeds BMP files, held as strings, to the bitmap reader and compares the pixels or the error text
 * that come out. BmpBytes and MakeBmp state the bytes of a file, Load runs them through
 * LoadFromStream, and Save makes such a string from a bitmap. Decoded rows are read with Row as
 * stored bytes, with Indices as one palette index per pixel, or with ReadRowAsBgr where the two
 * sides differ in depth. File rows run bottom-up unless the height is negative, while ScanLine(0)
 * is the top row.
 */
#include "imaging/Bitmap.h"

#include <gtest/gtest.h>

#include <sstream>

#include "BmpBytes.h"
#include "imaging/BmpBitfields.h"
#include "imaging/BmpError.h"
#include "imaging/BmpRle.h"
#include "imaging/WidenIndexRow.h"

namespace orbisk::imaging {
namespace {

using testing::BmpBytes;
using testing::InfoHeader;
using testing::MakeBmp;

Bitmap Load(const std::string& bytes, const BmpLimits& limits = {}) {
    std::istringstream stream(bytes);
    Bitmap bitmap;
    bitmap.LoadFromStream(stream, limits);
    return bitmap;
}

std::string Save(const Bitmap& bitmap) {
    std::ostringstream stream;
    bitmap.SaveToStream(stream);
    return stream.str();
}

// RowBytes() leaves out the padding of the file: two 24-bit pixels give 6 bytes here where a file
// row takes 8.
std::vector<uint8_t> Row(const Bitmap& bitmap, int32_t y) {
    return {bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.RowBytes()};
}

std::vector<uint8_t> Indices(const Bitmap& bitmap, int32_t y) {
    std::vector<uint8_t> indices(static_cast<size_t>(bitmap.Width()));
    WidenIndexRow(bitmap, y, indices.data());
    return indices;
}

std::string CoreHeaderBmp(uint16_t bits, const std::vector<uint8_t>& triples,
                          const std::vector<uint8_t>& pixels) {
    // The file header takes 14 bytes, the core header 12 and a colour three, so two colours put
    // the pixels at byte 32. The three ones after the header size are width, height and planes:
    // the picture is a single pixel.
    const auto offset = static_cast<uint32_t>(14 + 12 + triples.size());
    BmpBytes b;
    b.U8('B').U8('M').U32(static_cast<uint32_t>(offset + pixels.size())).U32(0).U32(offset);
    b.U32(12).U16(1).U16(1).U16(1).U16(bits).Raw(triples).Raw(pixels);
    return b.Str();
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* message;
};

InfoHeader Rle8(int32_t width, int32_t height) {
    // The braces follow InfoHeader's member order: 8 bits, compression 1, 16 colours in use, a
    // 40-byte header. The caller therefore has to pass 16 colours, as kGreys does.
    return {width, height, 8, 1, 16, 40, {}};
}
InfoHeader Rle4(int32_t width, int32_t height) {
    return {width, height, 4, 2, 16, 40, {}};
}
const std::vector<uint32_t> kGreys(16, 0x808080);

// The pixel data check counts padded rows: 2 x 2 pixels of 24 bits need two rows of 8 bytes, and
// 12 are too few. In the file size cases the real size is 54 + 4 = 58. A delta of -4 makes it 54,
// which leaves no pixel bytes; -5 makes it 53, before the pixels, which is a different error.
TEST(BitmapLoad, RejectsBadFilesWithTheirMessages) {
    // The default header describes one 24-bit pixel, whose row is padded to four bytes, so the
    // file is good until the byte below is overwritten.
    std::string notBm = MakeBmp({}, {}, {0, 0, 0, 0});
    notBm[0] = 'X';
    std::string badHeaderSize = MakeBmp({}, {}, {0, 0, 0, 0});
    // Byte 14 is the low byte of the header size, the first field after the file header, so 40
    // becomes 20.
    badHeaderSize[14] = 20;
    // In the run-length cases a first byte of 0 introduces a command: 0 ends the line, 1 ends the
    // bitmap, 2 moves by the next two bytes, and a larger number starts a literal of that length.
    // The position just below the last row may be reached but not used. With two rows, a move by 2
    // passes and the literal after it fails with error 3, while a move by 3 fails at once with
    // error 2.
    const std::vector<BadFile> cases = {
        {"not BM", notBm, "LoadDIBFromStream: File type is invalid"},
        {"header size 20", badHeaderSize, "LoadDIBFromStream: Invalid Bitmap Header Size"},
        {"core header of 16 bits", CoreHeaderBmp(16, {}, {0, 0, 0, 0}),
         "TBigBitmap.LoadFromStream: Invalid BitCount"},
        {"info header of 2 bits", MakeBmp({1, 1, 2, 0, 0, 40, {}}, {0, 0, 0, 0}, {0, 0, 0, 0}),
         "LoadDIBFromStream: Invalid BitCout"},
        {"bit fields with a zero mask",
         MakeBmp({1, 1, 16, 3, 0, 40, {}}, {0x7C00, 0, 0x1F}, {0, 0, 0, 0}),
         "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"RLE8 on 4 bits", MakeBmp({2, 1, 4, 1, 0, 40, {}}, kGreys, {0, 1}),
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {"RLE4 on 8 bits", MakeBmp({2, 1, 8, 2, 16, 40, {}}, kGreys, {0, 1}),
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {"RLE8 end of line below the last row", MakeBmp(Rle8(4, 2), kGreys, {0, 0, 0, 0, 0, 0}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 1"},
        {"RLE8 move past the right edge", MakeBmp(Rle8(4, 2), kGreys, {0, 2, 5, 0, 0, 1}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 2"},
        {"RLE8 move below the last row", MakeBmp(Rle8(4, 2), kGreys, {0, 2, 0, 3, 0, 1}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 2"},
        {"RLE8 literal too long", MakeBmp(Rle8(4, 2), kGreys, {0, 5, 1, 2, 3, 4, 5, 0}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 3"},
        {"RLE8 literal below the last row",
         MakeBmp(Rle8(4, 2), kGreys, {0, 2, 0, 2, 0, 3, 1, 2, 3, 0}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 3"},
        {"RLE8 run too long", MakeBmp(Rle8(4, 2), kGreys, {5, 7, 0, 1}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 4"},
        {"RLE8 run below the last row", MakeBmp(Rle8(4, 1), kGreys, {0, 0, 1, 7, 0, 1}),
         "Convert8BitRLETo8BitRGB: Bad RLE Data 4"},
        {"RLE4 end of line below the last row", MakeBmp(Rle4(3, 1), kGreys, {0, 0, 0, 0}),
         "Convert4BitRLETo4BitRGB: Bad RLE Data 5"},
        {"RLE4 move past the even width", MakeBmp(Rle4(3, 1), kGreys, {0, 2, 5, 0, 0, 1}),
         "Convert4BitRLETo4BitRGB: Bad RLE Data 6"},
        {"RLE4 literal too long", MakeBmp(Rle4(3, 1), kGreys, {0, 5, 0x12, 0x34, 0x50, 0}),
         "Convert4BitRLETo4BitRGB: Bad RLE Data 7"},
        {"RLE4 run too long", MakeBmp(Rle4(3, 1), kGreys, {5, 0x12, 0, 1}),
         "Convert4BitRLETo4BitRGB: Bad RLE Data 8"},
        {"RLE8 input ends inside a literal", MakeBmp(Rle8(4, 2), kGreys, {0, 3, 1, 2}),
         "Convert8BitRLETo8BitRGB: RLE data ends early"},
        {"RLE8 input ends without end of bitmap", MakeBmp(Rle8(4, 2), kGreys, {2, 7}),
         "Convert8BitRLETo8BitRGB: RLE data ends early"},
        {"RLE4 input ends inside a move", MakeBmp(Rle4(4, 2), kGreys, {0, 2, 1}),
         "Convert4BitRLETo4BitRGB: RLE data ends early"},
        {"24-bit rows missing", MakeBmp({2, 2, 24, 0, 0, 40, {}}, {}, std::vector<uint8_t>(12)),
         "LoadDIBFromStream: The pixel data is shorter than the image needs"},
        {"32-bit rows missing", MakeBmp({2, 2, 32, 0, 0, 40, {}}, {}, std::vector<uint8_t>(12)),
         "LoadDIBFromStream: The pixel data is shorter than the image needs"},
        {"16-bit rows missing", MakeBmp({3, 2, 16, 0, 0, 40, {}}, {}, std::vector<uint8_t>(8)),
         "LoadDIBFromStream: The pixel data is shorter than the image needs"},
        {"file size beyond the end", MakeBmp({1, 1, 24, 0, 0, 40, {}}, {}, {1, 2, 3, 0}, 100),
         "LoadDIBFromStream: Stream read error (the file ends too early)"},
        {"file size at the pixels", MakeBmp({1, 1, 24, 0, 0, 40, {}}, {}, {1, 2, 3, 0}, -4),
         "LoadDIBFromStream: The pixel data is shorter than the image needs"},
        {"file size before the pixels", MakeBmp({1, 1, 24, 0, 0, 40, {}}, {}, {1, 2, 3, 0}, -5),
         "LoadDIBFromStream: Invalid file size"},
        {"header cut short", MakeBmp({}, {}, {0, 0, 0, 0}).substr(0, 30),
         "LoadDIBFromStream: Stream read error (the file ends too early)"},
        {"palette cut short", MakeBmp({1, 1, 8, 0, 0, 40, {}}, {}, {}).substr(0, 60),
         "LoadDIBFromStream: Stream read error (the file ends too early)"},
        {"negative width", MakeBmp({-1, 1, 24, 0, 0, 40, {}}, {}, {0, 0, 0, 0}),
         "LoadDIBFromStream: Invalid image size"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Load(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const BmpError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BitmapLoad, RefusesRunLengthDataThatClaimsAHugePicture) {
    // The header claims 3.6 billion pixels and the data is just the two bytes that end the bitmap.
    // Run-length data may leave pixels out, so its length cannot show that the claim is false.
    const std::string bomb = MakeBmp(Rle8(60000, 60000), kGreys, {0, 1});
    try {
        Load(bomb, BmpLimits{1 << 20, 1u << 24, uint64_t{1} << 40, 0});
        ADD_FAILURE() << "no error";
    } catch (const BmpError& e) {
        EXPECT_STREQ(e.what(), "Convert8BitRLETo8BitRGB: Image is too large");
    }
    // No pixel bytes at all, but two billion empty rows.
    try {
        // Rows of width 0 need no bytes, so a check for short pixel data cannot catch this; the
        // count of rows must be limited too, here by the default limits.
        Load(MakeBmp({0, 0x7FFFFFFF, 24, 0, 0, 40, {}}, {}, {}));
        ADD_FAILURE() << "no error";
    } catch (const BmpError& e) {
        EXPECT_STREQ(e.what(), "LoadDIBFromStream: Image is too large");
    }
}

// A 5 x 3 picture at every depth goes through the writer and back through the reader.
TEST(BitmapLoad, ReadsBackWhatTheWriterWroteAtEveryDepth) {
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        Bitmap bitmap(5, 3, bits);
        if (bits <= 8) {
            std::vector<PaletteEntry> palette(size_t{1} << bits);
            for (size_t i = 0; i < palette.size(); ++i) {
                // The three channels get different values so that a swap shows; i * 3 wraps at
                // 256, and entry 100 gets 44.
                palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i * 3)};
            }
            bitmap.SetPalette(palette);
        }
        for (int32_t y = 0; y < 3; ++y) {
            for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
                bitmap.ScanLine(y)[i] = static_cast<uint8_t>(37 * y + 11 * i + 5);
            }
        }
        const std::string file = Save(bitmap);
        const Bitmap back = Load(file);
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 3);
        // The reader widens 16- and 32-bit pixels to 24 bits, so these can be compared through
        // ReadRowAsBgr but not by their raw rows.
        EXPECT_EQ(back.BitsPerPixel(), bits == 16 || bits == 32 ? 24 : bits);
        EXPECT_EQ(back.Palette(), bitmap.Palette());
        for (int32_t y = 0; y < 3; ++y) {
            std::vector<uint8_t> expected(15);
            bitmap.ReadRowAsBgr(y, expected.data());
            std::vector<uint8_t> actual(15);
            back.ReadRowAsBgr(y, actual.data());
            EXPECT_EQ(actual, expected) << "row " << y;
            // Whole bytes are 5 * bits / 8 rounded down: 2 at 4 bits, since the third byte is half
            // padding, and 0 at 1 bit, where the colours above are the sole check.
            if (bits != 16 && bits != 32) {
                // Padding bits of the last byte are not compared.
                const size_t whole = static_cast<size_t>(5 * bits / 8);
                const std::vector<uint8_t> read = Row(back, y);
                const std::vector<uint8_t> written = Row(bitmap, y);
                EXPECT_TRUE(std::equal(read.begin(), read.begin() + whole, written.begin()));
            }
        }
        // File size and pixel offset agree with the layout.
        const auto u32 = [&](size_t at) {
            // BMP numbers are little-endian. The cast to uint8_t comes first because a signed char
            // with its top bit set would otherwise spread ones over the higher bytes.
            return static_cast<uint32_t>(static_cast<uint8_t>(file[at])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24;
        };
        EXPECT_EQ(u32(2), file.size());
        // The two headers take 54 bytes and a palette entry 4, so the pixels start at 62 for 1 bit
        // and at 1078 for 8 bits.
        EXPECT_EQ(u32(10), 54 + (bits <= 8 ? 4u << bits : 0u));
    }
}

TEST(BitmapLoad, WidensSixteenBitPixelsThroughTheMasks) {
    struct Case {
        const char* name;
        InfoHeader header;
        std::vector<uint32_t> colors;
        uint16_t pixel;
        std::vector<uint8_t> bgr;
    };
    // Widening rounds down: 16 * 255 / 31 is 131.6 and gives 131, and 32 * 255 / 63 is 129.5 and
    // gives 129. Repeating the top bits instead would give 132 and 130, so the two methods are not
    // interchangeable.
    const std::vector<Case> cases = {
        // 5-5-5 without bit fields: 31 becomes 255 and 16 becomes 131.
        {"5-5-5", {1, 1, 16, 0, 0, 40, {}}, {}, (31 << 10) | (16 << 5), {0, 131, 255}},
        // 5-6-5 through bit fields: the 6-bit green 32 becomes 129.
        {"5-6-5", {1, 1, 16, 3, 0, 40, {}}, {0xF800, 0x7E0, 0x1F}, (32 << 5) | 31, {255, 129, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = Load(
            MakeBmp(c.header, c.colors,
                    {static_cast<uint8_t>(c.pixel), static_cast<uint8_t>(c.pixel >> 8), 0, 0}));
        EXPECT_EQ(bitmap.BitsPerPixel(), 24);
        EXPECT_EQ(Row(bitmap, 0), c.bgr);
    }
}

TEST(BitmapLoad, TakesTheMasksOfALongHeaderAndKeepsRedGreenBlueOfThirtyTwoBits) {
    // A 108-byte header whose masks put red in the low byte: the masks must come from the header.
    InfoHeader h{2, 1, 32, 3, 0, 108, {0xFF, 0xFF00, 0xFF0000}};
    // The masks are listed red, green, blue, so of the bytes 10, 20, 30, 99 the red one is 10,
    // which comes last in a row. The colour area is empty, which leaves the header as the one
    // source of masks.
    const Bitmap bitmap = Load(MakeBmp(h, {}, {10, 20, 30, 99, 40, 50, 60, 99}));
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));

    // Without bit fields a 32-bit pixel keeps its blue, green and red bytes exactly.
    const Bitmap plain =
        Load(MakeBmp({2, 1, 32, 0, 0, 40, {}}, {}, {1, 2, 3, 4, 250, 251, 252, 253}));
    EXPECT_EQ(Row(plain, 0), (std::vector<uint8_t>{1, 2, 3, 250, 251, 252}));
}

TEST(BitmapLoad, TopDownAndBottomUpGiveTheSamePicture) {
    const std::vector<uint8_t> top = {1, 1, 1, 2, 2, 2, 0, 0};
    const std::vector<uint8_t> bottom = {3, 3, 3, 4, 4, 4, 0, 0};
    std::vector<uint8_t> topDownRows = top;
    topDownRows.insert(topDownRows.end(), bottom.begin(), bottom.end());
    std::vector<uint8_t> bottomUpRows = bottom;
    bottomUpRows.insert(bottomUpRows.end(), top.begin(), top.end());
    // A negative height marks a file whose first row is the top one; Height() must come out as 2
    // in both cases.
    const Bitmap topDown = Load(MakeBmp({2, -2, 24, 0, 0, 40, {}}, {}, topDownRows));
    const Bitmap bottomUp = Load(MakeBmp({2, 2, 24, 0, 0, 40, {}}, {}, bottomUpRows));
    for (const Bitmap* b : {&topDown, &bottomUp}) {
        EXPECT_EQ(b->Height(), 2);
        EXPECT_EQ(Row(*b, 0), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
        EXPECT_EQ(Row(*b, 1), (std::vector<uint8_t>{3, 3, 3, 4, 4, 4}));
    }
}

TEST(BitmapLoad, ReadsCoreHeaders) {
    const std::string truecolor = CoreHeaderBmp(24, {}, {7, 8, 9, 0});
    std::istringstream stream(truecolor);
    const ParsedBmp dib = ReadBmp(stream);
    // A core header has no resolution fields, so the reader has to fill these in itself.
    EXPECT_EQ(dib.header.xPelsPerMeter, 3780);
    EXPECT_EQ(dib.header.yPelsPerMeter, 3780);
    EXPECT_EQ(dib.header.clrUsed, 0u);
    const Bitmap bitmap = Load(truecolor);
    EXPECT_TRUE(bitmap.Palette().empty());
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{7, 8, 9}));

    const Bitmap mono = Load(CoreHeaderBmp(1, {0, 0, 255, 255, 255, 255}, {0x80, 0, 0, 0}));
    ASSERT_EQ(mono.Palette().size(), 2u);
    // A palette triple is stored blue first, so 0, 0, 255 is pure red, and PaletteEntry lists red
    // first.
    EXPECT_EQ(mono.Palette()[0], (PaletteEntry{255, 0, 0}));
    // The highest bit is the leftmost pixel, so 0x80 selects entry 1.
    EXPECT_EQ(Indices(mono, 0), (std::vector<uint8_t>{1}));
}

TEST(BitmapLoad, ExpandsEightBitRunLengthData) {
    // Run of two, literal of three with its pad byte, end of line, move (1, 1), run of two, end.
    const std::vector<uint8_t> rle = {2, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1};
    // After the end of line the position is (0, 1), and the move takes it to (1, 2), so the run of
    // sevens lands in the third stored row, the top of the picture. The second row is jumped over
    // whole; pixels that no command reaches keep index 0.
    const Bitmap bitmap = Load(MakeBmp(Rle8(5, 3), kGreys, rle));
    EXPECT_EQ(bitmap.BitsPerPixel(), 8);
    // Stored rows run bottom-up: the first decoded row is the bottom one.
    EXPECT_EQ(Indices(bitmap, 2), (std::vector<uint8_t>{9, 9, 1, 2, 3}));
    EXPECT_EQ(Indices(bitmap, 1), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Indices(bitmap, 0), (std::vector<uint8_t>{0, 7, 7, 0, 0}));
}

TEST(BitmapLoad, ExpandsFourBitRunLengthData) {
    // Run of three from the pair (1, 2), run of two from (3, 4), end of line, move (1, 0),
    // literal of three (5, 6, 7) in two bytes, end.
    const std::vector<uint8_t> rle = {3, 0x12, 2, 0x34, 0, 0, 0, 2, 1, 0, 0, 3, 0x56, 0x70, 0, 1};
    // The negative height makes the first decoded row the top one. A run alternates the two
    // nibbles of its pair, high one first, so three from 0x12 give 1, 2, 1 and the next run starts
    // afresh with 3. The literal's last nibble is unused, and its two bytes need no padding.
    const Bitmap bitmap = Load(MakeBmp(Rle4(5, -2), kGreys, rle));
    EXPECT_EQ(bitmap.BitsPerPixel(), 4);
    EXPECT_EQ(bitmap.Palette().size(), 16u);
    EXPECT_EQ(Indices(bitmap, 0), (std::vector<uint8_t>{1, 2, 1, 3, 4}));
    EXPECT_EQ(Indices(bitmap, 1), (std::vector<uint8_t>{0, 5, 6, 7, 0}));

    // The bounds use the width rounded up to even: four pixels fit a row of three.
    const Bitmap odd = Load(MakeBmp(Rle4(3, 1), kGreys, {4, 0x12, 0, 1}));
    EXPECT_EQ(Indices(odd, 0), (std::vector<uint8_t>{1, 2, 1}));
}

// Found by the fuzzer: an image without rows must survive the writer and the reader.
TEST(Bitmap, EmptyImagesReadBackAsWritten) {
    for (const auto& [width, height] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{0, 0}}) {
        const Bitmap back = Load(Save(Bitmap(width, height, 24)));
        EXPECT_EQ(back.Width(), width);
        EXPECT_EQ(back.Height(), height);
    }
}

TEST(Bitmap, ViewShowsAScreenGrabWithoutCopyingIt) {
    std::vector<uint8_t> grab = {1, 2, 3, 255, 4,  5,  6,  255, 0, 0, 0, 0,
                                 7, 8, 9, 255, 10, 11, 12, 255, 0, 0, 0, 0};
    // The stride is 12 bytes although two pixels fill 8, so the view must step by the stride and
    // not by the width. It points into grab, which therefore has to outlive it.
    const Bitmap view = Bitmap::View32(2, 2, grab.data(), 12);
    EXPECT_EQ(view.ScanLine(1), grab.data() + 12);
    const Bitmap back = Load(Save(view));
    EXPECT_EQ(Row(back, 0), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Row(back, 1), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12}));
}

}  // namespace
}  // namespace orbisk::imaging
