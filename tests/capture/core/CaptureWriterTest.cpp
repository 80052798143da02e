/*
 * Checks how a captured bitmap is encoded and written, to a file or to a stream. Bitmaps with
 * known content (stripes, noise, gradients) go through WriteCaptureFile or WriteCaptureToStream,
 * and the result is read back as raw bytes or decoded to pixels. The failure tests provoke an
 * error, then check its type, its wording and that nothing half-written remains. The size limits
 * of JPEG and WebP are also asked of FormatSizeError directly, without writing.
 */
#include "capture/core/CaptureWriter.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "capture/core/CaptureError.h"
#include "capture/core/CaptureNaming.h"
#include "files/FileError.h"
#include "imaging/ImageFiles.h"
#include "support/DecodedPicture.h"
#include "support/FileSizeLimit.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace orbisk::capture {
namespace {

namespace fs = std::filesystem;
using imaging::Bitmap;

// Blue steps up by 40 every ten rows and green by 3 every column, while red stays at 200. At 64 x
// 48 that makes 5 x 64 = 320 colours, more than the 256 a PNG palette can hold, so the palette
// image has to merge some. The fourth byte of each pixel is left as the bitmap was created.
Bitmap Stripes(int32_t width, int32_t height) {
    Bitmap bitmap(width, height, 32);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            row[x * 4] = uint8_t(y / 10 * 40);
            row[x * 4 + 1] = uint8_t(x * 3);
            row[x * 4 + 2] = 200;
        }
    }
    return bitmap;
}

// Pixels that no format compresses much.
Bitmap Noise(int32_t side) {
    Bitmap bitmap(side, side, 32);
    // The fixed seed gives the same pixels on every run, so file sizes can be compared between
    // runs and between qualities.
    std::mt19937 random(7);
    for (int32_t y = 0; y < side; ++y) {
        for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
            bitmap.ScanLine(y)[i] = uint8_t(random());
        }
    }
    return bitmap;
}

// Every pixel a colour of its own, smoothly: a gradient, as photographs and shadows have.
Bitmap Gradient(int32_t width, int32_t height, int bitsPerPixel) {
    Bitmap bitmap(width, height, bitsPerPixel);
    const int step = bitsPerPixel / 8;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            // Each divisor is the largest value its numerator's coordinate can take, so every
            // channel runs from 0 to 255. At 300 x 200 the last pixel gives 498 * 255 / 498 = 255.
            // Both sides must be at least 2, since a side of 1 would make a divisor zero.
            row[x * step] = uint8_t((x + y) * 255 / (width + height - 2));
            row[x * step + 1] = uint8_t(y * 255 / (height - 1));
            row[x * step + 2] = uint8_t(x * 255 / (width - 1));
        }
    }
    return bitmap;
}

// Returns the pixel as 0xRRGGBB, so blue 10, green 20, red 30 becomes 0x1E140A. Going through
// ReadRowAsBgr lets 24-bit and 32-bit bitmaps be compared in the same way, at the price of
// converting a whole row for each pixel asked for.
uint32_t PixelOf(const Bitmap& bitmap, int32_t x, int32_t y) {
    std::vector<uint8_t> bgr(size_t(bitmap.Width()) * 3);
    bitmap.ReadRowAsBgr(y, bgr.data());
    const uint8_t* p = &bgr[size_t(x) * 3];
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The largest difference of one channel between the picture and the bitmap.
int LargestDifference(const test::DecodedPicture& picture, const Bitmap& bitmap) {
    int largest = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // The loops follow the bitmap's size, so the caller must first make sure that the
            // picture has the same one. Pixel has to pack its channels in the order PixelOf does.
            const uint32_t a = picture.Pixel(x, y);
            const uint32_t b = PixelOf(bitmap, x, y);
            for (const int shift : {0, 8, 16}) {
                // The channels are turned into int before subtracting, because 10 - 12 in uint32_t
                // would wrap to a huge number instead of giving a difference of 2.
                largest =
                    std::max(largest, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            }
        }
    }
    return largest;
}

std::string Head(const std::string& path, size_t bytes) {
    return test::ReadBytes(path).substr(0, bytes);
}

TEST(WriteCaptureFile, WritesEachFormat) {
    test::TempDir dir;
    const Bitmap capture = Stripes(64, 48);
    WriteCaptureFile(capture, CaptureFormat::Bmp, dir.File("a.bmp"));
    WriteCaptureFile(capture, CaptureFormat::Jpeg, dir.File("a.jpg"));
    // Keeps the count from the latest progress call. It must end at 48, the number of rows, so
    // progress that stops short of the total fails the test.
    int32_t lastDone = 0;
    WriteCaptureFile(capture, CaptureFormat::Png, dir.File("a.png"),
                     [&](int32_t done, int32_t total) {
                         EXPECT_EQ(total, 48);
                         lastDone = done;
                     });
    EXPECT_EQ(lastDone, 48);
    const std::string bmp = test::ReadBytes(dir.File("a.bmp"));
    // An ASSERT, because the byte at offset 28 is read below and a shorter file must end the test
    // first. That offset is the 14-byte file header plus the 14 bytes that precede the bit count
    // in the info header.
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bmp[28]), 32);  // the capture's own depth
    EXPECT_EQ(Head(dir.File("a.jpg"), 3), "\xFF\xD8\xFF");
    EXPECT_EQ(Head(dir.File("a.png"), 8), "\x89PNG\r\n\x1A\n");
    // The palette image: bit depth 8, colour type 3.
    const std::string png = test::ReadBytes(dir.File("a.png"));
    // The signature takes 8 bytes, the IHDR chunk's length and type 4 each, and width and height 4
    // each. That puts the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(uint8_t(png[24]), 8);
    EXPECT_EQ(uint8_t(png[25]), 3);
}

TEST(WriteCaptureFile, FailuresNameTheFileAndLeaveNothing) {
    test::TempDir dir;
    const Bitmap small = Stripes(16, 16);
    // The parent folder does not exist, so opening the file fails with ENOENT whatever the encoder
    // does.
    const std::string missing = dir.File("no-such-folder/a");
    for (const CaptureFormat format :
         {CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png}) {
        const std::string path = missing + std::string(ExtensionFor(format));
        try {
            WriteCaptureFile(small, format, path);
            ADD_FAILURE() << path << " was written";
        } catch (const files::FileError& e) {
            EXPECT_EQ(e.Error(), ENOENT) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_EQ(JapaneseReason(e), "フォルダまたはファイルがありません");
        }
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    // JPEG stops at 65,500 pixels; an existing file stays as it was.
    const Bitmap tall(1, 65501, 32);
    // The old content shows whether the refusal came before the existing file was touched.
    test::WriteBytes(dir.File("tall.jpg"), "old");
    try {
        WriteCaptureFile(tall, CaptureFormat::Jpeg, dir.File("tall.jpg"));
        ADD_FAILURE() << "a JPEG of 65,501 rows was written";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.kind(), CaptureError::Kind::Page);
        EXPECT_NE(std::string(e.what()).find("65,500"), std::string::npos) << e.what();
        // For a CaptureError the Japanese reason is the exception's own what(), and the English
        // text is kept apart in English(). A FileError, as above, gets its reason from the error
        // number instead.
        EXPECT_EQ(JapaneseReason(e), e.what());
        EXPECT_EQ(e.English(),
                  "A JPEG file can be at most 65,500 pixels wide and tall (this image is 1 x 65501 "
                  "pixels).");
    }
    EXPECT_EQ(test::ReadBytes(dir.File("tall.jpg")), "old");
    // The one entry is tall.jpg itself, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A disk that refuses the file part of the way (here through a limit on the size of a file, as a
// full disk would) is named with the system's reason, whatever the format.
TEST(WriteCaptureFile, AWriteTheDiskRefusesNamesTheSystemsReason) {
    test::TempDir dir;
    // 300 x 300 pixels of four bytes are 360,000 bytes of noise, so the output of each format runs
    // well past the 4,096 bytes allowed below.
    const Bitmap capture = Noise(300);
    for (const CaptureFormat format :
         {CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png}) {
        const std::string path = dir.File("a" + std::string(ExtensionFor(format)));
        SCOPED_TRACE(path);
        // Declared inside the loop, so the limit's lifetime is one format's write and its checks.
        const test::FileSizeLimit limit(4096);
        try {
            WriteCaptureFile(capture, format, path);
            ADD_FAILURE() << "the file was written";
        } catch (const files::FileError& e) {
            EXPECT_EQ(e.Error(), EFBIG) << e.what();
            EXPECT_EQ(std::string(e.what()), "Cannot write " + path + ": " + std::strerror(EFBIG));
            EXPECT_EQ(JapaneseReason(e), "ファイルが大きすぎます");
        }
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A disk that fills up during the write: the error is the system's ENOSPC, for every format, and
// the window says the disk is full; nothing is left on it.
TEST(WriteCaptureFile, AFullDiskIsSaidToBeFull) {
    const test::SmallTmpfs disk("4k");
    // Where the small disk cannot be set up, the test is skipped with the reason rather than
    // reported as a failure of the writer.
    if (!disk.Error().empty()) {
        GTEST_SKIP() << disk.Error();
    }
    const Bitmap capture = Noise(300);
    for (const CaptureFormat format :
         {CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png}) {
        const std::string path = disk.File("a" + std::string(ExtensionFor(format)));
        SCOPED_TRACE(path);
        try {
            WriteCaptureFile(capture, format, path);
            ADD_FAILURE() << "the file was written";
        } catch (const files::FileError& e) {
            EXPECT_EQ(e.Error(), ENOSPC) << e.what();
            // The expected text comes from FileError itself, so the test ties the two together
            // without fixing the wording.
            EXPECT_EQ(JapaneseReason(e), files::FileError("", ENOSPC).JapaneseReason());
        }
        // Checked after each format and not once at the end: a leftover would take up space on the
        // small disk and make the next format fail because of it.
        EXPECT_TRUE(fs::is_empty(disk.Path()));
    }
}

// What each encoding keeps of a gradient of some 50,000 colours, decoded by the formats' own
// libraries.
TEST(WriteCaptureFile, EachEncodingKeepsTheColoursItPromises) {
    struct Case {
        const char* name;
        CaptureFormat format;
        CaptureEncoding encoding;
        int bitsPerPixel;
        int colourType;         // the PNG's; 0 for a WebP
        size_t fewestColours;   // distinct colours decoded, at least
        size_t mostColours;     // and at most
        int largestDifference;  // of a channel from the capture's pixel
    };
    // As an upper bound this always holds, so such a case only limits the number of colours from
    // below.
    constexpr size_t kAny = SIZE_MAX;
    CaptureEncoding trueColour;
    // A default CaptureEncoding writes a palette, as the first case expects with colour type 3.
    // Turning it off must give colour type 2 and no difference at all from the capture.
    trueColour.palettePng = false;
    const CaptureEncoding lossless{.webp = {.lossless = true}};
    const Case cases[] = {
        {"the window's PNG", CaptureFormat::Png, {}, 32, 3, 2, 256, 64},
        {"true-colour PNG of a 32-bit capture", CaptureFormat::Png, trueColour, 32, 2, 40000, kAny,
         0},
        {"true-colour PNG of a 24-bit capture", CaptureFormat::Png, trueColour, 24, 2, 40000, kAny,
         0},
        {"lossless WebP", CaptureFormat::Webp, lossless, 32, 0, 40000, kAny, 0},
        {"lossy WebP", CaptureFormat::Webp, {}, 32, 0, 1000, kAny, 24},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap capture = Gradient(300, 200, c.bitsPerPixel);
        // The name has no extension and is the same for every case. The format argument alone
        // decides what is written, and each write replaces the file before it.
        const std::string path = dir.File("picture");
        WriteCaptureFile(capture, c.format, path, {}, {}, std::nullopt, c.encoding);
        const std::string file = test::ReadBytes(path);
        test::DecodedPicture picture;
        if (c.colourType != 0) {
            EXPECT_EQ(test::PngColourType(file), c.colourType);
            picture = test::DecodePng(file);
        } else {
            // A WebP file starts with "RIFF" and a four-byte size, so its own mark stands at
            // offset 8.
            EXPECT_EQ(file.substr(8, 4), "WEBP");
            picture = test::DecodeWebp(file);
        }
        // The size must be right before the pixels are compared, because LargestDifference reads
        // the picture at each of the bitmap's coordinates.
        ASSERT_TRUE(picture.decoded);
        ASSERT_EQ(picture.width, 300);
        ASSERT_EQ(picture.height, 200);
        const size_t colours = test::DistinctColours(picture);
        EXPECT_GE(colours, c.fewestColours);
        EXPECT_LE(colours, c.mostColours);
        EXPECT_LE(LargestDifference(picture, capture), c.largestDifference);
    }
}

// Higher quality, larger file: the quality reaches the encoder, for JPEG and WebP alike.
TEST(WriteCaptureFile, TheQualityGivenSetsTheLossyFormatsSize) {
    test::TempDir dir;
    const Bitmap capture = Noise(200);
    for (const CaptureFormat format : {CaptureFormat::Jpeg, CaptureFormat::Webp}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::vector<uintmax_t> sizes;
        for (const int quality : {10, 60, 95}) {
            // The name holds only the quality, so the WebP round overwrites the JPEG round's
            // files. That is why the size is taken straight after each write.
            const std::string path = dir.File("q" + std::to_string(quality));
            WriteCaptureFile(
                capture, format, path, {}, {}, std::nullopt,
                {.jpegQuality = quality, .webp = {.quality = quality, .lossless = false}});
            sizes.push_back(fs::file_size(path));
        }
        // The comparison is strict, so an encoder that ignored the quality and gave equal sizes
        // would fail too.
        EXPECT_LT(sizes[0], sizes[1]);
        EXPECT_LT(sizes[1], sizes[2]);
    }
}

// The capture and the conversion refuse a JPEG over the format's size with the same error.
TEST(WriteCaptureFile, AJpegOverTheFormatsSizeIsRefusedBeforeWriting) {
    const std::optional<CaptureError> error = FormatSizeError(CaptureFormat::Jpeg, 1, 65501);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CaptureError::Kind::Page);
    EXPECT_EQ(error->English(), imaging::JpegSizeError(1, 65501).what());
    // The limit is inclusive: 65,500 on both sides passes, while 65,501 on one side is refused.
    // PNG is not held to it.
    EXPECT_FALSE(FormatSizeError(CaptureFormat::Jpeg, 65500, 65500));
    EXPECT_FALSE(FormatSizeError(CaptureFormat::Png, 1, 65501));
}

TEST(WriteCaptureFile, AWebpOverTheFormatsSizeIsRefusedBeforeAnythingIsWritten) {
    const std::optional<CaptureError> error = FormatSizeError(CaptureFormat::Webp, 100, 16384);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CaptureError::Kind::Page);
    EXPECT_EQ(error->English(),
              "A WebP file can be at most 16,383 pixels wide and tall (this image is 100 x 16384 "
              "pixels).");
    // Either side alone is enough to be refused: above it was the height, here it is the width. A
    // JPEG of the same 16,384 rows is accepted, so each format keeps its own limit.
    EXPECT_TRUE(FormatSizeError(CaptureFormat::Webp, 16384, 1));
    EXPECT_FALSE(FormatSizeError(CaptureFormat::Webp, 16383, 16383));
    EXPECT_FALSE(FormatSizeError(CaptureFormat::Jpeg, 1, 16384));

    test::TempDir dir;
    const Bitmap tall(2, 16384, 24);
    EXPECT_THROW(WriteCaptureFile(tall, CaptureFormat::Webp, dir.File("tall.webp")), CaptureError);
    // The exception alone would not show when the refusal came. The empty folder shows that
    // neither the picture nor a temporary file stayed behind.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The picture that goes to standard output is the file's, byte for byte, and leaves nothing in
// the temporary folder it was made in.
TEST(WriteCaptureToStream, WritesTheFilesBytesAndLeavesNothingBehind) {
    test::TempDir dir;
    test::TempDir temporary;
    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // the pointer is only compared with null, to tell whether the variable was set.
    const std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", temporary.Path().c_str(), 1);
    const Bitmap capture = Gradient(120, 90, 32);
    const CaptureEncoding lossless{.webp = {.lossless = true}};
    for (const CaptureFormat format : {CaptureFormat::Bmp, CaptureFormat::Webp}) {
        SCOPED_TRACE(static_cast<int>(format));
        WriteCaptureFile(capture, format, dir.File("file"), {}, {}, std::nullopt, lossless);
        std::ostringstream out;
        WriteCaptureToStream(capture, format, out, std::nullopt, lossless);
        // The file and the stream are encoded separately, so equal bytes also require that both
        // calls use the same settings and that encoding is repeatable.
        EXPECT_EQ(out.str(), test::ReadBytes(dir.File("file")));
        EXPECT_TRUE(fs::is_empty(temporary.Path()));
    }

    std::ostringstream refusing;
    // A stream already in a bad state accepts no bytes. The writer must report that as a FileError
    // instead of returning as if the picture had been sent.
    refusing.setstate(std::ios::badbit);
    EXPECT_THROW(WriteCaptureToStream(capture, CaptureFormat::Bmp, refusing), files::FileError);
    const Bitmap tall(2, 16384, 24);
    std::ostringstream untouched;
    EXPECT_THROW(WriteCaptureToStream(tall, CaptureFormat::Webp, untouched), CaptureError);
    // The size is refused before any output, so a reader of the stream never receives the start of
    // a picture that cannot be finished.
    EXPECT_TRUE(untouched.str().empty());
    EXPECT_TRUE(fs::is_empty(temporary.Path()));
    // A variable that was not set is removed again, since one set to an empty value is not the
    // same to programs that read it.
    if (before != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// A Japanese title of 85 characters is 255 bytes, the file system's limit before the extension.
TEST(WriteCaptureFile, APageWithALongJapaneseTitleIsSavedInTheSaveFolder) {
    test::TempDir dir;
    std::string title;
    for (int i = 0; i < 17; ++i) {
        title += "長いページ名";
    }
    // The loop gives 17 x 6 = 102 characters of three UTF-8 bytes each, 306 bytes in all. Cutting
    // at 85 * 3 = 255 falls between two characters, so the title stays valid UTF-8.
    title.resize(85 * 3);
    const CaptureSettings settings{NamingMode::Site, "Orbisk", dir.Path().string() + "/",
                                   CaptureFormat::Png};
    const CaptureName name = NameCapture(settings, title, std::tm{}, nullptr);
    WriteCaptureFile(Stripes(16, 16), CaptureFormat::Png, name.Path(CaptureFormat::Png));

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    // With ".png" added the full title would need 259 bytes, so the name has to be shortened for
    // the write to succeed. The checks leave open where it is cut, as long as the first 12
    // characters and the extension survive.
    const std::string saved = files[0].filename().string();
    EXPECT_TRUE(saved.starts_with("長いページ名長いページ名")) << saved;
    EXPECT_TRUE(saved.ends_with(".png")) << saved;
    EXPECT_EQ(Head(files[0].string(), 8), "\x89PNG\r\n\x1A\n");
}

TEST(SaveFailedMessage, NamesTheFileAndTheReason) {
    EXPECT_EQ(SaveFailedMessage("/x/a.png", "アクセス権がありません"),
              "/x/a.png を保存できませんでした。\nアクセス権がありません");
    // An exception that is neither a FileError nor a CaptureError gets a general sentence, and its
    // own text, "encoder failed", does not reach the reader.
    EXPECT_EQ(JapaneseReason(std::runtime_error("encoder failed")),
              "書き込み中にエラーが起きました");
}

}  // namespace
}  // namespace orbisk::capture
