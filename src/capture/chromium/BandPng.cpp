#include "capture/chromium/BandPng.h"

#include <spng.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/core/CaptureError.h"

namespace orbisk::capture {

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

CaptureError Undecodable(const std::string& reason) {
    return CaptureError("ブラウザが描いた画像を読み取れませんでした（" + reason + "）。",
                        "The picture the browser drew could not be read (" + reason + ").");
}

void Check(int result) {
    if (result != 0 && result != SPNG_EOI) {
        throw Undecodable(spng_strerror(result));
    }
}

}  // namespace

void DecodeBandPng(std::string_view png, imaging::Bitmap& rows) {
    std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
    if (!context) {
        throw Undecodable("no memory for the decoder");
    }
    // The decoder itself refuses any picture larger than the rows it is to fill.
    Check(spng_set_image_limits(context.get(), uint32_t(rows.Width()), uint32_t(rows.Height())));
    Check(spng_set_png_buffer(context.get(), png.data(), png.size()));
    const std::string expected =
        std::to_string(rows.Width()) + " x " + std::to_string(rows.Height()) + " pixels";
    spng_ihdr header{};
    const int read = spng_get_ihdr(context.get(), &header);
    if (read == SPNG_EUSER_WIDTH || read == SPNG_EUSER_HEIGHT) {
        throw Undecodable("larger than the " + expected + " expected");
    }
    Check(read);
    if (header.width != uint32_t(rows.Width()) || header.height != uint32_t(rows.Height())) {
        throw Undecodable(std::to_string(header.width) + " x " + std::to_string(header.height) +
                          " pixels where " + expected + " were expected");
    }
    // Rows are decoded one at a time, which the interlaced passes would not allow.
    if (header.interlace_method != SPNG_INTERLACE_NONE) {
        throw Undecodable("an interlaced picture");
    }
    Check(spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE));
    std::vector<uint8_t> rgb(size_t(rows.Width()) * 3);
    for (int32_t y = 0; y < rows.Height(); ++y) {
        const int result = spng_decode_row(context.get(), rgb.data(), rgb.size());
        if (result != 0 && !(result == SPNG_EOI && y + 1 == rows.Height())) {
            throw Undecodable(spng_strerror(result));
        }
        uint8_t* bgr = rows.ScanLine(y);
        for (size_t x = 0; x < rgb.size(); x += 3) {
            bgr[x] = rgb[x + 2];
            bgr[x + 1] = rgb[x + 1];
            bgr[x + 2] = rgb[x];
        }
    }
}

}  // namespace orbisk::capture
