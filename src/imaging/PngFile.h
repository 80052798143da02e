#pragma once

#include <ostream>
#include <string>

#include "imaging/IndexedImage.h"
#include "imaging/PngEncoder.h"
#include "imaging/PngOptions.h"

namespace orbisk::imaging {

// PNG file writer for 8-bit palette images.
class PngFile {
public:
    // The writer's settings; change them between Assign and SaveToFile.
    PngOptions& Settings() { return settings_; }
    const PngOptions& Settings() const { return settings_; }
    // Called with (rows written, rows) while a file is written, for a progress display.
    void SetProgress(PngProgress progress) { progress_ = std::move(progress); }

    // Takes the image to write. An image made by ReduceTo256Colors still reads the capture's
    // rows, so the capture must stay alive until the image is written.
    void Assign(IndexedImage image) { image_ = std::move(image); }

    // Raises std::runtime_error with the user's message on failure.
    void SaveToStream(std::ostream& stream) const;
    // Writes beside the target and renames over it only once the whole file is written: a
    // failed write leaves no partial file, and an existing file stays as it was.
    void SaveToFile(const std::string& path) const;

private:
    PngOptions settings_;
    IndexedImage image_;
    PngProgress progress_;
};

}  // namespace orbisk::imaging
