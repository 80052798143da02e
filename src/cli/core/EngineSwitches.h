#pragma once

#include <string>

#include "cli/core/CaptureArguments.h"

namespace orbisk::cli {

// The Chromium switches that make the engine answer prefers-color-scheme as --color-scheme says
// and lay pages out for the media type of --media; empty when neither is given. Qt WebEngine has
// no call for either: Blink's settings of the same names, given on its command line, hold for
// every page of the run.
std::string CaptureEngineSwitches(const CaptureArguments& arguments);

// The value of QT_SCALE_FACTOR that draws the pages at --scale device pixels per CSS pixel.
std::string ScaleFactorText(double scale);

}  // namespace orbisk::cli
