#pragma once

#include <string>

#include "imaging/BmpError.h"

namespace orbisk::imaging {

// Raised for a picture with more pixels than the reader was allowed, so that a caller can tell
// the user how to allow more.
class BmpPixelLimitError : public BmpError {
public:
    explicit BmpPixelLimitError(const std::string& message) : BmpError(message) {}
};

}  // namespace orbisk::imaging
