#include "CaptureTiling.h"

#include <algorithm>

namespace orbisk::capture {

namespace {

constexpr int32_t kMaxTileRows = 8000;
constexpr int32_t kMinTileRows = 256;
constexpr int64_t kTilePixels = 10'000'000;

std::string WithSeparators(int64_t value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<size_t>(i), ",");
    }
    return digits;
}

}  // namespace

std::optional<std::string> CaptureSizeError(int64_t width, int64_t height,
                                            const CaptureLimits& limits) {
    if (width > 0 && height > 0 && width <= limits.maxWidth && height <= limits.maxHeight &&
        width * height <= limits.maxPixels) {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        return "ページの大きさを取得できませんでした（幅 " + WithSeparators(width) + "、高さ " +
               WithSeparators(height) + " ピクセル）。";
    }
    return "ページが大きすぎるためキャプチャできません（幅 " + WithSeparators(width) + " × 高さ " +
           WithSeparators(height) + " ピクセル）。\nキャプチャできるのは幅 " +
           WithSeparators(limits.maxWidth) + " ピクセル、高さ " + WithSeparators(limits.maxHeight) +
           " ピクセル、合計 " + WithSeparators(limits.maxPixels) + " ピクセルまでです。";
}

int32_t TileHeightFor(int32_t width) {
    const int64_t rows = kTilePixels / std::max<int64_t>(width, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(rows, kMinTileRows, kMaxTileRows));
}

std::vector<CaptureTile> PlanTiles(int32_t height, int32_t tileHeight) {
    std::vector<CaptureTile> tiles;
    for (int32_t top = 0; top < height; top += tileHeight) {
        tiles.push_back({top, std::min(tileHeight, height - top)});
    }
    return tiles;
}

}  // namespace orbisk::capture
