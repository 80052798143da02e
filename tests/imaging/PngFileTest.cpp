/*
 * Tests the PNG writer by taking its output apart again. Small images are built from palette
 * indices or bitmaps, written to a string or a file, split into chunks with their checksums
 * verified, and inflated back to filtered rows, which are compared with the source pixels. Random
 * pixels come from fixed seeds, so runs repeat. Further tests cover settings out of range,
 * progress reports, output on several threads and failed saves, and some hand the files to
 * pngcheck, ImageMagick or a separate decoder, so that the writer is not judged by this reader
 * alone.
 */
#include "imaging/PngFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "imaging/PngRowFilters.h"
#include "support/DecodedPicture.h"

namespace orbisk::imaging {
namespace {

namespace fs = std::filesystem;

// The length and checksum are not kept, since Chunks checks them while splitting.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// PNG stores its integers with the highest byte first: 0, 0, 177, 143 is 177 * 256 + 143 = 45455.
// The casts come before the shifts because a byte promotes to a signed int, which a shift by 24
// could overflow.
uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Splits a PNG file into chunks, checking the signature and every CRC.
std::vector<Chunk> Chunks(const std::string& file) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const std::vector<uint8_t> signature = {137, 80, 78, 71, 13, 10, 26, 10};
    EXPECT_TRUE(file.size() >= 8 && std::equal(signature.begin(), signature.end(), bytes));
    std::vector<Chunk> chunks;
    // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum. The walk
    // starts behind the 8-byte signature.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian(bytes + at);
        Chunk c{file.substr(at + 4, 4), {bytes + at + 8, bytes + at + 8 + length}};
        // The checksum covers the type and the data but not the length field, hence the start at
        // +4 and the 4 extra bytes.
        const uLong crc = crc32(0, bytes + at + 4, length + 4);
        EXPECT_EQ(BigEndian(bytes + at + 8 + length), crc) << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

std::vector<std::string> Types(const std::vector<Chunk>& chunks) {
    std::vector<std::string> types;
    for (const Chunk& c : chunks) {
        types.push_back(c.type);
    }
    return types;
}

// The chunk types with each run of IDAT chunks as one.
std::vector<std::string> Layout(const std::vector<Chunk>& chunks) {
    std::vector<std::string> layout;
    for (const Chunk& c : chunks) {
        // The number of IDAT chunks depends on how well the data compresses, so layouts are
        // compared without it. IDAT chunks separated by another type would still appear twice.
        if (c.type != "IDAT" || layout.empty() || layout.back() != "IDAT") {
            layout.push_back(c.type);
        }
    }
    return layout;
}

// The filtered rows: the IDAT contents inflated.
std::vector<uint8_t> Inflate(const std::vector<Chunk>& chunks, size_t expectedSize) {
    // The IDAT chunks are pieces of one zlib stream, cut without regard to rows, so they have to
    // be joined before inflating.
    std::vector<uint8_t> compressed;
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT") {
            compressed.insert(compressed.end(), c.data.begin(), c.data.end());
        }
    }
    // One spare byte lets a stream that is a byte too long show up in the returned size; a longer
    // one fails with Z_BUF_ERROR. The returned rows may therefore differ in size from
    // expectedSize, and callers compare them.
    std::vector<uint8_t> raw(expectedSize + 1);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, compressed.data(), compressed.size()), Z_OK);
    raw.resize(size);
    return raw;
}

std::string Write(const PngFile& png) {
    std::ostringstream stream;
    png.SaveToStream(stream);
    return stream.str();
}

// The settings most tests share: adaptive filtering (mode 0) and the highest zlib level, neither
// of which is the default. Tests change single settings afterwards.
PngFile CaptureWriter(IndexedImage image) {
    PngFile png;
    png.Assign(std::move(image));
    png.Settings().AlphaChannel = false;
    png.Settings().FilterMode = 0;
    png.Settings().CompressionLevel = 9;
    return png;
}

// Draws each index below colors, which must be 1 to 256 to fit a byte. The palette entries all
// stay at their default because the tests using this look at indices, not colours.
IndexedImage RandomImage(int32_t width, int32_t height, int colors, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint8_t& i : indices) {
        i = static_cast<uint8_t>(random() % static_cast<uint32_t>(colors));
    }
    std::vector<PaletteEntry> palette(static_cast<size_t>(colors));
    return IndexedImage::FromIndices(width, height, palette, indices);
}

TEST(PngFile, OnePixelImageHasTheWritersChunkLayout) {
    const PngFile png = CaptureWriter(IndexedImage::FromIndices(1, 1, {{10, 20, 30}}, {0}));
    // The times taken on either side of the write bracket the value that tIME may hold.
    const std::time_t before = std::time(nullptr);
    const std::vector<Chunk> chunks = Chunks(Write(png));
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(Types(chunks), (std::vector<std::string>{"IHDR", "tIME", "tEXt", "tpNG", "gAMA",
                                                       "PLTE", "IDAT", "IEND"}));
    // Width 1 and height 1 in four bytes each, then 8 bits a sample, colour type 3 for a palette,
    // and zeros for compression, filter method and no interlacing.
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 3, 0, 0, 0}));
    const std::string software = "Software";
    std::vector<uint8_t> text(software.begin(), software.end());
    // A tEXt chunk is a keyword, a zero byte and the text: 8 + 1 + 14 = 23 bytes.
    text.push_back(0);
    const std::string version = "QRVPNG ver 3.4";
    text.insert(text.end(), version.begin(), version.end());
    EXPECT_EQ(chunks[2].data, text);
    EXPECT_EQ(chunks[2].data.size(), 23u);
    EXPECT_EQ(chunks[3].data, (std::vector<uint8_t>{'Q', 'R', 'V', '3', 0, 0, 0, 0}));
    // gAMA holds the gamma times 100,000, so the default 0.45455 becomes 45455.
    EXPECT_EQ(BigEndian(chunks[4].data.data()), 45455u);
    EXPECT_EQ(chunks[5].data, (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_TRUE(chunks[7].data.empty());
    // The only row is its filter byte, 0 for none, followed by the one index.
    EXPECT_EQ(Inflate(chunks, 2), (std::vector<uint8_t>{0, 0}));

    // tIME holds UTC, not local time.
    const std::vector<uint8_t>& t = chunks[1].data;
    ASSERT_EQ(t.size(), 7u);
    std::tm written{};
    // std::tm counts years from 1900 and months from 0, while tIME holds the full year and months
    // from 1.
    written.tm_year = ((t[0] << 8) | t[1]) - 1900;
    written.tm_mon = t[2] - 1;
    written.tm_mday = t[3];
    written.tm_hour = t[4];
    written.tm_min = t[5];
    written.tm_sec = t[6];
    // timegm reads the fields as UTC, where mktime would apply the local zone and hide a time
    // written in it.
    const std::time_t asUtc = timegm(&written);
    EXPECT_GE(asUtc, before);
    EXPECT_LE(asUtc, after);
}

TEST(PngFile, CommentIsWrittenBeforeSoftwareOnlyWhenSet) {
    PngFile png = CaptureWriter(IndexedImage::FromIndices(1, 1, {{0, 0, 0}}, {0}));
    png.Settings().Comment = "capture";
    const std::vector<Chunk> chunks = Chunks(Write(png));
    ASSERT_EQ(Types(chunks)[2], "tEXt");
    // The length is given because the zero byte would otherwise end the literal: 7 + 1 + 7 = 15.
    EXPECT_EQ(std::string(chunks[2].data.begin(), chunks[2].data.end()),
              std::string("Comment\0capture", 15));
    EXPECT_EQ(Types(chunks)[3], "tEXt");
}

TEST(PngFile, SmallPalettesStillWriteEightBitsAndTheirOwnPlteSize) {
    const PngFile png = CaptureWriter(
        IndexedImage::FromIndices(3, 2, {{0, 0, 0}, {255, 255, 255}}, {0, 1, 0, 1, 1, 0}));
    const std::vector<Chunk> chunks = Chunks(Write(png));
    // Byte 8 of IHDR, after the two four-byte sizes, is the bit depth. Two colours would fit in
    // one bit, but the writer keeps 8.
    EXPECT_EQ(chunks[0].data[8], 8);
    EXPECT_EQ(chunks[5].type, "PLTE");
    // Three bytes for each of the two colours; the palette is not padded to 256 entries.
    EXPECT_EQ(chunks[5].data.size(), 6u);
    // Narrow images hold at most 8 distinct bytes per row: every row is written unfiltered.
    EXPECT_EQ(Inflate(chunks, 8), (std::vector<uint8_t>{0, 0, 1, 0, 0, 1, 1, 0}));
}

TEST(PngFile, FilterModesChooseEachRowsFilter) {
    // Row 0 is a ramp (Sub turns it into threes), rows 1 and 2 are the same noise (Up turns row 2
    // into zeros), row 3 is flat, row 4 is other noise.
    const int32_t width = 64;
    std::vector<uint8_t> indices;
    for (int i = 0; i < width; ++i) {
        // The largest value is 63 * 3 = 189, so the ramp never wraps and each step is exactly 3.
        indices.push_back(static_cast<uint8_t>(i * 3));
    }
    std::mt19937 random(7);
    std::vector<uint8_t> noise;
    for (int i = 0; i < width; ++i) {
        noise.push_back(static_cast<uint8_t>(random()));
    }
    indices.insert(indices.end(), noise.begin(), noise.end());
    indices.insert(indices.end(), noise.begin(), noise.end());
    indices.insert(indices.end(), width, 9);
    for (int i = 0; i < width; ++i) {
        indices.push_back(static_cast<uint8_t>(random()));
    }
    // The noise uses all byte values, so the palette needs 256 entries for every index to be in
    // range.
    const IndexedImage image =
        IndexedImage::FromIndices(width, 5, std::vector<PaletteEntry>(256), indices);
    // Returns the filter type of each row under the given mode: the first of every width + 1 = 65
    // bytes. It starts from the default settings and sets the mode alone.
    auto filterBytes = [&](uint8_t mode) {
        PngFile png;
        png.Assign(image);
        png.Settings().FilterMode = mode;
        const std::vector<uint8_t> rows = Inflate(Chunks(Write(png)), 5 * (width + 1));
        std::vector<uint8_t> filters;
        for (size_t r = 0; r < 5; ++r) {
            filters.push_back(rows[r * (width + 1)]);
        }
        return filters;
    };
    EXPECT_EQ(filterBytes(1), (std::vector<uint8_t>(5, 0)));
    EXPECT_EQ(filterBytes(6), (std::vector<uint8_t>(5, 0)));
    // Modes 2 to 5 force one filter on all rows, and the filter's number is the mode less one:
    // mode 2 gives Sub (1), mode 5 gives Paeth (4).
    for (uint8_t mode = 2; mode <= 5; ++mode) {
        EXPECT_EQ(filterBytes(mode), (std::vector<uint8_t>(5, mode - 1)));
    }
    // Rows 1 and 4 are noise with nothing similar above them, so no filter is clearly best and
    // their choice is left unchecked.
    const std::vector<uint8_t> adaptive = filterBytes(0);
    EXPECT_EQ(adaptive[0], kFilterSub);
    EXPECT_EQ(adaptive[2], kFilterUp);
    EXPECT_EQ(adaptive[3], kFilterNone);
}

TEST(PngFile, WrittenRowsUnfilterToTheImage) {
    const IndexedImage image = RandomImage(37, 23, 5, 3);
    for (uint8_t mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(int{mode});
        PngFile png;
        png.Assign(image);
        png.Settings().FilterMode = mode;
        // Each row is a filter byte and 37 indices, so 23 rows take 23 * 38 = 874 bytes.
        const std::vector<uint8_t> rows = Inflate(Chunks(Write(png)), 23 * 38);
        ASSERT_EQ(rows.size(), 23u * 38);
        // Undo the filters as a PNG reader does.
        std::vector<uint8_t> previous(37, 0);
        for (int32_t y = 0; y < 23; ++y) {
            const uint8_t* f = &rows[static_cast<size_t>(y) * 38];
            std::vector<uint8_t> raw(37);
            for (size_t i = 0; i < 37; ++i) {
                // Neighbours come from rows already restored, not from filtered bytes. With one
                // byte a pixel the left neighbour is the byte before; outside the image they count
                // as 0, which is why previous starts as zeros.
                const int left = i > 0 ? raw[i - 1] : 0;
                const int up = previous[i];
                const int upperLeft = i > 0 ? previous[i - 1] : 0;
                int predictor = 0;
                switch (f[0]) {
                    case 1:
                        predictor = left;
                        break;
                    case 2:
                        predictor = up;
                        break;
                    case 3:
                        // The sum is taken as int, so 200 + 100 halves to 150 instead of wrapping
                        // at 256 first.
                        predictor = (left + up) / 2;
                        break;
                    case 4: {
                        const int p = left + up - upperLeft;
                        const int pa = std::abs(p - left), pb = std::abs(p - up),
                                  pc = std::abs(p - upperLeft);
                        // Paeth picks the neighbour nearest to p, and ties go to left, then up, an
                        // order that writer and reader must share. With left 10, up 20 and upper
                        // left 15, p is 15, so the upper left wins.
                        predictor = pa <= pb && pa <= pc ? left : (pb <= pc ? up : upperLeft);
                        break;
                    }
                    default:
                        break;
                }
                // Filtering works modulo 256, so the cast is part of the method: 250 + 10 gives 4.
                raw[i] = static_cast<uint8_t>(f[1 + i] + predictor);
            }
            std::vector<uint8_t> expected(37);
            image.ReadRow(y, expected.data());
            ASSERT_EQ(raw, expected) << "row " << y;
            previous = raw;
        }
    }
}

TEST(PngFile, CompressedDataIsCutIntoFullIdatChunksWithoutAnEmptyOne) {
    // Stored (level 0) deflate grows by one byte per input byte, so a width can be found whose
    // zlib stream is exactly 65,536 bytes.
    for (int32_t width = 65400; width < 65600; ++width) {
        const IndexedImage image = RandomImage(width, 1, 256, 11);
        PngFile png;
        png.Assign(image);
        png.Settings().CompressionLevel = 0;
        const std::vector<Chunk> chunks = Chunks(Write(png));
        size_t total = 0;
        std::vector<size_t> sizes;
        for (const Chunk& c : chunks) {
            if (c.type == "IDAT") {
                sizes.push_back(c.data.size());
                total += c.data.size();
            }
        }
        // Every chunk but the last has to be filled to the default IDATSize.
        for (size_t i = 0; i + 1 < sizes.size(); ++i) {
            ASSERT_EQ(sizes[i], 32768u);
        }
        ASSERT_GT(sizes.back(), 0u);
        // 65,536 is exactly twice 32,768, the case where a writer that flushes on full chunks
        // could add an empty one at the end. The search stops once that case has been tested.
        if (total == 65536) {
            EXPECT_EQ(sizes, (std::vector<size_t>{32768, 32768}));
            return;
        }
    }
    // Without this the test would pass even if no width ever reached the exact size.
    FAIL() << "no width gave exactly 65,536 compressed bytes";
}

TEST(PngFile, ReportsProgressByRows) {
    PngFile png = CaptureWriter(RandomImage(10, 600, 4, 1));
    std::vector<std::pair<int32_t, int32_t>> reports;
    png.SetProgress([&](int32_t done, int32_t rows) { reports.emplace_back(done, rows); });
    Write(png);
    // A report comes after every 256 rows and one at the end for the remaining 88, so the last
    // always states all rows as done.
    EXPECT_EQ(reports,
              (std::vector<std::pair<int32_t, int32_t>>{{256, 600}, {512, 600}, {600, 600}}));
}

TEST(PngFile, SettingsHaveTheirDefaults) {
    // Built directly, because CaptureWriter changes the filter mode and compression level.
    const PngFile png;
    EXPECT_EQ(png.Settings().IDATSize, 32768);
    EXPECT_EQ(png.Settings().CompressionLevel, -1);
    EXPECT_EQ(png.Settings().FilterMode, 1);
    EXPECT_EQ(png.Settings().Threads, 0);
    EXPECT_EQ(png.Settings().Deflater, DeflateLibrary::Libdeflate);
    EXPECT_FALSE(png.Settings().AlphaChannel);
    EXPECT_FALSE(png.Settings().Interlaced);
    EXPECT_DOUBLE_EQ(png.Settings().Gamma, 0.45455);
    EXPECT_TRUE(png.Settings().Comment.empty());
}

TEST(PngFile, IdatSizeOutOfRangeStopsBeforeTheFirstByte) {
    // The nearest values outside the range; the loop below takes 256 and 100,000 themselves, which
    // are allowed.
    for (const int32_t size : {255, 100001}) {
        PngFile png = CaptureWriter(IndexedImage::FromIndices(1, 1, {{0, 0, 0}}, {0}));
        png.Settings().IDATSize = size;
        std::ostringstream stream;
        try {
            png.SaveToStream(stream);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
        }
        // The setting must be checked before even the signature goes out, or the caller would be
        // left with the start of a file.
        EXPECT_TRUE(stream.str().empty());
    }
    for (const int32_t size : {256, 100000}) {
        // 160,000 random indices over 256 values hardly compress, so even the largest size allowed
        // is filled by the first chunk.
        PngFile png = CaptureWriter(RandomImage(400, 400, 256, 5));
        png.Settings().IDATSize = size;
        // Chunk 6 is the first IDAT, after IHDR, tIME, tEXt, tpNG, gAMA and PLTE.
        EXPECT_EQ(Chunks(Write(png))[6].data.size(), static_cast<size_t>(size));
    }
}

// Pixels with runs and repeats, as on a captured page, so the adaptive filter choice varies.
IndexedImage PageLikeImage(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t at = 0; at < indices.size();) {
        // Runs are 1 to 30 pixels long and carry on over row ends; the last one is cut to what is
        // left of the image.
        const size_t run = std::min<size_t>(1 + random() % 30, indices.size() - at);
        std::fill_n(indices.begin() + static_cast<ptrdiff_t>(at), run,
                    static_cast<uint8_t>(random() % 200));
        at += run;
    }
    // Entry i is grey i, which lets a test compare decoded grey values with indices directly.
    // Indices stay below 200 to match.
    std::vector<PaletteEntry> palette(200);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    }
    return IndexedImage::FromIndices(width, height, palette, indices);
}

PngFile CaptureWriterOnThreads(const IndexedImage& image, int32_t threads) {
    PngFile png = CaptureWriter(image);
    png.Settings().Threads = threads;
    return png;
}

TEST(PngFile, ThreadedWriterInflatesToTheSingleThreadedRows) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // The reference is zlib on one thread. 262,144 bytes a deflate chunk: 1,001-byte rows put
    // the seams inside rows.
    const Case cases[] = {
        {"one row", 700, 1},
        {"fewer rows than a chunk", 300, 200},
        {"one row wider than a chunk", 600000, 1},
        {"chunk seams inside rows", 1000, 600},
        {"tall and narrow", 15, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexedImage image = PageLikeImage(c.width, c.height, 17);
        // The size of all filtered rows together, each with its filter byte. For 1000 x 600 that
        // is 600,600 bytes, and the first seam, at 262,144, falls at byte 883 of row 261.
        const size_t rowBytes = static_cast<size_t>(c.width + 1) * static_cast<size_t>(c.height);
        PngFile zlibWriter = CaptureWriterOnThreads(image, 1);
        zlibWriter.Settings().Deflater = DeflateLibrary::Zlib;
        const std::vector<Chunk> single = Chunks(Write(zlibWriter));
        const std::vector<uint8_t> rows = Inflate(single, rowBytes);
        ASSERT_EQ(rows.size(), rowBytes);
        for (const int32_t threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(threads);
            const std::vector<Chunk> chunks = Chunks(Write(CaptureWriterOnThreads(image, threads)));
            // The inflated rows are compared, not the compressed bytes, which may differ between
            // libraries and chunk splits. Equal rows also mean that each row got the same filter.
            ASSERT_EQ(Inflate(chunks, rowBytes), rows);
            EXPECT_EQ(Layout(chunks), Layout(single));
            std::vector<size_t> idatSizes;
            for (const Chunk& chunk : chunks) {
                if (chunk.type == "IDAT") {
                    idatSizes.push_back(chunk.data.size());
                }
            }
            // Pieces compressed by different threads must still be cut into IDAT chunks of the
            // full size, without a short one at a seam.
            for (size_t i = 0; i + 1 < idatSizes.size(); ++i) {
                EXPECT_EQ(idatSizes[i], 32768u);
            }
            EXPECT_GT(idatSizes.back(), 0u);
        }
    }
}

TEST(PngFile, ThreadCountOutOfRangeStopsBeforeTheFirstByte) {
    // The nearest values outside the range of 0 to 256.
    for (const int32_t threads : {-1, 257}) {
        PngFile png =
            CaptureWriterOnThreads(IndexedImage::FromIndices(1, 1, {{0, 0, 0}}, {0}), threads);
        std::ostringstream stream;
        try {
            png.SaveToStream(stream);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Write PNG Param: Err Threads(0 for one per core, max:256)");
        }
        EXPECT_TRUE(stream.str().empty());
    }
}

class PngFileOutput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orbisk-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The order of a folder's entries is unspecified, so the result is compared just where at most
    // one name is expected.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }
    fs::path dir_;
};

TEST_F(PngFileOutput, FailedWriteLeavesNoFileAndKeepsAnExistingOne) {
    const fs::path target = dir_ / "page.png";
    PngFile png = CaptureWriter(IndexedImage::FromIndices(1, 1, {{0, 0, 0}}, {0}));
    // Below the minimum of 256, so the save fails on its settings.
    png.Settings().IDATSize = 10;
    EXPECT_THROW(png.SaveToFile(target.string()), std::runtime_error);
    // Neither the target nor a temporary file may remain.
    EXPECT_TRUE(Files().empty());

    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next save.
    std::ofstream(target) << "keep me";
    EXPECT_THROW(png.SaveToFile(target.string()), std::runtime_error);
    EXPECT_EQ(Files(), std::vector<std::string>{"page.png"});
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "keep me");

    // The same object has to work again after failed saves, once its setting is corrected, and now
    // replace the old file.
    png.Settings().IDATSize = 32768;
    png.SaveToFile(target.string());
    EXPECT_EQ(Files(), std::vector<std::string>{"page.png"});
    EXPECT_GT(fs::file_size(target), 50u);
}

TEST_F(PngFileOutput, PngcheckAcceptsTheChunkLayout) {
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pngcheck is not installed (scripts/setup --test installs it)";
    }
    const fs::path target = dir_ / "page.png";
    const PngFile png = CaptureWriter(RandomImage(300, 200, 200, 9));
    png.SaveToFile(target.string());
    const fs::path report = dir_ / "report.txt";
    const int status =
        std::system(("pngcheck -v '" + target.string() + "' > '" + report.string() + "'").c_str());
    std::ifstream in(report);
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(status, 0) << output;
    // Each search starts where the last match was found, so the list checks the order of the
    // chunks as well as their presence.
    size_t at = 0;
    for (const char* expected :
         {"chunk IHDR", "300 x 200 image, 8-bit palette", "chunk tIME", "chunk tEXt",
          "keyword: Software", "chunk tpNG", "chunk gAMA", "0.45455", "chunk PLTE",
          "200 palette entries", "chunk IDAT", "chunk IEND", "No errors detected"}) {
        const size_t found = output.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n" << output;
        at = found;
    }
}

TEST_F(PngFileOutput, ThreadedOutputPassesPngcheckAndDecodesElsewhereToTheImage) {
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0 ||
        std::system("command -v convert >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pngcheck or ImageMagick is not installed (scripts/setup --test installs "
                        "them)";
    }
    struct Case {
        int32_t width;
        int32_t height;
        bool decode;  // ImageMagick's default policy refuses images taller than 16,000 rows
    };
    // The tall image is still checked by pngcheck; just the decoding is left out.
    for (const Case& c : {Case{1000, 600, true}, Case{15, 100000, false}}) {
        SCOPED_TRACE(c.height);
        const IndexedImage image = PageLikeImage(c.width, c.height, 23);
        const fs::path target = dir_ / "page.png";
        CaptureWriterOnThreads(image, 3).SaveToFile(target.string());
        const fs::path report = dir_ / "report.txt";
        const int status = std::system(
            ("pngcheck -v '" + target.string() + "' > '" + report.string() + "'").c_str());
        std::ifstream in(report);
        const std::string output((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
        if (!c.decode) {
            continue;
        }
        // The palette is grey i for index i, so the decoded grey bytes are the indices.
        const fs::path grey = dir_ / "page.gray";
        // The gray: output is bare pixel bytes without a header, so its size should be width *
        // height.
        ASSERT_EQ(
            std::system(("convert '" + target.string() + "' -depth 8 'gray:" + grey.string() + "'")
                            .c_str()),
            0);
        std::ifstream decoded(grey, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(decoded)), {});
        std::vector<uint8_t> expected(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        for (int32_t y = 0; y < c.height; ++y) {
            image.ReadRow(y, &expected[static_cast<size_t>(y) * static_cast<size_t>(c.width)]);
        }
        // This has to stop the test on a mismatch, because the comparison below reads as many
        // bytes as expected holds.
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                               reinterpret_cast<const uint8_t*>(bytes.data())));
    }
}

// A true-colour PNG holds the bitmap's colours exactly, read by another decoder, whatever the
// bitmap's depth, the deflate library and the number of threads; 300 rows of 1,201 bytes fill
// more than one deflate chunk.
TEST(PngEncoderTrueColour, DecodesElsewhereToTheBitmapsColours) {
    std::mt19937 random(5);
    for (const int bits : {8, 16, 24, 32}) {
        Bitmap bitmap(400, 300, bits);
        if (bits == 8) {
            bitmap.SetPalette({{10, 20, 30}, {200, 100, 0}, {255, 255, 255}});
        }
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
                // 8-bit rows hold indices 0 to 3; the other depths hold multiples of 40 up to 240,
                // few enough values to compress well.
                bitmap.ScanLine(y)[i] = uint8_t(bits == 8 ? random() % 4 : random() % 7 * 40);
            }
        }
        for (const DeflateLibrary library : {DeflateLibrary::Zlib, DeflateLibrary::Libdeflate}) {
            for (const int32_t threads : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits, library " << static_cast<int>(library) << ", "
                             << threads << " threads");
                PngOptions settings;
                settings.FilterMode = 0;
                settings.CompressionLevel = 9;
                settings.Threads = threads;
                settings.Deflater = library;
                std::ostringstream stream;
                PngEncoder(settings, stream).WriteTrueColour(bitmap);
                const std::string file = stream.str();
                // Colour type 2 is red, green, blue without a palette, so the layout below has no
                // PLTE chunk even for the 8-bit bitmap.
                EXPECT_EQ(test::PngColourType(file), 2);
                EXPECT_EQ(Layout(Chunks(file)),
                          (std::vector<std::string>{"IHDR", "tIME", "tEXt", "tpNG", "gAMA", "IDAT",
                                                    "IEND"}));
                const test::DecodedPicture picture = test::DecodePng(file);
                // The size checks must stop the test too, since the loops below read pixels up to
                // 399, 299.
                ASSERT_TRUE(picture.decoded);
                ASSERT_EQ(picture.width, 400);
                ASSERT_EQ(picture.height, 300);
                std::vector<uint8_t> bgr(400 * 3);
                for (int32_t y = 0; y < 300; ++y) {
                    bitmap.ReadRowAsBgr(y, bgr.data());
                    for (int32_t x = 0; x < 400; ++x) {
                        const uint8_t* p = &bgr[size_t(x) * 3];
                        // Rows are blue, green, red, while Pixel gives red in the high byte: the
                        // palette colour {10, 20, 30} is the row bytes 30, 20, 10 and compares as
                        // 0x0A141E.
                        ASSERT_EQ(picture.Pixel(x, y),
                                  uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                            << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(PngEncoderTrueColour, RefusesAnEmptyBitmapBeforeTheFirstByte) {
    std::ostringstream stream;
    PngEncoder encoder(PngOptions{}, stream);
    // An empty bitmap is an error rather than a PNG without pixels, and as with settings out of
    // range the stream stays empty.
    EXPECT_THROW(encoder.WriteTrueColour(Bitmap()), std::runtime_error);
    EXPECT_TRUE(stream.str().empty());
}

}  // namespace
}  // namespace orbisk::imaging
