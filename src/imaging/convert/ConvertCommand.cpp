/*
 * Turns the words of a command line into one conversion: parse and check the options, load the
 * BMP, scale and sharpen if asked, then write in the format the output name implies. Each step
 * takes the previous one's result and reports trouble by throwing; only RunConvertCommand catches
 * for good and turns the exception type into a message and an exit status. The writer is called
 * last, so a usage mistake, an unreadable input or a failed scaling ends the run before the output
 * path is touched.
 */
#include "imaging/convert/ConvertCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "files/PathForMessage.h"
#include "imaging/Bitmap.h"
#include "imaging/BitmapFilter.h"
#include "imaging/BmpError.h"
#include "imaging/BmpPixelLimitError.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageFiles.h"
#include "imaging/RgbImage.h"
#include "imaging/SharpenPixel.h"

namespace orbisk::imaging {

namespace {

// 2^30 pixels, so 32768x32768 is the largest square --resize accepts. It bounds the size asked
// for, not the input, which has its own limit.
constexpr uint64_t kMaxResizePixels = uint64_t{1} << 30;

enum class OutputFormat { Png, Jpeg, Bmp };

struct ConvertOptions {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::Png;
    // Stays empty unless given, so that ParseArguments can refuse it for other formats; Convert
    // fills in the default.
    std::optional<uint32_t> quality;
    std::optional<std::pair<int32_t, int32_t>> resize;
    bool sharpen = false;
    // Given by the user, who then also means run-length files that claim more than their data
    // seems to hold.
    std::optional<uint64_t> maxPixels;
};

// A usage mistake, reported with the usage hint.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts digits only, over the whole text. from_chars skips no spaces and takes no plus sign, nor
// a minus for unsigned types; a number too big for the type sets ec, and trailing text as in "60x"
// leaves ptr short of end.
template <typename Number = uint32_t>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The dot must come after the last slash, so "out.d/picture" has no extension although its folder
// has a dot. Case does not matter: "A.JPG" is JPEG.
std::optional<OutputFormat> FormatFromExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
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

// Splits at the first lower-case x: "722x18050" gives 722 and 18050, while "10x20x30" fails
// because "20x30" is not a number. Both sides must be from 1 to INT32_MAX, so the casts at the end
// keep their values.
std::pair<int32_t, int32_t> ParseSize(const std::string& text) {
    const size_t x = text.find('x');
    const auto width = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : ParseNumber(text.substr(x + 1));
    if (!width || !height || *width == 0 || *height == 0 || *width > INT32_MAX ||
        *height > INT32_MAX) {
        throw UsageError("--resize needs WIDTHxHEIGHT in pixels, such as 722x18050");
    }
    // Multiplied in 64 bits, as two sides near INT32_MAX would overflow 32. 722x18050 is
    // 13,032,100 pixels and passes.
    if (uint64_t{*width} * *height > kMaxResizePixels) {
        throw UsageError("--resize " + text + " is too large");
    }
    return {static_cast<int32_t>(*width), static_cast<int32_t>(*height)};
}

ConvertOptions ParseArguments(const std::vector<std::string>& args) {
    ConvertOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next word as the option's value and moves i onto it, so the loop does not see
        // it again. It does not look at the word itself: in "--quality --sharpen" the second word
        // is taken as the value and fails as a number.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "--quality") {
            const auto quality = ParseNumber(value());
            if (!quality || *quality > 100) {
                throw UsageError("--quality needs a whole number from 0 to 100");
            }
            options.quality = quality;
        } else if (arg == "--resize") {
            options.resize = ParseSize(value());
        } else if (arg == "--sharpen") {
            options.sharpen = true;
        } else if (arg == "--max-pixels") {
            const auto maxPixels = ParseNumber<uint64_t>(value());
            if (!maxPixels || *maxPixels == 0) {
                throw UsageError("--max-pixels needs a whole number of pixels above 0");
            }
            options.maxPixels = *maxPixels;
        } else if (arg.starts_with("--")) {
            throw UsageError("unknown option " + arg);
        } else {
            // Options and files may be mixed in any order; the first file is the input, the second
            // the output. A word with a single dash counts as a file name.
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        throw UsageError("give one input BMP file and one output file");
    }
    options.input = files[0];
    options.output = files[1];
    const auto format = FormatFromExtension(options.output);
    if (!format) {
        throw UsageError("the output file must end in .png, .jpg, .jpeg or .bmp: " +
                         files::PathForMessage(options.output));
    }
    options.format = *format;
    // Checked after the loop because --quality may come before the output name that decides the
    // format.
    if (options.quality && options.format != OutputFormat::Jpeg) {
        throw UsageError("--quality applies only to JPEG output");
    }
    return options;
}

std::runtime_error ReadError(const std::string& path, const std::string& reason) {
    return std::runtime_error("Cannot read " + files::PathForMessage(path) + ": " + reason);
}

// A folder opens as a file would, and reading it fails only later, as if it were empty.
void CheckIsFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw. A path that cannot be examined counts as no folder,
    // and opening it then gives the reason.
    if (std::filesystem::is_directory(path, ec)) {
        throw ReadError(path, std::strerror(EISDIR));
    }
}

// A picture without a row or a column converts to a file that no viewer shows.
void CheckHasPixels(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.Width() == 0 || bitmap.Height() == 0) {
        throw ReadError(path, "the image is " + std::to_string(bitmap.Width()) + " x " +
                                  std::to_string(bitmap.Height()) +
                                  " pixels; there is nothing to convert");
    }
}

// Loads the whole picture and closes the file on return, so the input is no longer open when the
// output is written. Failures become messages that name the path.
Bitmap ReadBitmap(const std::string& path, std::optional<uint64_t> maxPixels) {
    CheckIsFile(path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("Cannot open " + files::PathForMessage(path) + ": " +
                                 std::strerror(errno));
    }
    Bitmap bitmap;
    BmpLimits limits;
    // Without --max-pixels both limits keep the defaults of BmpLimits.
    if (maxPixels) {
        limits.maxPixels = *maxPixels;
        limits.maxRunLengthPixelsPerByte = 0;
    }
    // Cleared so that a value found after a failure was set during the load and is not left over
    // from an earlier call.
    errno = 0;
    try {
        bitmap.LoadFromStream(stream, limits);
    } catch (const BmpPixelLimitError& e) {
        throw ReadError(path, std::string(e.what()) + " (--max-pixels N allows more)");
    } catch (const BmpError& e) {
        // A failed read (an I/O error) looks like a short file to the reader.
        const int error = errno;
        // The system's reason is used only if the stream itself went bad; a file that is merely
        // cut short keeps the reader's own message.
        throw ReadError(path, stream.bad() && error != 0 ? std::strerror(error) : e.what());
    }
    CheckHasPixels(bitmap, path);
    return bitmap;
}

// Scaling goes through the encoder side and comes back 24-bit, which sharpening requires.
Bitmap ScaleAndSharpen(Bitmap bitmap, const ConvertOptions& options) {
    const int bits = bitmap.BitsPerPixel();
    // 24- and 32-bit pixels are moved into the image rather than copied; other depths are
    // converted. Either way bitmap is not used again below.
    std::unique_ptr<RgbImage> image = bits == 24 || bits == 32
                                          ? std::make_unique<RgbImage>(std::move(bitmap))
                                          : BitmapToRgbImage(bitmap);
    // With --sharpen alone the first test fails and the image keeps its size.
    if (options.resize && !ResizeRgbImage(image, options.resize->first, options.resize->second,
                                          kInterpolationHighQualityBilinear)) {
        throw std::runtime_error("Cannot scale the image");
    }
    std::unique_ptr<Bitmap> result = RgbImageToBitmap(*image);
    // Lets go of the image before the filter makes its result, so that a large picture is not held
    // once more than needed.
    image.reset();
    if (options.sharpen) {
        result = BitmapFilter(*result, SharpenPixel, 0);
    }
    // Without the move, returning *result would copy the whole bitmap, as it is not a local
    // variable.
    return std::move(*result);
}

void Convert(const ConvertOptions& options) {
    Bitmap bitmap = ReadBitmap(options.input, options.maxPixels);
    // With neither option the bitmap skips the 24-bit round trip, which is how 1-, 4- and 8-bit
    // images keep their depth in BMP output.
    if (options.resize || options.sharpen) {
        bitmap = ScaleAndSharpen(std::move(bitmap), options);
    }
    try {
        switch (options.format) {
            case OutputFormat::Png:
                WritePalettePng(bitmap, options.output);
                break;
            case OutputFormat::Jpeg:
                WriteJpegImage(bitmap, static_cast<int>(options.quality.value_or(kJpegQuality)),
                               options.output);
                break;
            case OutputFormat::Bmp:
                WriteBmp(bitmap, options.output);
                break;
        }
    } catch (const std::bad_alloc&) {
        // Passed on as it is, since the next handler would turn it into a runtime_error and
        // RunConvertCommand could no longer tell that memory ran out.
        throw;
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // A message that already starts with "Cannot" is kept; any other gets the output path in
        // front, so the user does not read a bare reason.
        throw std::runtime_error(message.starts_with("Cannot")
                                     ? message
                                     : "Cannot write " + files::PathForMessage(options.output) +
                                           ": " + message);
    }
}

}  // namespace

std::string ConvertUsage() {
    // The defaults and limits are written out here as plain text. A change to kJpegQuality or to
    // the defaults of BmpLimits needs the same change here.
    return "Usage: orbisk --convert INPUT.bmp OUTPUT [--quality N] [--resize WIDTHxHEIGHT] "
           "[--sharpen] [--max-pixels N]\n"
           "Converts a BMP file without opening a window; the format follows OUTPUT's "
           "extension:\n"
           "  .png          8-bit palette PNG of at most 256 colours\n"
           "  .jpg, .jpeg   JPEG, quality 60 unless --quality is given\n"
           "  .bmp          BMP; 1-, 4- and 8-bit images keep their depth, others are 24-bit\n"
           "Options:\n"
           "  --quality N            JPEG quality from 0 to 100\n"
           "  --resize WIDTHxHEIGHT  scale to that size (high-quality bilinear)\n"
           "  --sharpen              sharpen, after scaling\n"
           "  --max-pixels N         read pictures of up to N pixels (width x height), also\n"
           "                         run-length files that claim more than their data holds;\n"
           "                         without it 200000000, more than any capture, and at most\n"
           "                         256 pixels per byte of run-length data beyond 4 million\n"
           "  --help                 show this text\n"
           "An existing OUTPUT is replaced. On failure nothing is written and the exit status "
           "is not 0.\n";
}

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked for before parsing, so --help works anywhere among the words, even beside mistakes,
    // and goes to out with status 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        out << ConvertUsage();
        return 0;
    }
    try {
        Convert(ParseArguments(args));
        // The handlers below run from special to general: UsageError and bad_alloc are both
        // std::exception too, and would lose their own message, or status 2, if the last handler
        // came first.
        return 0;
    } catch (const UsageError& e) {
        err << "orbisk --convert: " << e.what() << "\n"
            << "Try 'orbisk --convert --help' for more information.\n";
        return 2;
    } catch (const std::bad_alloc&) {
        err << "orbisk --convert: not enough memory for this image\n";
        return 1;
    } catch (const std::exception& e) {
        err << "orbisk --convert: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace orbisk::imaging
