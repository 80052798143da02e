/*
 * Presents a picture as one palette index per pixel, read row by row, whichever of three sources
 * stands behind it: ready-made indices, a bitmap mapped through a cell table, or a bitmap whose
 * own indices are widened. Each factory sets kind_ and the fields its source needs, and ReadRow
 * picks its branch by kind_. The two bitmap sources produce a row only when it is asked for.
 */
#include "imaging/IndexedImage.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/ReduceTo256Colors.h"
#include "imaging/WidenIndexRow.h"

namespace orbisk::imaging {

// Rows are stored without padding, so a 3 x 2 image needs exactly 6 indices. The signs are tested
// first because the casts would turn a negative side into a huge one.
IndexedImage IndexedImage::FromIndices(int32_t width, int32_t height,
                                       std::vector<PaletteEntry> palette,
                                       std::vector<uint8_t> indices) {
    if (width < 0 || height < 0 ||
        indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw std::invalid_argument("The indices do not match the image size");
    }
    IndexedImage image;
    image.kind_ = Source::Indices;
    image.width_ = width;
    image.height_ = height;
    image.palette_ = std::move(palette);
    image.indices_ = std::move(indices);
    return image;
}

IndexedImage IndexedImage::MappedThroughCells(const Bitmap& source,
                                              std::vector<PaletteEntry> palette,
                                              std::vector<uint8_t> cellTable) {
    IndexedImage image;
    image.kind_ = Source::Cells;
    image.width_ = source.Width();
    image.height_ = source.Height();
    image.palette_ = std::move(palette);
    image.cellTable_ = std::move(cellTable);
    // Only the address is kept, so source must outlive the image, and later changes to it show in
    // ReadRow.
    image.source_ = &source;
    return image;
}

IndexedImage IndexedImage::WidenedIndices(const Bitmap& source, std::vector<PaletteEntry> palette) {
    IndexedImage image;
    image.kind_ = Source::Widened;
    image.width_ = source.Width();
    image.height_ = source.Height();
    image.palette_ = std::move(palette);
    image.source_ = &source;
    return image;
}

// y is not checked here, and indices must have room for one byte per column.
void IndexedImage::ReadRow(int32_t y, uint8_t* indices) const {
    switch (kind_) {
        case Source::Indices:
            std::copy_n(indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                        static_cast<size_t>(width_), indices);
            break;
        case Source::Cells:
            MapRowThroughCells(*source_, y, cellTable_, indices);
            break;
        case Source::Widened:
            WidenIndexRow(*source_, y, indices);
            break;
    }
}

}  // namespace orbisk::imaging
