#pragma once

#include "cli/core/CaptureArguments.h"

namespace orbisk::cli {

// Sets what the browser engine and Qt read once, before the application object exists: the
// Chromium switches of --color-scheme and --media, and the scale of --scale (QT_SCALE_FACTOR,
// which the engine takes for the screen's device pixel ratio), whatever scale the desktop's
// environment asks for.
void PrepareCaptureEngine(const CaptureArguments& arguments);

}  // namespace orbisk::cli
