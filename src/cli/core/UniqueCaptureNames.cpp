/*
 * Hands out file names that are free both in the folder and among the names held by unfinished
 * captures. Hold tries the plain name, then numbered ones, and records its choice until Release.
 */
#include "cli/core/UniqueCaptureNames.h"

#include <filesystem>

#include "capture/core/CaptureNaming.h"

namespace orbisk::cli {

UniqueCaptureNames::UniqueCaptureNames(capture::CaptureFormat format, FileExists exists)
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
    const std::string extension(capture::ExtensionFor(format_));
    std::string fileName =
        capture::VisibleFileName(name, capture::kMaxFileNameBytes - extension.size()) + extension;
    for (int number = 2; Taken(fileName); ++number) {
        // Each try cuts the name anew for its own suffix: " (10)" takes one byte more than " (9)",
        // so a long name loses more.
        const std::string suffix = " (" + std::to_string(number) + ")" + extension;
        fileName =
            capture::VisibleFileName(name, capture::kMaxFileNameBytes - suffix.size()) + suffix;
    }
    // Until the capture's file exists, only this entry shows that the name is in use.
    held_.insert(fileName);
    return fileName;
}

void UniqueCaptureNames::Release(const std::string& fileName) {
    held_.erase(fileName);
}

}  // namespace orbisk::cli
