#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbisk::imaging {

// Sizes buffer to size zero-filled bytes. A capture's pixels run to hundreds of megabytes, and
// faulting them in 4 KiB pages costs more than any pass over them, so large buffers ask the
// kernel for transparent huge pages before they are first touched.
void ResizePixelBuffer(std::vector<uint8_t>& buffer, size_t size);

}  // namespace orbisk::imaging
