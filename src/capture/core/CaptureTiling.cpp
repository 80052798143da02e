/*
 * Decides whether a page can be captured at all and cuts it into horizontal bands. The band height
 * comes from a pixel budget divided by the page's width, and WholeDeviceRows can lower it to suit
 * the device pixel ratio before PlanTiles lays the bands out. TilesCovering then picks the bands
 * that a range of rows touches. All of it is plain arithmetic without shared state.
 */
#include "capture/core/CaptureTiling.h"

#include <algorithm>
#include <cmath>

namespace orbisk::capture {

namespace {

constexpr int32_t kMaxTileRows = 8000;
constexpr int32_t kMinTileRows = 256;
constexpr int64_t kTilePixels = 10'000'000;
constexpr int64_t kDeferredContentPixels = 4'000'000;
// Band heights tried below the one that fits the pixels: enough for a ratio in hundredths.
constexpr int32_t kRowsSearched = 100;
// Products such as height * 1.1 are seldom exact in a double, so a value this close to a whole
// number counts as whole.
constexpr double kWholeRowSlack = 1e-6;

// Rows of this width that hold about so many pixels, within the rows the engine draws at once.
int32_t RowsHolding(int64_t pixels, int32_t width) {
    // A width of 0 counts as 1, to avoid dividing by it. For ten million pixels, width 1280 gives
    // 7812 rows, while 1000 would give 10,000 and is held to 8000.
    const int64_t rows = pixels / std::max<int64_t>(width, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(rows, kMinTileRows, kMaxTileRows));
}

std::string WithSeparators(int64_t value) {
    const std::string digits = std::to_string(value);
    const size_t sign = value < 0 ? 1 : 0;
    std::string text = digits.substr(0, sign);
    for (size_t i = sign; i < digits.size(); ++i) {
        // The sign is left out of the grouping, or -123 would come out as "-,123".
        if (i > sign && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

}  // namespace

std::optional<CaptureError> CaptureSizeError(int64_t width, int64_t height,
                                             const CaptureLimits& limits) {
    // The sides are checked before the product, so that it is only formed from values within the
    // limits and cannot overflow. With the default limits 20,000 x 9,000 just passes.
    if (width > 0 && height > 0 && width <= limits.maxWidth && height <= limits.maxHeight &&
        width * height <= limits.maxPixels) {
        return std::nullopt;
    }
    const std::string w = WithSeparators(width);
    const std::string h = WithSeparators(height);
    if (width <= 0 || height <= 0) {
        return CaptureError(
            "ページの大きさを取得できませんでした（幅 " + w + "、高さ " + h + " ピクセル）。",
            "The size of the page could not be read (" + w + " x " + h + " pixels).");
    }
    const std::string maxWidth = WithSeparators(limits.maxWidth);
    const std::string maxHeight = WithSeparators(limits.maxHeight);
    const std::string maxPixels = WithSeparators(limits.maxPixels);
    return CaptureError("ページが大きすぎるためキャプチャできません（幅 " + w + " × 高さ " + h +
                            " ピクセル）。\nキャプチャできるのは幅 " + maxWidth +
                            " ピクセル、高さ " + maxHeight + " ピクセル、合計 " + maxPixels +
                            " ピクセルまでです。",
                        "The page is too large to capture (" + w + " x " + h +
                            " pixels); a capture can be at most " + maxWidth + " pixels wide, " +
                            maxHeight + " pixels tall and " + maxPixels + " pixels in all.");
}

int32_t TileHeightFor(int32_t width) {
    return RowsHolding(kTilePixels, width);
}

int32_t DeferredContentRowsFor(int32_t width) {
    return RowsHolding(kDeferredContentPixels, width);
}

int32_t WholeDeviceRows(int32_t rows, double ratio) {
    // Goes down from rows, so the tallest fitting height wins: 7811 at 1.25 gives 7808, which is
    // 9760 device rows. Any hundred heights in a row include a multiple of 100, which suits every
    // ratio in hundredths. The lower bound keeps 0 from being tried.
    for (int32_t height = rows; height > std::max(0, rows - kRowsSearched); --height) {
        const double device = height * ratio;
        if (std::abs(device - std::round(device)) < kWholeRowSlack) {
            return height;
        }
    }
    return rows;
}

std::vector<CaptureTile> PlanTiles(int32_t height, int32_t tileHeight) {
    std::vector<CaptureTile> tiles;
    // tileHeight must be above 0, or the loop would not advance. A height of 20,000 in bands of
    // 8000 gives 8000, 8000 and 4000; a height of 0 gives none.
    for (int32_t top = 0; top < height; top += tileHeight) {
        tiles.push_back({top, std::min(tileHeight, height - top)});
    }
    return tiles;
}

std::vector<CaptureTile> TilesCovering(const std::vector<CaptureTile>& tiles, int32_t top,
                                       int32_t bottom) {
    std::vector<CaptureTile> covering;
    for (const CaptureTile& tile : tiles) {
        // Without the first test an empty range inside a band, such as 100 to 100, would still
        // select that band.
        if (top < bottom && tile.top < bottom && tile.top + tile.height > top) {
            covering.push_back(tile);
        }
    }
    return covering;
}

}  // namespace orbisk::capture
