#include "cli/core/EngineSwitches.h"

#include <gtest/gtest.h>

namespace orbisk::cli {
namespace {

TEST(CaptureEngineSwitches, GivesBlinkTheColourSchemeAndMediaType) {
    const struct {
        ColorScheme scheme;
        MediaType media;
        const char* switches;
    } cases[] = {
        {ColorScheme::Unset, MediaType::Screen, ""},
        {ColorScheme::Dark, MediaType::Screen, "--blink-settings=preferredColorScheme=0"},
        {ColorScheme::Light, MediaType::Screen, "--blink-settings=preferredColorScheme=1"},
        {ColorScheme::Unset, MediaType::Print, "--blink-settings=mediaTypeOverride=print"},
        {ColorScheme::Dark, MediaType::Print,
         "--blink-settings=preferredColorScheme=0,mediaTypeOverride=print"},
    };
    for (const auto& c : cases) {
        CaptureArguments arguments;
        arguments.colorScheme = c.scheme;
        arguments.media = c.media;
        EXPECT_EQ(CaptureEngineSwitches(arguments), c.switches);
    }
}

TEST(ScaleFactorText, WritesTheScaleAsQtReadsIt) {
    EXPECT_EQ(ScaleFactorText(1), "1");
    EXPECT_EQ(ScaleFactorText(2), "2");
    EXPECT_EQ(ScaleFactorText(1.5), "1.5");
    EXPECT_EQ(ScaleFactorText(1.25), "1.25");
    EXPECT_EQ(ScaleFactorText(3.3), "3.3");
}

}  // namespace
}  // namespace orbisk::cli
