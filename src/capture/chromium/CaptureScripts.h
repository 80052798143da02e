#pragma once

#include <string_view>

namespace orbisk::capture {

// The text of one of the page scripts the capture runs (src/capture/scripts and
// src/browser/scripts), by file name: "MeasureDocument.js". Empty for a name it does not hold.
std::string_view CaptureScript(std::string_view name);

}  // namespace orbisk::capture
