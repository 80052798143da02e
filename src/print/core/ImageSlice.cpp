/*
 * Copies a window of a 24-bit image, pixel by pixel, into a new report bitmap of the requested
 * size. Pixels outside the image are skipped, so they keep the white a new ReportDib starts with.
 */
#include "print/core/ImageSlice.h"

#include <algorithm>
#include <stdexcept>

namespace orbisk::print {

report::ReportDib ImageSlice(const imaging::Bitmap& image, int32_t top, int width, int height) {
    if (image.BitsPerPixel() != 24) {
        throw std::invalid_argument("The page image is not a 24-bit bitmap");
    }
    report::ReportDib slice(width, height);
    // An image narrower than the window limits the copy, so no read passes the end of a scan line.
    const int columns = std::min<int>(width, image.Width());
    for (int y = 0; y < height; ++y) {
        const int64_t row = static_cast<int64_t>(top) + y;
        if (row < 0 || row >= image.Height()) {
            continue;
        }
        const uint8_t* bgr = image.ScanLine(static_cast<int32_t>(row));
        for (int x = 0; x < columns; ++x, bgr += 3) {
            // Scan lines store blue, green, red, while a ReportColor has red in the high byte:
            // bytes 10, 20, 30 (hex) become 302010. Each byte is widened before it is shifted.
            slice.SetPixel(x, y,
                           (report::ReportColor{bgr[2]} << 16) |
                               (report::ReportColor{bgr[1]} << 8) | report::ReportColor{bgr[0]});
        }
    }
    return slice;
}

}  // namespace orbisk::print
