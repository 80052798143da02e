#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

#include "TIndexedImage.h"
#include "TQRVPNGSettings.h"

namespace orbisk::capture {

using TQRVPNGProgress = std::function<void(int32_t rowsWritten, int32_t rows)>;

// Encodes one PNG file onto a stream: chunks through a 64 KiB buffer, rows filtered and deflated
// one at a time, the compressed stream cut into IDAT chunks of IDATSize bytes.
class TQRVPNGWriteStream {
public:
    TQRVPNGWriteStream(const TQRVPNGSettings& settings, std::ostream& target,
                       TQRVPNGProgress progress = {});
    ~TQRVPNGWriteStream();
    TQRVPNGWriteStream(const TQRVPNGWriteStream&) = delete;
    TQRVPNGWriteStream& operator=(const TQRVPNGWriteStream&) = delete;

    // Refuses settings this writer cannot honour, before anything is written.
    static void CheckSettings(const TQRVPNGSettings& settings);

    void Write(const TIndexedImage& image);

private:
    void WriteHeaderChunks(const TIndexedImage& image);
    void WriteImageData(const TIndexedImage& image);
    void Deflate(std::span<const uint8_t> row, int flush);
    void WriteIdat(size_t length);
    void WriteChunk(const char (&type)[5], std::span<const uint8_t> data);
    void WriteBytes(const uint8_t* data, size_t length);
    void FlushOutput();

    TQRVPNGSettings settings_;
    std::ostream& target_;
    TQRVPNGProgress progress_;
    std::vector<uint8_t> output_;
    size_t outputUsed_ = 0;
    z_stream zstream_{};
    bool deflateOpen_ = false;
    std::vector<uint8_t> idat_;
};

}  // namespace orbisk::capture
