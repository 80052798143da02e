/*
 * Declares the options of the conversion command and turns its words into a ConvertOptions. The
 * constructor gives options_ a handler for each option, and these handlers write into parsed_ and
 * files_. Parse lets options_ run them, then checks what a single option cannot know: the number
 * of files, the output format and which options go with it. Since results gather in the members,
 * an object serves for one Parse; the files of a second call would be added to those of the first.
 */
#include "imaging/convert/ConvertCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "files/PathForMessage.h"
#include "options/core/UsageError.h"

namespace orbisk::imaging {

namespace {

using options::NumberRange;
using options::UsageError;
using options::ValueKind;

// 1,073,741,824 pixels, for instance 32768 x 32768, which is 3 GiB at 24 bits per pixel.
constexpr uint64_t kMaxResizePixels = uint64_t{1} << 30;

const NumberRange kQuality{.low = 0, .high = 100, .whole = true};
const NumberRange kMaxPixels{
    .low = 0, .whole = true, .lowExcluded = true, .unbounded = true, .unit = "pixels"};

// Accepts decimal digits alone, up to 4294967295. std::from_chars skips no spaces and takes no
// plus sign, a larger number sets ec, and "12a" stops short of end; each of these gives no value.
std::optional<uint32_t> ParseNumber(const std::string& text) {
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first lower-case x: "722x18050" gives 722 and 18050, while "10x20x30" fails
// because "20x30" is not a number.
std::pair<int32_t, int32_t> ParseSize(const std::string& text) {
    const size_t x = text.find('x');
    const auto width = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(x + 1));
    // The INT32_MAX bounds keep the casts at the end from changing the value.
    if (!width || !height || *width == 0 || *height == 0 || *width > INT32_MAX ||
        *height > INT32_MAX) {
        throw UsageError("--resize needs WIDTHxHEIGHT in pixels, such as 722x18050");
    }
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (uint64_t{*width} * *height > kMaxResizePixels) {
        throw UsageError("--resize " + text + " is too large");
    }
    return {static_cast<int32_t>(*width), static_cast<int32_t>(*height)};
}

// The extension must belong to the last part of the path: in "out.d/picture" the dot comes before
// the slash, so there is none. Case does not matter, and "picture." has an empty extension, which
// matches no format.
std::optional<OutputFormat> FormatFromExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string ext = path.substr(dot + 1);
    // std::tolower is undefined for negative values, which a plain char of a non-ASCII name can
    // have; hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png") {
        return OutputFormat::Png;
    }
    if (ext == "jpg" || ext == "jpeg") {
        return OutputFormat::Jpeg;
    }
    if (ext == "bmp") {
        return OutputFormat::Bmp;
    }
    return std::nullopt;
}

}  // namespace

ConvertCommandLine::ConvertCommandLine()
    : options_("orbisk --convert", {"INPUT.bmp OUTPUT [OPTION]..."},
               "Converts a BMP file without opening a window; the format follows OUTPUT's "
               "extension: .png, an 8-bit RGB PNG of every colour (of at most 256 with --colors "
               "256); .jpg or .jpeg, "
               "JPEG of quality 60 unless --quality is given; .bmp, BMP, in which 1-, 4- and "
               "8-bit images keep their depth and others are 24-bit.") {
    // The handlers refer to parsed_ itself through this reference and outlive the constructor. A
    // copied object's handlers would still write into the original, which is why copying is
    // deleted.
    ConvertOptions& o = parsed_;
    options_.Number({.longName = "quality",
                     .shortName = "q",
                     .valueName = "N",
                     .help = "JPEG quality, {range}"},
                    kQuality, [&o](double v) { o.quality = static_cast<uint32_t>(v); });
    options_.Value({.longName = "colors",
                    .valueName = "256",
                    .help = "write an 8-bit palette PNG of at most 256 colours, as the window "
                            "does",
                    .choices = {"256"}},
                   [&o](const std::string& v) {
                       // CommandLine::Parse does not look at choices, so the value is tested here.
                       if (v != "256") {
                           throw UsageError("--colors needs 256: " + v);
                       }
                       o.palettePng = true;
                   });
    options_.Value({.longName = "resize",
                    .valueName = "WIDTHxHEIGHT",
                    .help = "scale to that size (high-quality bilinear)"},
                   [&o](const std::string& v) { o.resize = ParseSize(v); });
    options_.Flag({.longName = "sharpen", .help = "sharpen, after scaling"},
                  [&o] { o.sharpen = true; });
    options_.Value({.longName = "max-pixels",
                    .valueName = "N",
                    .help = "read pictures of up to N pixels (width x height), also run-length "
                            "files that claim more than their data holds; without it 200000000, "
                            "more than any capture, and at most 256 pixels per byte of "
                            "run-length data beyond 4 million"},
                   [&o](const std::string& v) {
                       o.maxPixels = static_cast<uint64_t>(kMaxPixels.ReadWhole("--max-pixels", v));
                   });
    // Takes any number of files; Parse counts them once all are in, so one file and three get the
    // same message.
    options_.Operands("FILE", ValueKind::File,
                      [this](const std::string& file) { files_.push_back(file); });
    options_.SetEpilogue(
        "An existing OUTPUT is replaced. On failure nothing is written and the exit status is "
        "not 0: 1 when the conversion fails, 2 for a usage error.");
}

ConvertOptions ConvertCommandLine::Parse(const std::vector<std::string>& args) {
    // False means that help was asked for. The fresh ConvertOptions carries nothing but that flag,
    // and the missing files are not complained about.
    if (!options_.Parse(args)) {
        ConvertOptions help;
        help.help = true;
        return help;
    }
    if (files_.size() != 2) {
        throw UsageError("give one input BMP file and one output file");
    }
    parsed_.input = files_[0];
    parsed_.output = files_[1];
    const auto format = FormatFromExtension(parsed_.output);
    if (!format) {
        throw UsageError("the output file must end in .png, .jpg, .jpeg or .bmp: " +
                         files::PathForMessage(parsed_.output));
    }
    parsed_.format = *format;
    // These two checks wait until the format is known, because an option may stand before the
    // output file it depends on.
    if (parsed_.quality && parsed_.format != OutputFormat::Jpeg) {
        throw UsageError("--quality applies only to JPEG output");
    }
    if (parsed_.palettePng && parsed_.format != OutputFormat::Png) {
        throw UsageError("--colors 256 applies only to PNG output");
    }
    return parsed_;
}

}  // namespace orbisk::imaging
