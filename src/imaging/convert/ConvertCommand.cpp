/*
 * Runs a BMP conversion from the command line to the exit status. RunConvertCommand parses the
 * words and passes the options to Convert, which reads the bitmap, scales and sharpens it if
 * asked, and writes it in the chosen format. The steps below RunConvertCommand report failure by
 * throwing; it alone turns exceptions into text on err and a status. Reading and writing each word
 * their own errors, so that the message names the file concerned.
 */
#include "imaging/convert/ConvertCommand.h"

#include <cerrno>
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
#include "imaging/convert/ConvertCommandLine.h"
#include "options/core/UsageError.h"

namespace orbisk::imaging {

namespace {

// Only builds the exception; the caller throws it.
std::runtime_error ReadError(const std::string& path, const std::string& reason) {
    return std::runtime_error("Cannot read " + files::PathForMessage(path) + ": " + reason);
}

// A folder opens as a file would, and reading it fails only later, as if it were empty.
void CheckIsFile(const std::string& path) {
    // With an error code the test does not throw: for a missing file it is false, and the open in
    // ReadBitmap then reports the reason.
    std::error_code ec;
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

Bitmap ReadBitmap(const std::string& path, std::optional<uint64_t> maxPixels) {
    CheckIsFile(path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("Cannot open " + files::PathForMessage(path) + ": " +
                                 std::strerror(errno));
    }
    Bitmap bitmap;
    BmpLimits limits;
    // The user's number replaces the default limit, and the run-length ratio is set to 0 along
    // with it, since a file that claims more than its data holds is then meant.
    if (maxPixels) {
        limits.maxPixels = *maxPixels;
        limits.maxRunLengthPixelsPerByte = 0;
    }
    // Cleared so that an error left by an earlier call is not taken for the reason of a failed
    // read.
    errno = 0;
    try {
        bitmap.LoadFromStream(stream, limits);
    } catch (const BmpPixelLimitError& e) {
        throw ReadError(path, std::string(e.what()) + " (--max-pixels N allows more)");
    } catch (const BmpError& e) {
        // A failed read (an I/O error) looks like a short file to the reader.
        const int error = errno;
        throw ReadError(path, stream.bad() && error != 0 ? std::strerror(error) : e.what());
    }
    CheckHasPixels(bitmap, path);
    return bitmap;
}

// Scaling goes through the encoder side and comes back 24-bit, which sharpening requires.
Bitmap ScaleAndSharpen(Bitmap bitmap, const ConvertOptions& options) {
    // Read before the bitmap may be moved from. 24- and 32-bit pixels move into the image without
    // a copy; other depths are converted.
    const int bits = bitmap.BitsPerPixel();
    std::unique_ptr<RgbImage> image = bits == 24 || bits == 32
                                          ? std::make_unique<RgbImage>(std::move(bitmap))
                                          : BitmapToRgbImage(bitmap);
    if (options.resize && !ResizeRgbImage(image, options.resize->first, options.resize->second,
                                          kInterpolationHighQualityBilinear)) {
        throw std::runtime_error("Cannot scale the image");
    }
    std::unique_ptr<Bitmap> result = RgbImageToBitmap(*image);
    // No longer needed; freeing it here keeps its pixels from taking up memory while the filter
    // makes a second bitmap.
    image.reset();
    if (options.sharpen) {
        result = BitmapFilter(*result, SharpenPixel, 0);
    }
    return std::move(*result);
}

// Without --resize or --sharpen the bitmap goes to the writer in the depth it was read in, which
// is how a 1-, 4- or 8-bit BMP keeps its depth; either option makes it 24-bit.
void Convert(const ConvertOptions& options) {
    Bitmap bitmap = ReadBitmap(options.input, options.maxPixels);
    if (options.resize || options.sharpen) {
        bitmap = ScaleAndSharpen(std::move(bitmap), options);
    }
    try {
        switch (options.format) {
            case OutputFormat::Png:
                if (options.palettePng) {
                    WritePalettePng(bitmap, options.output);
                } else {
                    WriteTrueColourPng(bitmap, options.output);
                }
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
        // std::bad_alloc is a std::exception too, so without this handler the next one would
        // reword it and RunConvertCommand could not tell that memory ran out.
        throw;
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // A message that starts with "Cannot" is passed on as it is; another, say "disk full",
        // becomes "Cannot write out.png: disk full".
        throw std::runtime_error(message.starts_with("Cannot")
                                     ? message
                                     : "Cannot write " + files::PathForMessage(options.output) +
                                           ": " + message);
    }
}

}  // namespace

// The temporary lives until the end of the statement, and Help returns its text by value, so
// nothing refers to it afterwards.
std::string ConvertUsage() {
    return ConvertCommandLine().Options().Help();
}

int RunConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Declared outside the try block because the usage error handler asks it for the help hint.
    ConvertCommandLine commandLine;
    try {
        const ConvertOptions options = commandLine.Parse(args);
        // Checked before Convert, since for a help request Parse fills in no input, output or
        // other option.
        if (options.help) {
            out << commandLine.Options().Help();
            return 0;
        }
        Convert(options);
        return 0;
    } catch (const options::UsageError& e) {
        err << "orbisk --convert: " << e.what() << "\n"
            << commandLine.Options().TryHelpLine() << "\n";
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
