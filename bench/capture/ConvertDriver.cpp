// The conversion command on its own, for bench/compare:
//   orbisk_convert_bench ARGS...              same as `orbisk --convert ARGS...`
//   orbisk_convert_bench --png-memory IN.bmp OUT.png
//       reads IN.bmp, then reports the bitmap's size and how far the peak resident memory
//       rose above it while reducing to 256 colours and writing OUT.png.
//   orbisk_convert_bench --png-threads N [zlib|libdeflate] IN.bmp OUT.png
//       the PNG conversion with N deflate threads (0 one per core), as the capture writes it,
//       with its deflate library or the one named.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/PngFile.h"
#include "imaging/ReduceTo256Colors.h"
#include "imaging/convert/ConvertCommand.h"

namespace {

long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

orbisk::imaging::Bitmap ReadBitmap(const std::string& input) {
    orbisk::imaging::Bitmap bitmap;
    std::ifstream stream(input, std::ios::binary);
    bitmap.LoadFromStream(stream);
    return bitmap;
}

void WriteCapturePng(const orbisk::imaging::Bitmap& bitmap, int32_t threads,
                     const std::string& output, const std::string& library = "") {
    orbisk::imaging::PngFile png;
    if (library == "zlib") {
        png.Settings().Deflater = orbisk::imaging::DeflateLibrary::Zlib;
    } else if (library == "libdeflate") {
        png.Settings().Deflater = orbisk::imaging::DeflateLibrary::Libdeflate;
    }
    png.Assign(orbisk::imaging::ReduceTo256Colors(bitmap, static_cast<unsigned>(threads)));
    png.Settings().AlphaChannel = false;
    png.Settings().FilterMode = 0;
    png.Settings().CompressionLevel = 9;
    png.Settings().Threads = threads;
    png.SaveToFile(output);
}

int PngMemory(const std::string& input, const std::string& output) {
    const orbisk::imaging::Bitmap bitmap = ReadBitmap(input);
    const long bitmapBytes =
        static_cast<long>(bitmap.RowBytes()) * static_cast<long>(bitmap.Height());
    // Writing 5 resets the peak (VmHWM) to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    WriteCapturePng(bitmap, 0, output);
    const long peak = StatusKilobytes("VmHWM");
    std::cout << "bitmap_bytes " << bitmapBytes << "\n"
              << "rss_before_kb " << before << "\n"
              << "peak_rss_kb " << peak << "\n"
              << "png_path_growth_kb " << peak - before << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--png-memory") {
        return PngMemory(args[1], args[2]);
    }
    if (args.size() == 4 && args[0] == "--png-threads") {
        WriteCapturePng(ReadBitmap(args[2]), std::stoi(args[1]), args[3]);
        return 0;
    }
    if (args.size() == 5 && args[0] == "--png-threads") {
        WriteCapturePng(ReadBitmap(args[3]), std::stoi(args[1]), args[4], args[2]);
        return 0;
    }
    return orbisk::imaging::RunConvertCommand(args, std::cout, std::cerr);
}
