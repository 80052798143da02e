#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orbisk::imaging {

enum class OutputFormat { Png, Jpeg, Bmp };

// What `orbisk --convert` is asked to do.
struct ConvertOptions {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::Png;
    std::optional<uint32_t> quality;
    bool palettePng = false;  // --colors 256: at most 256 colours instead of every one
    std::optional<std::pair<int32_t, int32_t>> resize;
    bool sharpen = false;
    // Given by the user, who then also means run-length files that claim more than their data
    // seems to hold.
    std::optional<uint64_t> maxPixels;
    bool help = false;  // -h or --help: nothing else is read
};

}  // namespace orbisk::imaging
