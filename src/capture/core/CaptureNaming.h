#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "capture/core/CaptureSettings.h"

namespace orbisk::capture {

inline constexpr std::string_view kNoFileNameMessage = "ファイル名が指定されていません";

// The longest file name, in bytes, that Linux file systems take.
inline constexpr size_t kMaxFileNameBytes = 255;

// The page title with each of \ / * ? " < > | : replaced by "_", and NUL too, which no file name
// can hold; so are the other control characters (below U+0020, and U+007F) and the bidirectional
// embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069), one "_" each. Text is
// UTF-8, where these bytes never occur inside a multibyte character, so other characters stay
// untouched.
std::string SanitizeTitle(std::string_view title);

// The local time now, as the names of captures give it.
std::tm LocalTimeNow();

// prefix followed by the local time as yyyymmdd-hhnnss.
std::string FixedPrefixName(std::string_view prefix, const std::tm& localTime);

// name without its leading dots and blanks, so that the file is not hidden, and cut to at most
// maxBytes between two UTF-8 characters.
std::string VisibleFileName(std::string_view name, size_t maxBytes);

// "<path>がすでにあります。上書きしますか？"
std::string OverwriteQuestion(std::string_view path);

// ".bmp", ".jpg", ".png"; empty for the clipboard and for no format.
std::string_view ExtensionFor(CaptureFormat format);

// Whether a file of this name could be a capture: it ends with the extension of a format.
bool HasCaptureExtension(std::string_view fileName);

// The outcome of naming a capture. path() is folder + name + extension.
struct CaptureName {
    std::string folder;
    std::string name;
    bool cancelled = false;

    std::string Path(CaptureFormat format) const {
        return folder + name + std::string(ExtensionFor(format));
    }
};

// Asks the user for a name, starting at the given folder + name; nullopt when dismissed.
using AskForName = std::function<std::optional<std::string>(const std::string& start)>;

// Names a capture by the settings' naming mode: the title (sanitised) for Site and AskEachTime,
// the dialog's full path with an empty folder when AskEachTime is confirmed, prefix + time for
// FixedPrefix. An empty name means nothing may be written (the caller shows kNoFileNameMessage
// unless the dialog was dismissed with a name present).
//
// Names made from the title or the prefix are visible files that the file system accepts: leading
// dots and blanks go, a title left with nothing falls back to prefix + time, and the name is cut
// (the prefix only, keeping the time) so that name + extension fit in kMaxFileNameBytes.
CaptureName NameCapture(const CaptureSettings& settings, std::string_view title,
                        const std::tm& localTime, const AskForName& ask);

// The name, without extension, of a capture that a batch writes into its folder: as NameCapture
// names it from the title (the address standing in for a page without one), or from
// fixedPrefix + time when given. The prefix is cleaned as titles are, so that the name never
// holds a path separator and never names a hidden file, whatever the words it came from.
std::string BatchCaptureName(const std::optional<std::string>& fixedPrefix, std::string_view title,
                             std::string_view address, const std::tm& localTime,
                             CaptureFormat format);

}  // namespace orbisk::capture
