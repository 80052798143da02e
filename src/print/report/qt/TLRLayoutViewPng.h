#pragma once

#include <string>

namespace orbisk::report {

class TLightRep;

// The layout view of a page as a PNG file, one image pixel per layout pixel.
class TLRLayoutViewPng {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    static void Save(const TLightRep& page, const std::string& path);
};

}  // namespace orbisk::report
