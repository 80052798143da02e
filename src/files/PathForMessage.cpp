/*
 * Shortens a long path for messages by dropping bytes from its middle.
 */
#include "files/PathForMessage.h"

namespace orbisk::files {

namespace {

constexpr size_t kKeptStartBytes = 100;
constexpr size_t kKeptEndBytes = 100;

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string PathForMessage(std::string_view path) {
    if (path.size() <= kKeptStartBytes + kKeptEndBytes) {
        return std::string(path);
    }
    size_t startLength = kKeptStartBytes;
    // path[startLength] is the first byte dropped. If a three-byte character covers bytes 98 to
    // 100, the cut moves back from 100 to 98, so the whole character goes.
    while (startLength > 0 && IsUtf8Continuation(path[startLength])) {
        --startLength;
    }
    size_t endStart = path.size() - kKeptEndBytes;
    while (endStart < path.size() && IsUtf8Continuation(path[endStart])) {
        ++endStart;
    }
    return std::string(path.substr(0, startLength)) + "…" + std::string(path.substr(endStart));
}

}  // namespace orbisk::files
