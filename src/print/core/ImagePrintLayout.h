#pragma once

#include <cstdint>

namespace orbisk::print {

// The arithmetic of printing a page image over sheets: the image is scaled to the content
// width and cut into content-high slices, one per sheet.

// Image area of a sheet and where the footer goes, in layout pixels.
struct ContentBox {
    int width = 0;      // CW: page width less the left and right margins
    int height = 0;     // CH: page height less margins, header and footer
    int footerTop = 0;  // CH + header height + top margin
    friend bool operator==(const ContentBox&, const ContentBox&) = default;
};

struct SheetFrame {
    int pageWidth = 0;
    int pageHeight = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    int headerHeight = 0;
    int footerHeight = 0;
};

ContentBox ContentArea(const SheetFrame& frame);

// Height of a width × height capture scaled to contentWidth, rounded to the nearest integer
// with ties to even. Throws std::invalid_argument for an empty capture or content width, and
// std::length_error when the result does not fit an image.
int32_t ScaledHeight(int32_t captureWidth, int32_t captureHeight, int32_t contentWidth);

// Sheets for an image imageHeight rows tall: the least n >= 1 with n × contentHeight >=
// imageHeight. Throws std::invalid_argument when contentHeight is not positive.
int SheetCount(int32_t imageHeight, int contentHeight);

// The image rows a sheet shows: from top, rows of them (the rest of the sheet stays white).
struct RowSpan {
    int32_t top = 0;
    int32_t rows = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// Sheet is counted from 0.
RowSpan SliceRows(int sheet, int32_t imageHeight, int contentHeight);

}  // namespace orbisk::print
