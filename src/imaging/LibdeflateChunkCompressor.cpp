#include "imaging/LibdeflateChunkCompressor.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <new>

namespace orbisk::imaging {

namespace {

struct LastBlockFlag {
    size_t byte = 0;
    uint8_t mask = 1;
};

struct RawStreamEnd {
    LastBlockFlag lastBlock;
    size_t length = 0;   // bytes up to and including the one holding the last block's end
    int unusedBits = 0;  // padding bits at the top of that byte
};

// Walks the stream block by block with zlib's inflate, noting where each block header starts,
// so that the last one's flag is known; the inflated bytes themselves are not kept. With
// Z_BLOCK, inflate stops after each block's end code with the count of bits it has not used
// yet, before it reads the next header or, after the last block, the padding.
bool FindRawStreamEnd(std::span<const uint8_t> stream, RawStreamEnd& end) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        return false;
    }
    std::array<uint8_t, 65536> scratch;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    LastBlockFlag header;
    bool found = false;
    for (;;) {
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        const int result = inflate(&z, Z_BLOCK);
        if (result != Z_OK) {
            break;
        }
        const bool atBlockEnd = (z.data_type & 128) != 0;
        if (!atBlockEnd) {
            continue;
        }
        const int unused = z.data_type & 7;
        const size_t taken = stream.size() - z.avail_in;
        if ((z.data_type & 64) != 0) {
            end = {header, taken, unused};
            found = true;
            break;
        }
        header = unused > 0 ? LastBlockFlag{taken - 1, static_cast<uint8_t>(0x100 >> unused)}
                            : LastBlockFlag{taken, 1};
    }
    inflateEnd(&z);
    return found;
}

bool MakeJoinable(std::vector<uint8_t>& output) {
    RawStreamEnd end;
    if (!FindRawStreamEnd(output, end) || end.length == 0 || end.lastBlock.byte >= end.length) {
        return false;
    }
    output.resize(end.length);
    output[end.lastBlock.byte] &= static_cast<uint8_t>(~end.lastBlock.mask);
    output.back() &= static_cast<uint8_t>(0xFF >> end.unusedBits);
    // An empty stored block: three header bits, padding to the byte, then LEN 0 and NLEN ~0.
    if (end.unusedBits < 3) {
        output.push_back(0x00);
    }
    output.insert(output.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

}  // namespace

LibdeflateChunkCompressor::LibdeflateChunkCompressor(int level)
    : compressor_(libdeflate_alloc_compressor(level)) {
    if (compressor_ == nullptr) {
        throw std::bad_alloc();
    }
}

LibdeflateChunkCompressor::~LibdeflateChunkCompressor() {
    libdeflate_free_compressor(compressor_);
}

bool LibdeflateChunkCompressor::Compress(std::span<const uint8_t> input, bool last,
                                         std::vector<uint8_t>& output) {
    // Page-like rows shrink tenfold or more; the worst case is tried only when a quarter of
    // the input is not enough, so the chunks in flight stay small.
    output.resize(input.size() / 4 + 1024);
    size_t size = libdeflate_deflate_compress(compressor_, input.data(), input.size(),
                                              output.data(), output.size());
    if (size == 0) {
        output.resize(libdeflate_deflate_compress_bound(compressor_, input.size()));
        size = libdeflate_deflate_compress(compressor_, input.data(), input.size(), output.data(),
                                           output.size());
    }
    if (size == 0) {
        return false;
    }
    output.resize(size);
    return last || MakeJoinable(output);
}

}  // namespace orbisk::imaging
