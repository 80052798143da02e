/*
 * Encodes the held image through a TQRVPNGWriteStream made anew for each save, onto a given stream
 * or into a file.
 */
#include "TQRVPNG.h"

#include <fstream>
#include <stdexcept>

#include "AtomicFileWriter.h"

namespace orbisk::capture {

void TQRVPNG::SaveToStream(std::ostream& stream) const {
    TQRVPNGWriteStream writer(settings_, stream, progress_);
    writer.Write(image_);
}

void TQRVPNG::SaveToFile(const std::string& path) const {
    // Refused settings stop here, before AtomicFileWriter is called.
    TQRVPNGWriteStream::CheckSettings(settings_);
    AtomicFileWriter::WriteStream(path, [this](std::ostream& stream) { SaveToStream(stream); });
}

}  // namespace orbisk::capture
