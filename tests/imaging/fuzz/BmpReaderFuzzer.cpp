// libFuzzer target: any bytes given to the BMP reader either load or raise BmpError, and a
// loaded bitmap's rows can be read, written again and reduced to 256 colours.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/BmpError.h"
#include "imaging/PngFile.h"
#include "imaging/ReduceTo256Colors.h"

using namespace orbisk::imaging;

namespace {

// The reader runs with its real limits, under which an input of a few kilobytes decodes to a few
// million pixels at most; the fuzzer's allocation cap makes a claim the limits miss a finding.
// Writing and reducing the largest pictures would only slow the search down, so the passes after
// loading look at smaller ones.
constexpr uint64_t kMaxRewrittenPixels = 1 << 22;
constexpr uint64_t kMaxReducedPixels = 1 << 16;

void Exercise(const Bitmap& bitmap) {
    unsigned sum = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (size_t i = 0; i < bitmap.RowBytes(); ++i) {
            sum += row[i];
        }
    }
    const uint64_t pixels =
        static_cast<uint64_t>(bitmap.Width()) * static_cast<uint64_t>(bitmap.Height());
    if (pixels > kMaxRewrittenPixels) {
        return;
    }
    std::ostringstream written;
    bitmap.SaveToStream(written);
    std::istringstream again(written.str());
    Bitmap copy;
    copy.LoadFromStream(again);

    if (pixels == 0 || pixels > kMaxReducedPixels) {
        return;
    }
    PngFile png;
    png.Assign(ReduceTo256Colors(bitmap));
    png.Settings().FilterMode = 0;
    png.Settings().CompressionLevel = static_cast<int32_t>(sum % 10);
    std::ostringstream pngBytes;
    png.SaveToStream(pngBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    Bitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
    } catch (const BmpError&) {
        return 0;
    }
    Exercise(bitmap);
    return 0;
}
