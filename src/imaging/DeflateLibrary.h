#pragma once

namespace orbisk::imaging {

// Which library deflates a PNG's image data. libdeflate is several times faster than zlib at the
// same level for about the same size, but cannot be primed with earlier bytes, so a stream cut
// into chunks for several threads loses a little more at each seam.
enum class DeflateLibrary { Zlib, Libdeflate };

}  // namespace orbisk::imaging
