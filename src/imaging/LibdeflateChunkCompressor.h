#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace orbisk::imaging {

// Deflates chunks of one stream with libdeflate, one compressor per thread. libdeflate writes
// only whole streams, ending with a last block; a chunk that is not the stream's last is turned
// into one that the next chunk can follow: its last-block flag is cleared and an empty stored
// block brings it to a byte boundary, as zlib's sync flush would.
class LibdeflateChunkCompressor {
public:
    // level is 0..12; levels 0..9 compare with zlib's.
    explicit LibdeflateChunkCompressor(int level);
    ~LibdeflateChunkCompressor();
    LibdeflateChunkCompressor(const LibdeflateChunkCompressor&) = delete;
    LibdeflateChunkCompressor& operator=(const LibdeflateChunkCompressor&) = delete;

    // Raw deflate of input into output; false when the chunk cannot be compressed.
    bool Compress(std::span<const uint8_t> input, bool last, std::vector<uint8_t>& output);

private:
    libdeflate_compressor* compressor_;
};

}  // namespace orbisk::imaging
