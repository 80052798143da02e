#pragma once

#include "settings/core/CaptureSettings.h"

namespace orbisk::capture {

// The capture works on the settings' own types.
using settings::CaptureFormat;
using settings::CaptureSettings;
using settings::NamingMode;

}  // namespace orbisk::capture
