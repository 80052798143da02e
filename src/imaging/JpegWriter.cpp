#include "imaging/JpegWriter.h"

#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "files/AtomicFileWriter.h"
#include "files/PathForMessage.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// The message codes, to tell a failed write and exhausted memory from other failures.
#include <jerror.h>

namespace orbisk::imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // errno as the failing write left it, before the clean-up can change it.
    int systemError;
};

void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->systemError = errno;
    std::longjmp(errors->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Why a write failed: the system's errno value (0 when it gave none) and its text.
struct Failure {
    int error = 0;
    std::string reason;  // empty on success
};

// Why libjpeg stopped: the system's reason for a failed write, libjpeg's own text otherwise.
Failure FailureOf(const ErrorManager& errors, j_common_ptr cinfo) {
    if (errors.base.msg_code == JERR_FILE_WRITE && errors.systemError != 0) {
        return {errors.systemError, std::strerror(errors.systemError)};
    }
    char text[JMSG_LENGTH_MAX];
    errors.base.format_message(cinfo, text);
    return {0, text};
}

Failure SystemFailure(int error) {
    return {error, std::strerror(error)};
}

// Plain C data only between setjmp and longjmp: nothing here needs a destructor. Returns the
// reason of a failure; an empty one on success.
Failure Encode(std::FILE* file, const Bitmap& pixels, int quality) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = IgnoreJpegMessage;
    if (setjmp(errors.jump) != 0) {
        if (errors.base.msg_code == JERR_OUT_OF_MEMORY) {
            jpeg_destroy_compress(&cinfo);
            throw std::bad_alloc();
        }
        Failure failure = FailureOf(errors, reinterpret_cast<j_common_ptr>(&cinfo));
        jpeg_destroy_compress(&cinfo);
        return failure;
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
    return {};
}

files::FileError WriteError(const std::string& path, const Failure& failure) {
    return files::FileError("Cannot write " + files::PathForMessage(path) + ": " + failure.reason,
                            failure.error,
                            failure.error == 0 ? "JPEG ファイルを作れませんでした" : "");
}

}  // namespace

void WriteJpegFile(const Bitmap& pixels, int quality, const std::string& path,
                   const files::AtomicFileWriter::Placement& placement) {
    const int bits = pixels.BitsPerPixel();
    if ((bits != 24 && bits != 32) || pixels.Width() <= 0 || pixels.Height() <= 0 ||
        pixels.Width() > kMaxJpegDimension || pixels.Height() > kMaxJpegDimension || quality < 0 ||
        quality > 100) {
        throw WriteError(path, {0,
                                "a JPEG file needs a 24- or 32-bit image of 1 to 65,500 pixels "
                                "each way and a quality from 0 to 100"});
    }
    files::AtomicFileWriter target(path, placement);
    // A duplicate, which fclose closes; the writer keeps the file open until Commit().
    const int fd = ::dup(target.Descriptor());
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw WriteError(path, SystemFailure(error));
    }
    Failure failure;
    try {
        failure = Encode(file, pixels, quality);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        throw;
    }
    if (failure.reason.empty() && std::ferror(file) != 0) {
        failure = SystemFailure(errno != 0 ? errno : EIO);
    }
    if (std::fclose(file) != 0 && failure.reason.empty()) {
        failure = SystemFailure(errno);
    }
    if (!failure.reason.empty()) {
        throw WriteError(path, failure);
    }
    target.Commit();
}

}  // namespace orbisk::imaging
