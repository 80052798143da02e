#pragma once

#include <string>

namespace orbisk::settings {

// How the capture command names its output: the settings dialog's "保存ファイル名" group.
enum class NamingMode {
    None,         // no radio button on
    Site,         // the page title
    AskEachTime,  // the save dialog, starting at folder + page title
    FixedPrefix,  // the prefix followed by the date and time
};

// Where the capture goes: the settings dialog's "保存形式" group.
// Webp is the command line's only; the window offers the others.
enum class CaptureFormat { None, Bmp, Jpeg, Png, Clipboard, Webp };

// The settings the capture command reads, taken from the settings at the moment of each capture.
struct CaptureSettings {
    NamingMode naming = NamingMode::None;
    std::string prefix;  // the fixed prefix
    std::string folder;  // the save folder, used exactly as typed
    CaptureFormat format = CaptureFormat::None;
};

}  // namespace orbisk::settings
