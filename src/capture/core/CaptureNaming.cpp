/*
 * Makes the file name of a capture from a page title, a chosen path, or a prefix and the local
 * time. NameCapture picks the source by naming mode. A title is first cleaned of characters unfit
 * for a file name, then stripped of leading dots and blanks and cut to the bytes left beside the
 * extension. BatchCaptureName runs the same path with settings of its own and no dialog. The
 * functions share no state: the time comes in as an argument, so one moment can serve a whole
 * name.
 */
#include "capture/core/CaptureNaming.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orbisk::capture {

namespace {

bool IsReservedInFileNames(char c) {
    switch (c) {
        case '\0':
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

// Control characters would reach terminals and file lists as commands (escape sequences, bells,
// line breaks).
bool IsControl(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as below 0x20;
    // the cast keeps them out.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// U+202A..U+202E (embeddings and overrides) and U+2066..U+2069 (isolates) reorder the text shown
// after them, so that "gnp.exe" reads as "exe.png". In UTF-8 they are E2 80 AA..AE and
// E2 81 A6..A9.
bool IsBidiControlAt(std::string_view text, size_t i) {
    // All three bytes must be there before the next two are read, so a sequence cut off at the end
    // of the text does not match.
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2) {
        return false;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    const auto third = static_cast<unsigned char>(text[i + 2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

bool IsHiding(char c) {
    return c == '.' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes left for the name once the extension is counted: 255 - 4 = 251 for ".png", 250 for
// ".webp".
size_t NameBudget(const CaptureSettings& settings) {
    return kMaxFileNameBytes - ExtensionFor(settings.format).size();
}

// prefix + time, the prefix visible and cut so that the time always stays whole.
std::string FittedFixedPrefixName(const CaptureSettings& settings, const std::tm& localTime) {
    // The stamp is measured with an empty prefix. A four-digit year gives 15 bytes, which leaves
    // the prefix 251 - 15 = 236 bytes for a PNG.
    const size_t stampBytes = FixedPrefixName("", localTime).size();
    const std::string prefix = VisibleFileName(settings.prefix, NameBudget(settings) - stampBytes);
    return FixedPrefixName(prefix, localTime);
}

std::string NameFromTitle(const CaptureSettings& settings, std::string_view title,
                          const std::tm& localTime) {
    if (title.empty()) {
        return {};
    }
    // Cleaning comes before stripping, so a leading line break has become "_" and stays, while a
    // title of "..." is stripped to nothing and takes prefix + time.
    const std::string name = VisibleFileName(SanitizeTitle(title), NameBudget(settings));
    return name.empty() ? FittedFixedPrefixName(settings, localTime) : name;
}

}  // namespace

std::string VisibleFileName(std::string_view name, size_t maxBytes) {
    size_t start = 0;
    while (start < name.size() && IsHiding(name[start])) {
        ++start;
    }
    name.remove_prefix(start);
    if (name.size() <= maxBytes) {
        return std::string(name);
    }
    size_t length = maxBytes;
    // name[length] is the first byte left out. While it continues a character, the cut moves back
    // to that character's start: two 3-byte characters cut at 4 bytes keep 3.
    while (length > 0 && IsUtf8Continuation(name[length])) {
        --length;
    }
    return std::string(name.substr(0, length));
}

std::string SanitizeTitle(std::string_view title) {
    std::string name;
    name.reserve(title.size());
    for (size_t i = 0; i < title.size(); ++i) {
        if (IsBidiControlAt(title, i)) {
            name += '_';
            // With the loop's own step this passes all three bytes of the control, so none of them
            // is left behind as broken UTF-8.
            i += 2;
        } else if (IsReservedInFileNames(title[i]) || IsControl(title[i])) {
            name += '_';
        } else {
            name += title[i];
        }
    }
    return name;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string FixedPrefixName(std::string_view prefix, const std::tm& localTime) {
    char stamp[32];
    // tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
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
        case CaptureFormat::Webp:
            return ".webp";
        default:
            return {};
    }
}

bool HasCaptureExtension(std::string_view fileName) {
    // An empty extension would match any name, so formats without one must stay out of this list.
    return std::ranges::any_of(
        std::array{CaptureFormat::Bmp, CaptureFormat::Jpeg, CaptureFormat::Png},
        [fileName](CaptureFormat format) { return fileName.ends_with(ExtensionFor(format)); });
}

CaptureName NameCapture(const CaptureSettings& settings, std::string_view title,
                        const std::tm& localTime, const AskForName& ask) {
    CaptureName result;
    if (settings.naming == NamingMode::Site || settings.naming == NamingMode::AskEachTime) {
        result.name = NameFromTitle(settings, title, localTime);
    }
    // Folder and name are joined without a separator, so the folder has to end with its own.
    result.folder = settings.folder;
    if (settings.naming == NamingMode::AskEachTime) {
        if (const auto chosen = ask(result.folder + result.name)) {
            // The answer already holds the whole path; a folder kept here would be put in front of
            // it a second time by Path().
            result.name = *chosen;
            result.folder.clear();
        } else {
            result.cancelled = true;
        }
    }
    if (settings.naming == NamingMode::FixedPrefix) {
        result.name = FittedFixedPrefixName(settings, localTime);
    }
    return result;
}

std::string BatchCaptureName(const std::optional<std::string>& fixedPrefix, std::string_view title,
                             std::string_view address, const std::tm& localTime,
                             CaptureFormat format) {
    CaptureSettings settings;
    settings.naming = fixedPrefix ? NamingMode::FixedPrefix : NamingMode::Site;
    // NameCapture does not clean the prefix itself, so it is done here: "a/b" becomes "a_b".
    settings.prefix = SanitizeTitle(fixedPrefix.value_or(""));
    settings.format = format;
    // The empty ask is never called, because naming is FixedPrefix or Site here.
    return NameCapture(settings, title.empty() ? address : title, localTime, {}).name;
}

}  // namespace orbisk::capture
