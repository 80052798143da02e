#pragma once

#include <string>

namespace orbisk::report {

class ReportPage;

// The layout view of a page as a PNG file, one image pixel per layout pixel.
class LayoutViewPng {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    static void Save(const ReportPage& page, const std::string& path);
};

}  // namespace orbisk::report
