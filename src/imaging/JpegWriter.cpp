#include "JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include "AtomicFileWriter.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace orbisk::imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Plain C data only between setjmp and longjmp: nothing here needs a destructor.
bool Encode(std::FILE* file, const Bitmap& pixels, int quality) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = IgnoreJpegMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.Width());
    cinfo.image_height = static_cast<JDIMENSION>(pixels.Height());
    cinfo.input_components = pixels.BitsPerPixel() / 8;
    cinfo.in_color_space = pixels.BitsPerPixel() == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.ScanLine(static_cast<int32_t>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool WriteJpegFile(const Bitmap& pixels, int quality, const std::string& path) {
    const int bits = pixels.BitsPerPixel();
    if ((bits != 24 && bits != 32) || pixels.Width() <= 0 || pixels.Height() <= 0 ||
        pixels.Width() > kMaxJpegDimension || pixels.Height() > kMaxJpegDimension || quality < 0 ||
        quality > 100) {
        return false;
    }
    try {
        files::AtomicFileWriter target(path);
        std::FILE* file = std::fopen(target.TempPath().c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const bool encoded = Encode(file, pixels, quality);
        const bool written = std::ferror(file) == 0;
        if (std::fclose(file) != 0 || !encoded || !written) {
            return false;
        }
        target.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orbisk::imaging
