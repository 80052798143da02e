#include "CaptureNaming.h"

#include <cstdio>

namespace orbisk::capture {

namespace {

bool IsReservedInFileNames(char c) {
    switch (c) {
        case '\\':
        case '/':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
        case ':':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string SanitizeTitle(std::string_view title) {
    std::string name(title);
    for (char& c : name) {
        if (IsReservedInFileNames(c)) {
            c = '_';
        }
    }
    return name;
}

std::string FixedPrefixName(std::string_view prefix, const std::tm& localTime) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900,
                  localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                  localTime.tm_sec);
    return std::string(prefix) + stamp;
}

std::string OverwriteQuestion(std::string_view path) {
    return std::string(path) + "がすでにあります。上書きしますか？";
}

std::string_view ExtensionFor(CaptureFormat format) {
    switch (format) {
        case CaptureFormat::Bmp:
            return ".bmp";
        case CaptureFormat::Jpeg:
            return ".jpg";
        case CaptureFormat::Png:
            return ".png";
        default:
            return {};
    }
}

CaptureName NameCapture(const CaptureSettings& settings, std::string_view title,
                        const std::tm& localTime, const AskForName& ask) {
    CaptureName result;
    if (settings.naming == NamingMode::Site || settings.naming == NamingMode::AskEachTime) {
        result.name = SanitizeTitle(title);
    }
    result.folder = settings.folder;
    if (settings.naming == NamingMode::AskEachTime) {
        if (const auto chosen = ask(result.folder + result.name)) {
            result.name = *chosen;
            result.folder.clear();
        } else {
            result.cancelled = true;
        }
    }
    if (settings.naming == NamingMode::FixedPrefix) {
        result.name = FixedPrefixName(settings.prefix, localTime);
    }
    return result;
}

}  // namespace orbisk::capture
