#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/core/CaptureError.h"

namespace orbisk::capture {

// The largest page a capture takes, in device pixels. The limit keeps the capture bitmap and the
// engine's drawing of it well inside the memory of a desktop machine.
struct CaptureLimits {
    int32_t maxWidth = 20000;
    int32_t maxHeight = 150000;
    int64_t maxPixels = 180'000'000;
};

// Why a page of this size cannot be captured; nullopt when it can be.
std::optional<CaptureError> CaptureSizeError(int64_t width, int64_t height,
                                             const CaptureLimits& limits = {});

// One horizontal band of the page, drawn by the engine in one frame.
struct CaptureTile {
    int32_t top;
    int32_t height;
};

// Rows the engine draws per frame for a page of this width: up to 8,000 rows and about ten
// million pixels, so the engine's drawing stays small and its tile memory suffices.
int32_t TileHeightFor(int32_t width);

// The band height in layout pixels, at most rows, whose every multiple is a whole number of device
// pixels at this ratio, so that each band starts on a row of the picture and the bands meet
// without a seam (1.5 takes an even height, 1.25 a multiple of four); rows when no height near it
// does.
int32_t WholeDeviceRows(int32_t rows, double ratio);

// Rows of the view while the page is scrolled through for the content it loads only when it is
// seen: about four million pixels, several screens at each step for the cost of one frame, yet
// within the engine's drawing of one band.
int32_t DeferredContentRowsFor(int32_t width);

// Bands of tileHeight rows from the top (the last may be shorter); one band when the page fits.
std::vector<CaptureTile> PlanTiles(int32_t height, int32_t tileHeight);

// The bands of tiles that hold any of the rows from top up to bottom (not included), in order;
// none when there are no such rows.
std::vector<CaptureTile> TilesCovering(const std::vector<CaptureTile>& tiles, int32_t top,
                                       int32_t bottom);

}  // namespace orbisk::capture
