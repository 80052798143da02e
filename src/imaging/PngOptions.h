#pragma once

#include <cstdint>
#include <string>

#include "imaging/DeflateLibrary.h"

namespace orbisk::imaging {

// What PngFile lets its user choose, with the constructor's defaults.
struct PngOptions {
    int32_t IDATSize = 32768;       // compressed bytes per IDAT chunk, 256..100000
    int32_t CompressionLevel = -1;  // level 0..9; anything else is 6, zlib's default
    uint8_t FilterMode = 1;         // 0 adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth, >5 None
    int32_t Threads = 0;            // deflate threads 1..256; 0 one per core
    bool AlphaChannel = false;      // an alpha mask is not written by this writer
    bool Interlaced = false;        // Adam7 output is not written by this writer
    // The library that deflates at CompressionLevel; the file is valid PNG either way.
    DeflateLibrary Deflater = DeflateLibrary::Libdeflate;
    double Gamma = 0.45455;
    std::string Comment;
};

}  // namespace orbisk::imaging
