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
    TQRVPNGWriteStream::CheckSettings(settings_);
    AtomicFileWriter file(path);
    {
        std::ofstream stream(file.TempPath(), std::ios::binary | std::ios::trunc);
        if (!stream) {
            throw std::runtime_error("Cannot create " + path);
        }
        SaveToStream(stream);
        stream.close();
        if (!stream) {
            throw std::runtime_error("Cannot write " + path);
        }
    }
    file.Commit();
}

}  // namespace orbisk::capture
