#include "print/report/JpegPictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace orbisk::report {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to the
// decoder with the library's message kept for the exception.
struct ErrorState {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ExitWithMessage(j_common_ptr info) {
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

// Warnings (a cut-off file decodes with grey rows) are not printed on the console.
void IgnoreMessage(j_common_ptr) {}

// Everything libjpeg touches lives outside the setjmp frame, so a jump leaves it intact.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorState error{};
    std::vector<JSAMPLE> row;
    ReportDib dib;
    bool tooLarge = false;
};

bool DecodeInto(Decoding& d, std::span<const std::uint8_t> data) {
    if (setjmp(d.error.jump) != 0) {
        return false;
    }
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d.info);
    const std::int64_t w = d.info.output_width;
    const std::int64_t h = d.info.output_height;
    if (w * h > ReportDib::kMaxPixels) {
        d.tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&d.info);
    d.dib = ReportDib(static_cast<int>(w), static_cast<int>(h));
    d.row.resize(static_cast<std::size_t>(w) * 3);
    while (d.info.output_scanline < d.info.output_height) {
        const int y = static_cast<int>(d.info.output_scanline);
        JSAMPROW rows[1] = {d.row.data()};
        jpeg_read_scanlines(&d.info, rows, 1);
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* p = &d.row[static_cast<std::size_t>(x) * 3];
            d.dib.SetPixel(x, y, (ReportColor{p[0]} << 16) | (ReportColor{p[1]} << 8) | p[2]);
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

bool JpegPictureDecoder::LooksLikeJpeg(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

ReportDib JpegPictureDecoder::Decode(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        throw JpegDecodeError("JPEG data is empty");
    }
    Decoding d;
    d.info.err = jpeg_std_error(&d.error.mgr);
    d.error.mgr.error_exit = ExitWithMessage;
    d.error.mgr.output_message = IgnoreMessage;
    jpeg_create_decompress(&d.info);
    const bool ok = DecodeInto(d, data);
    jpeg_destroy_decompress(&d.info);
    if (d.tooLarge) {
        throw JpegDecodeError("JPEG image is too large");
    }
    if (!ok) {
        throw JpegDecodeError(std::string("JPEG image cannot be decoded: ") + d.error.message);
    }
    return std::move(d.dib);
}

}  // namespace orbisk::report
