/*
 * Writes the assigned image as PNG to a stream or a file; SaveToFile checks the settings first, so
 * refused ones throw before the atomic writer is called.
 */
#include "imaging/PngFile.h"

#include <fstream>
#include <stdexcept>

#include "files/AtomicFileWriter.h"

namespace orbisk::imaging {

void PngFile::SaveToStream(std::ostream& stream) const {
    PngEncoder writer(settings_, stream, progress_);
    writer.Write(image_);
}

void PngFile::SaveToFile(const std::string& path) const {
    PngEncoder::CheckSettings(settings_);
    files::AtomicFileWriter::WriteStream(path,
                                         [this](std::ostream& stream) { SaveToStream(stream); });
}

}  // namespace orbisk::imaging
