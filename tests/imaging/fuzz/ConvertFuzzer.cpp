// libFuzzer target for the whole `orbisk --convert` command: the first two bytes choose the
// options (output format, sharpening, resizing, JPEG quality, pixel limit), the rest is the input
// file. Every run either converts or fails with its own message, never a usage error, and leaves
// an output file exactly when it succeeds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/convert/ConvertCommand.h"

using namespace orbisk::imaging;

namespace {

// Small enough that one run stays well under a second; the reader's own fuzzer covers the
// default limit of 200 million pixels.
constexpr uint64_t kMaxPixelsStep = 1 << 16;

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

std::vector<std::string> ArgumentsFor(uint8_t choice, uint8_t amount, const std::string& input) {
    static const char* const kExtensions[] = {".png", ".jpg", ".bmp", ".JPEG"};
    const std::string extension = kExtensions[choice & 3];
    std::vector<std::string> args = {input, (Folder() / ("out" + extension)).string()};
    if ((choice & 4) != 0) {
        args.push_back("--sharpen");
    }
    if ((choice & 8) != 0) {
        args.push_back("--resize");
        args.push_back(std::to_string(1 + amount % 97) + "x" + std::to_string(1 + amount / 3));
    }
    if ((choice & 16) != 0 && (extension == ".jpg" || extension == ".JPEG")) {
        args.push_back("--quality");
        args.push_back(std::to_string(amount % 101));
    }
    args.push_back("--max-pixels");
    args.push_back(std::to_string(kMaxPixelsStep * (1 + (choice >> 5))));
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbisk-convert-fuzz-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    Folder() = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string input = (Folder() / "in.bmp").string();
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    const std::vector<std::string> args = ArgumentsFor(data[0], data[1], input);

    std::ostringstream out;
    std::ostringstream err;
    const int status = RunConvertCommand(args, out, err);
    std::error_code ec;
    const bool written = std::filesystem::exists(args[1], ec);
    std::filesystem::remove(args[1], ec);
    const std::string message = err.str();
    if (status == 2 || (status == 0) != written || (status == 0) != message.empty() ||
        message.find("bad_alloc") != std::string::npos) {
        std::abort();
    }
    return 0;
}
