/*
 * Works out, in whole pixels, how a page image is spread over sheets. ContentArea gives the room
 * on a sheet, ScaledHeight the image's height at that width, SheetCount the sheets this takes and
 * SliceRows the part each one shows. The functions keep no state, and the last two must be given
 * the same image and content heights to agree.
 */
#include "print/core/ImagePrintLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace orbisk::print {

ContentBox ContentArea(const SheetFrame& f) {
    ContentBox area;
    area.width = f.pageWidth - (f.marginLeft + f.marginRight);
    area.height = f.pageHeight - (f.footerHeight + f.headerHeight + f.marginTop + f.marginBottom);
    area.footerTop = area.height + f.headerHeight + f.marginTop;
    return area;
}

int32_t ScaledHeight(int32_t captureWidth, int32_t captureHeight, int32_t contentWidth) {
    if (captureWidth <= 0 || captureHeight <= 0 || contentWidth <= 0) {
        throw std::invalid_argument("The page image is empty");
    }
    // A 1440-pixel-wide capture on a 720-pixel content width has ratio 0.5: height 1001 gives
    // 500.5 and rounds to 500, height 1003 gives 501.5 and rounds to 502.
    const double ratio = static_cast<double>(contentWidth) / captureWidth;
    const double exact = captureHeight * ratio;
    double rounded = std::floor(exact);
    const double fraction = exact - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    if (rounded > std::numeric_limits<int32_t>::max()) {
        throw std::length_error("The scaled page image is too tall to print");
    }
    return static_cast<int32_t>(rounded);
}

int SheetCount(int32_t imageHeight, int contentHeight) {
    if (contentHeight <= 0) {
        throw std::invalid_argument("The paper leaves no room for the page image");
    }
    // Division rounded up, in 64 bits so the sum cannot overflow: 2500 rows at 1028 a sheet give
    // 3527 / 1028 = 3. An image without rows still takes one sheet.
    const int64_t sheets = (std::max<int64_t>(imageHeight, 0) + contentHeight - 1) / contentHeight;
    return static_cast<int>(std::max<int64_t>(sheets, 1));
}

RowSpan SliceRows(int sheet, int32_t imageHeight, int contentHeight) {
    const int64_t top = static_cast<int64_t>(sheet) * contentHeight;
    // For 2500 rows at 1028 a sheet, sheet 2 starts at row 2056 and shows 444; a sheet past the
    // end gets top 2500 and no rows.
    const int64_t rows = std::clamp<int64_t>(imageHeight - top, 0, contentHeight);
    return {static_cast<int32_t>(std::min<int64_t>(top, imageHeight)), static_cast<int32_t>(rows)};
}

}  // namespace orbisk::print
