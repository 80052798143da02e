/*
 * Turns an image into a complete PNG file on an output stream. Both public writers describe their
 * image as a Rows source, and WriteWhole then writes signature, header chunks, compressed rows and
 * IEND in that order. Rows are filtered one at a time and deflated either through zstream_ or by a
 * ParallelDeflate; both routes fill idat_, which goes out as an IDAT chunk whenever it is full.
 * WriteChunk frames the data, and WriteBytes gathers it in output_ until a flush. Failures surface
 * as exceptions, and bytes already handed to the stream stay there.
 */
#include "imaging/PngEncoder.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "imaging/AdaptiveFilterChooser.h"
#include "imaging/ParallelDeflate.h"
#include "imaging/UsableCores.h"

namespace orbisk::imaging {

namespace {

// Must stay larger than kDirectWriteSize: a write below that limit, at most 65519 bytes, then
// always fits once the buffer has been flushed.
constexpr size_t kOutputBufferSize = 65536;
// Writes this large skip the output buffer.
constexpr size_t kDirectWriteSize = 65520;
constexpr int kProgressRows = 256;
constexpr int32_t kMaxThreads = 256;

constexpr std::array<uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr const char* kSoftware = "QRVPNG ver 3.4";
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kPaletteColour = 3;

void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

[[noreturn]] void WriteError() {
    throw std::runtime_error("Write Image (PNG): Write Error");
}

// Keyword, one zero byte, text; empty when the chunk is not to be written.
std::vector<uint8_t> TextChunkData(const std::string& keyword, const std::string& text) {
    // PNG allows keywords of at most 79 bytes. An empty text, the default for Comment, leaves its
    // chunk out.
    if (keyword.size() >= 80 || text.empty()) {
        return {};
    }
    std::vector<uint8_t> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

}  // namespace

unsigned PngDeflateThreads(const PngOptions& settings) {
    if (settings.Threads > 0) {
        return static_cast<unsigned>(settings.Threads);
    }
    return UsableCores();
}

PngEncoder::PngEncoder(const PngOptions& settings, std::ostream& target, PngProgress progress)
    : settings_(settings), target_(target), progress_(std::move(progress)) {}

// The zlib state is released here rather than after the last row, so it is also freed when
// reading, deflating or writing throws.
PngEncoder::~PngEncoder() {
    if (deflateOpen_) {
        deflateEnd(&zstream_);
    }
}

void PngEncoder::CheckSettings(const PngOptions& settings) {
    if (settings.IDATSize < 256 || settings.IDATSize > 100000) {
        throw std::runtime_error("Write PNG Param: Err IDAT Size(min:256  max:100000)");
    }
    if (settings.AlphaChannel || settings.Interlaced) {
        throw std::runtime_error("Write PNG Param: alpha and interlaced output are not supported");
    }
    if (settings.Threads < 0 || settings.Threads > kMaxThreads) {
        throw std::runtime_error("Write PNG Param: Err Threads(0 for one per core, max:256)");
    }
}

void PngEncoder::Write(const IndexedImage& image) {
    CheckSettings(settings_);
    if (image.Width() <= 0 || image.Height() <= 0) {
        throw std::runtime_error("Write PNG: the image is empty");
    }
    // Indices are single bytes, so 256 colours is the limit. An empty palette has to be refused
    // here because WriteHeaderChunks takes it to mean true colour and would leave out PLTE.
    if (image.Palette().empty() || image.Palette().size() > 256) {
        throw std::runtime_error("Write PNG: the image needs a palette of 1 to 256 colours");
    }
    WriteWhole({.width = image.Width(),
                .height = image.Height(),
                .bytesPerPixel = 1,
                .read = [&image](int32_t y, uint8_t* row) { image.ReadRow(y, row); }},
               kPaletteColour, image.Palette());
}

void PngEncoder::WriteTrueColour(const Bitmap& image) {
    // A negative width would become a huge size_t. Clamped to 0 it does no harm, as WriteWhole
    // refuses the image before the lambda runs.
    const auto width = static_cast<size_t>(std::max(image.Width(), 0));
    WriteWhole({.width = image.Width(),
                .height = image.Height(),
                .bytesPerPixel = 3,
                .read =
                    [&image, width](int32_t y, uint8_t* row) {
                        image.ReadRowAsBgr(y, row);
                        // PNG wants red first, so the outer bytes of each pixel change places: 10,
                        // 20, 30 becomes 30, 20, 10.
                        for (size_t x = 0; x < width; ++x) {
                            std::swap(row[3 * x], row[3 * x + 2]);
                        }
                    }},
               kTrueColour, {});
}

void PngEncoder::WriteWhole(const Rows& rows, uint8_t colourType,
                            std::span<const PaletteEntry> palette) {
    CheckSettings(settings_);
    if (rows.width <= 0 || rows.height <= 0) {
        throw std::runtime_error("Write PNG: the image is empty");
    }
    // Needed before the first WriteBytes, which copies into this buffer without growing it. The
    // closing FlushOutput matters as much, since the destructor does not write what is left.
    output_.resize(kOutputBufferSize);
    WriteBytes(kSignature.data(), kSignature.size());
    WriteHeaderChunks(rows, colourType, palette);
    WriteImageData(rows);
    WriteChunk("IEND", {});
    FlushOutput();
}

void PngEncoder::WriteHeaderChunks(const Rows& rows, uint8_t colourType,
                                   std::span<const PaletteEntry> palette) {
    // Bytes 10 and 11 keep their zeros, which select deflate and the standard set of five row
    // filters.
    std::array<uint8_t, 13> ihdr{};
    PutBigEndian32(&ihdr[0], static_cast<uint32_t>(rows.width));
    PutBigEndian32(&ihdr[4], static_cast<uint32_t>(rows.height));
    ihdr[8] = 8;  // bit depth, also for small palettes
    ihdr[9] = colourType;
    ihdr[12] = 0;  // not interlaced
    WriteChunk("IHDR", ihdr);

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tIME holds UTC with a two-byte year: 2024 is 0x07E8, stored as 7 and 232. Encoding the same
    // image at another time therefore gives different bytes.
    const auto year = static_cast<uint32_t>(utc.tm_year + 1900);
    const std::array<uint8_t, 7> time{
        static_cast<uint8_t>(year >> 8),      static_cast<uint8_t>(year),
        static_cast<uint8_t>(utc.tm_mon + 1), static_cast<uint8_t>(utc.tm_mday),
        static_cast<uint8_t>(utc.tm_hour),    static_cast<uint8_t>(utc.tm_min),
        static_cast<uint8_t>(utc.tm_sec)};
    WriteChunk("tIME", time);

    for (const auto& [keyword, text] :
         {std::pair<std::string, std::string>{"Comment", settings_.Comment},
          {"Software", kSoftware}}) {
        const std::vector<uint8_t> data = TextChunkData(keyword, text);
        if (!data.empty()) {
            WriteChunk("tEXt", data);
        }
    }

    // Private chunk: the writer's version, no row transform, no grey-with-alpha output.
    const std::array<uint8_t, 8> tpng{'Q', 'R', 'V', '3', 0, 0, 0, 0};
    WriteChunk("tpNG", tpng);

    // gAMA stores the value times 100000, so 0.5 becomes 50000. The cast truncates, and zero,
    // negative or tiny values leave the chunk out.
    const auto gamma = static_cast<int64_t>(settings_.Gamma * 100000);
    if (gamma > 0) {
        std::array<uint8_t, 4> gama{};
        PutBigEndian32(gama.data(), static_cast<uint32_t>(gamma));
        WriteChunk("gAMA", gama);
    }

    // PNG requires gAMA before PLTE and PLTE before the first IDAT, so the palette comes last
    // here.
    if (palette.empty()) {
        return;
    }
    std::vector<uint8_t> plte;
    plte.reserve(palette.size() * 3);
    for (const PaletteEntry& c : palette) {
        plte.insert(plte.end(), {c.red, c.green, c.blue});
    }
    WriteChunk("PLTE", plte);
}

void PngEncoder::WriteImageData(const Rows& rows) {
    const int level = settings_.CompressionLevel >= 0 && settings_.CompressionLevel <= 9
                          ? settings_.CompressionLevel
                          : Z_DEFAULT_COMPRESSION;
    idat_.resize(static_cast<size_t>(settings_.IDATSize));
    idatUsed_ = 0;
    // Filtered size of the whole image, with one filter byte per row, in 64 bits. A 500 x 500
    // palette image gives 501 * 500 = 250500 and stays on one thread with zlib; 1000 x 200 in true
    // colour gives 3001 * 200 = 600200 and may use several.
    const uint64_t rowBytes = (static_cast<uint64_t>(rows.width) * rows.bytesPerPixel + 1) *
                              static_cast<uint64_t>(rows.height);
    const unsigned threads = PngDeflateThreads(settings_);
    if (settings_.Deflater == DeflateLibrary::Libdeflate) {
        // libdeflate compresses whole buffers only; chunks keep the memory bounded even on one
        // thread.
        DeflateOnThreads(rows, DeflateLibrary::Libdeflate, level, threads);
    } else if (threads > 1 && rowBytes > kPngDeflateChunkSize) {
        // Threads pay off only from the second chunk on; one chunk stays one plain zlib stream.
        DeflateOnThreads(rows, DeflateLibrary::Zlib, level, threads);
    } else {
        DeflateOnOneThread(rows, level);
    }
    // The last, partly filled chunk. If the stream ended exactly at a full buffer, idatUsed_ is 0
    // and no empty IDAT is written.
    if (idatUsed_ > 0) {
        WriteIdat(idatUsed_);
    }
}

// Passes each row, filter byte first, to consume, which must be done with the span before it
// returns: filtered is overwritten by the next row.
void PngEncoder::FilterRows(const Rows& rows,
                            const std::function<void(std::span<const uint8_t>)>& consume) {
    const size_t rowBytes = static_cast<size_t>(rows.width) * rows.bytesPerPixel;
    std::vector<uint8_t> raw(rowBytes);
    std::vector<uint8_t> previous(rowBytes, 0);
    std::vector<uint8_t> filtered(rowBytes + 1);
    AdaptiveFilterChooser chooser(rowBytes, rows.bytesPerPixel,
                                  static_cast<int>(8 * rows.bytesPerPixel));
    const uint8_t mode = settings_.FilterMode;
    for (int32_t y = 0; y < rows.height; ++y) {
        rows.read(y, raw.data());
        if (mode == 0) {
            consume(chooser.Choose(raw, previous));
        } else {
            // Modes 2 to 5 lie one above the PNG filter numbers: mode 4 becomes 3, kFilterAverage.
            const auto filter =
                mode >= 2 && mode <= 5 ? static_cast<PngFilter>(mode - 1) : kFilterNone;
            FilterRow(filter, raw, previous, rows.bytesPerPixel, filtered.data());
            consume(filtered);
        }
        // Filters refer to the unfiltered row above. Swapping keeps it without a copy, and the
        // next read overwrites the older row.
        std::swap(raw, previous);
        // For 600 rows this reports 256, 512 and 600; for 512 rows the final report coincides with
        // a regular one and comes once.
        if (progress_ && ((y + 1) % kProgressRows == 0 || y + 1 == rows.height)) {
            progress_(y + 1, rows.height);
        }
    }
}

void PngEncoder::DeflateOnOneThread(const Rows& rows, int level) {
    // Window bits of 15 make zlib write its own header and Adler-32 trailer, which PNG expects
    // around the deflate data.
    if (deflateInit2(&zstream_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        WriteError();
    }
    deflateOpen_ = true;
    zstream_.next_out = idat_.data();
    zstream_.avail_out = static_cast<uInt>(idat_.size());
    FilterRows(rows, [this](std::span<const uint8_t> row) { Deflate(row, Z_NO_FLUSH); });
    Deflate({}, Z_FINISH);
    idatUsed_ = idat_.size() - zstream_.avail_out;
}

void PngEncoder::DeflateOnThreads(const Rows& rows, DeflateLibrary library, int level,
                                  unsigned threads) {
    // The constructor already sends the zlib header to AppendIdat, so idat_ must have its size by
    // now.
    ParallelDeflate deflater(library, level, threads, kPngDeflateChunkSize,
                             [this](std::span<const uint8_t> piece) { AppendIdat(piece); });
    FilterRows(rows, [&deflater](std::span<const uint8_t> row) { deflater.Write(row); });
    deflater.Finish();
}

void PngEncoder::Deflate(std::span<const uint8_t> row, int flush) {
    zstream_.next_in = const_cast<Bytef*>(row.data());
    zstream_.avail_in = static_cast<uInt>(row.size());
    for (;;) {
        const int result = deflate(&zstream_, flush);
        // Z_BUF_ERROR only means that this call could make no progress; the stream remains usable.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            WriteError();
        }
        // Emptied before either return below, so the next call always starts with output space.
        if (zstream_.avail_out == 0) {
            WriteIdat(idat_.size());
            zstream_.next_out = idat_.data();
            zstream_.avail_out = static_cast<uInt>(idat_.size());
        }
        if (result == Z_STREAM_END) {
            return;
        }
        // Without Z_FINISH, consumed input is enough, although zlib may still hold output back.
        // With it, the loop must go on to Z_STREAM_END, since the remaining output can fill
        // several buffers.
        if (flush != Z_FINISH && zstream_.avail_in == 0) {
            return;
        }
    }
}

// With 30000 of 32768 bytes used, a 5000-byte piece adds 2768, completes a chunk and leaves 2232
// at the start of the next. A full buffer is written at once, so there is always room on entry and
// the loop advances.
void PngEncoder::AppendIdat(std::span<const uint8_t> compressed) {
    while (!compressed.empty()) {
        const size_t take = std::min(compressed.size(), idat_.size() - idatUsed_);
        std::memcpy(&idat_[idatUsed_], compressed.data(), take);
        idatUsed_ += take;
        compressed = compressed.subspan(take);
        if (idatUsed_ == idat_.size()) {
            WriteIdat(idatUsed_);
            idatUsed_ = 0;
        }
    }
}

void PngEncoder::WriteIdat(size_t length) {
    WriteChunk("IDAT", {idat_.data(), length});
}

void PngEncoder::WriteChunk(const char (&type)[5], std::span<const uint8_t> data) {
    std::array<uint8_t, 8> head{};
    PutBigEndian32(head.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(&head[4], type, 4);
    // The CRC covers type and data but not the length field.
    uLong crc = crc32(0, &head[4], 4);
    // An empty span may hold a null pointer, for which crc32 returns its initial value and would
    // lose the type's checksum; IEND depends on this.
    if (!data.empty()) {
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    }
    std::array<uint8_t, 4> tail{};
    PutBigEndian32(tail.data(), static_cast<uint32_t>(crc));
    WriteBytes(head.data(), head.size());
    WriteBytes(data.data(), data.size());
    WriteBytes(tail.data(), tail.size());
}

void PngEncoder::WriteBytes(const uint8_t* data, size_t length) {
    if (length >= kDirectWriteSize) {
        // Buffered bytes come earlier in the file and must go out first.
        FlushOutput();
        target_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        if (!target_) {
            throw std::runtime_error("Stream write error");
        }
        return;
    }
    if (outputUsed_ + length > output_.size()) {
        FlushOutput();
    }
    // With no data the pointer may be null, and outputUsed_ may equal the buffer's size, where
    // indexing would be out of range.
    if (length > 0) {
        std::memcpy(&output_[outputUsed_], data, length);
    }
    outputUsed_ += length;
}

void PngEncoder::FlushOutput() {
    if (outputUsed_ == 0) {
        return;
    }
    target_.write(reinterpret_cast<const char*>(output_.data()),
                  static_cast<std::streamsize>(outputUsed_));
    outputUsed_ = 0;
    if (!target_) {
        throw std::runtime_error("Stream write error");
    }
}

}  // namespace orbisk::imaging
