#include "UniqueCaptureNames.h"

#include <filesystem>

#include "CaptureNaming.h"

namespace orbisk::capture {

UniqueCaptureNames::UniqueCaptureNames(CaptureFormat format, FileExists exists)
    : format_(format), exists_(std::move(exists)) {}

UniqueCaptureNames::FileExists UniqueCaptureNames::InFolder(const std::string& folder) {
    return [folder](const std::string& fileName) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(folder + fileName, error));
    };
}

bool UniqueCaptureNames::Taken(const std::string& fileName) const {
    return held_.contains(fileName) || exists_(fileName);
}

std::string UniqueCaptureNames::Hold(const std::string& name) {
    const std::string extension(ExtensionFor(format_));
    std::string fileName = VisibleFileName(name, kMaxFileNameBytes - extension.size()) + extension;
    for (int number = 2; Taken(fileName); ++number) {
        const std::string suffix = " (" + std::to_string(number) + ")" + extension;
        fileName = VisibleFileName(name, kMaxFileNameBytes - suffix.size()) + suffix;
    }
    held_.insert(fileName);
    return fileName;
}

void UniqueCaptureNames::Release(const std::string& fileName) {
    held_.erase(fileName);
}

}  // namespace orbisk::capture
