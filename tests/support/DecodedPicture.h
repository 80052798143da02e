#pragma once

#include <spng.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// Pictures the program wrote, decoded by the formats' own Debian libraries rather than by the
// program's code, so that a test sees what any other reader would.
namespace orbisk::test {

struct DecodedPicture {
    bool decoded = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue, rows top-down without padding

    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
};

// The PNG's colour type (IHDR's tenth byte): 2 for RGB, 3 for a palette; -1 for no PNG.
inline int PngColourType(const std::string& file) {
    return file.size() > 25 && file.compare(1, 3, "PNG") == 0 ? static_cast<uint8_t>(file[25]) : -1;
}

inline DecodedPicture DecodePng(const std::string& file) {
    DecodedPicture picture;
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, file.data(), file.size());
    spng_ihdr header{};
    size_t size = 0;
    if (spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGB8, &size) == 0) {
        picture.rgb.resize(size);
        if (spng_decode_image(context, picture.rgb.data(), size, SPNG_FMT_RGB8, 0) == 0) {
            picture.decoded = true;
            picture.width = static_cast<int>(header.width);
            picture.height = static_cast<int>(header.height);
        }
    }
    spng_ctx_free(context);
    return picture;
}

inline DecodedPicture DecodeWebp(const std::string& file) {
    DecodedPicture picture;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    if (WebPGetInfo(bytes, file.size(), &picture.width, &picture.height) == 0) {
        return picture;
    }
    int width = 0;
    int height = 0;
    uint8_t* rgb = WebPDecodeRGB(bytes, file.size(), &width, &height);
    if (rgb != nullptr) {
        picture.rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
        picture.decoded = width == picture.width && height == picture.height;
        WebPFree(rgb);
    }
    return picture;
}

inline size_t DistinctColours(const DecodedPicture& picture) {
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            colours.insert(picture.Pixel(x, y));
        }
    }
    return colours.size();
}

}  // namespace orbisk::test
