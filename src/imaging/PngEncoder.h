#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/IndexedImage.h"
#include "imaging/PngOptions.h"

namespace orbisk::imaging {

using PngProgress = std::function<void(int32_t rowsWritten, int32_t rows)>;

// Encodes one PNG file onto a stream: chunks through a 64 KiB buffer, rows filtered one at a time
// and deflated as they come, on several threads once the rows fill more than one deflate chunk,
// the compressed stream cut into IDAT chunks of IDATSize bytes.
class PngEncoder {
public:
    PngEncoder(const PngOptions& settings, std::ostream& target, PngProgress progress = {});
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Refuses settings this writer cannot honour, before anything is written.
    static void CheckSettings(const PngOptions& settings);

    // An 8-bit palette PNG (colour type 3).
    void Write(const IndexedImage& image);
    // An 8-bit RGB PNG (colour type 2) of the bitmap's own colours, whatever its depth; a 32-bit
    // bitmap's fourth byte is not written.
    void WriteTrueColour(const Bitmap& image);

private:
    // What the rows come from: a palette image's indices or a bitmap's red, green, blue bytes.
    struct Rows {
        int32_t width = 0;
        int32_t height = 0;
        size_t bytesPerPixel = 1;
        std::function<void(int32_t y, uint8_t* row)> read;
    };

    void WriteWhole(const Rows& rows, uint8_t colourType, std::span<const PaletteEntry> palette);
    void WriteHeaderChunks(const Rows& rows, uint8_t colourType,
                           std::span<const PaletteEntry> palette);
    void WriteImageData(const Rows& rows);
    void FilterRows(const Rows& rows, const std::function<void(std::span<const uint8_t>)>& consume);
    void DeflateOnOneThread(const Rows& rows, int level);
    void DeflateOnThreads(const Rows& rows, DeflateLibrary library, int level, unsigned threads);
    void Deflate(std::span<const uint8_t> row, int flush);
    void AppendIdat(std::span<const uint8_t> compressed);
    void WriteIdat(size_t length);
    void WriteChunk(const char (&type)[5], std::span<const uint8_t> data);
    void WriteBytes(const uint8_t* data, size_t length);
    void FlushOutput();

    PngOptions settings_;
    std::ostream& target_;
    PngProgress progress_;
    std::vector<uint8_t> output_;
    size_t outputUsed_ = 0;
    z_stream zstream_{};
    bool deflateOpen_ = false;
    std::vector<uint8_t> idat_;
    size_t idatUsed_ = 0;
};

// Rows of filtered bytes deflated as one piece on each thread; the last piece may be shorter.
// libdeflate's pieces start afresh, without the previous piece's bytes: on page-like images
// that costs about half a percent of the file at this size, and longer pieces would hold more
// memory in flight.
inline constexpr size_t kPngDeflateChunkSize = 262144;

// The number of deflate threads the settings ask for: Threads, or one per core when it is 0.
unsigned PngDeflateThreads(const PngOptions& settings);

}  // namespace orbisk::imaging
