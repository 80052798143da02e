/*
 * Turns parsed arguments into text for the browser engine: one switch string for the colour scheme
 * and media type, and one number for the scale.
 */
#include "cli/core/EngineSwitches.h"

#include <charconv>
#include <vector>

namespace orbisk::cli {

namespace {

// Blink's PreferredColorScheme: kDark is 0, kLight 1.
constexpr char kDarkScheme[] = "preferredColorScheme=0";
constexpr char kLightScheme[] = "preferredColorScheme=1";
constexpr char kPrintMedia[] = "mediaTypeOverride=print";

}  // namespace

std::string CaptureEngineSwitches(const CaptureArguments& arguments) {
    std::vector<std::string> settings;
    if (arguments.colorScheme == ColorScheme::Dark) {
        settings.emplace_back(kDarkScheme);
    } else if (arguments.colorScheme == ColorScheme::Light) {
        settings.emplace_back(kLightScheme);
    }
    if (arguments.media == MediaType::Print) {
        settings.emplace_back(kPrintMedia);
    }
    if (settings.empty()) {
        return {};
    }
    std::string text = "--blink-settings=";
    for (size_t i = 0; i < settings.size(); ++i) {
        // A single switch carries the settings, joined by commas: dark and print together give
        // --blink-settings=preferredColorScheme=0,mediaTypeOverride=print.
        text += (i == 0 ? "" : ",") + settings[i];
    }
    return text;
}

std::string ScaleFactorText(double scale) {
    char text[32];
    // to_chars writes the shortest exact form, with a point in whatever locale: 1.5 gives "1.5"
    // and 2 gives "2".
    const auto [end, ec] = std::to_chars(text, text + sizeof(text), scale);
    return ec == std::errc() ? std::string(text, end) : "1";
}

}  // namespace orbisk::cli
