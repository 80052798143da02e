#pragma once

#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/PaletteEntry.h"

namespace orbisk::imaging {

// An 8-bit palette image: W x H palette indices and 1 to 256 palette entries. The indices of a
// reduced capture are produced row by row from the capture and its 65,536-entry cell table, so a
// tall page never needs a second full-size buffer; such an image refers to the capture bitmap,
// which must outlive it.
class IndexedImage {
public:
    static IndexedImage FromIndices(int32_t width, int32_t height,
                                    std::vector<PaletteEntry> palette,
                                    std::vector<uint8_t> indices);
    static IndexedImage MappedThroughCells(const Bitmap& source, std::vector<PaletteEntry> palette,
                                           std::vector<uint8_t> cellTable);
    static IndexedImage WidenedIndices(const Bitmap& source, std::vector<PaletteEntry> palette);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const std::vector<PaletteEntry>& Palette() const { return palette_; }
    const std::vector<uint8_t>& CellTable() const { return cellTable_; }

    // Writes the Width() indices of row y (0 is the top).
    void ReadRow(int32_t y, uint8_t* indices) const;

private:
    enum class Source { Indices, Cells, Widened };

    Source kind_ = Source::Indices;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<PaletteEntry> palette_;
    std::vector<uint8_t> indices_;
    std::vector<uint8_t> cellTable_;
    const Bitmap* source_ = nullptr;
};

}  // namespace orbisk::imaging
