/*
 * Checks how a frame's state and bounds pass to and from the [Window] section of the settings
 * file, without a real window. FakeFrame stands in for the frame: loading writes into its fields
 * and saving reads them, so a test compares plain numbers. Each test has its own temporary folder,
 * and the text in the file is the link between the two directions.
 */
#include "app/core/FramePlacement.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FakeBounds.h"
#include "support/TempDir.h"

namespace orbisk::app {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The bounds come from FakeBounds, which starts at 198, 130, 800, 600; a case expecting these
// numbers expects that nothing was written to them.
class FakeFrame : public test::FakeBounds<FrameWindow> {
public:
    FrameState State() const override { return state; }
    void SetState(FrameState s) override { state = s; }

    FrameState state = FrameState::Normal;
};

settings::SettingsStore StoreAt(const std::string& path) {
    return settings::SettingsStore({}, path);
}

struct LoadCase {
    const char* name;
    std::string window;  // body of section [Window]
    FrameState state;
    int left, top, width, height;
};

// GoogleTest calls this to describe a parameter, so that a failure shows the case's name instead
// of raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadPlacement : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadPlacement, RestoresWhatTheFileSays) {
    const TempDir dir;
    const std::string path = dir.File("Orbisk.ini");
    WriteBytes(path, "[Window]\r\n" + GetParam().window);
    FakeFrame frame;
    LoadFramePlacement(StoreAt(path), frame);
    EXPECT_EQ(frame.state, GetParam().state);
    EXPECT_EQ(frame.left, GetParam().left);
    EXPECT_EQ(frame.top, GetParam().top);
    EXPECT_EQ(frame.width, GetParam().width);
    EXPECT_EQ(frame.height, GetParam().height);
}

// All four values differ from the fake's starting bounds, so applying even one where the state
// forbids it fails the case.
const std::string kBounds = "Pos.X=10\r\nPos.Y=20\r\nSize.XSize=1000\r\nSize.YSize=700\r\n";

// Bounds count only under exactly Normal: Max sets the state alone, and other or absent text
// changes nothing. Key names match in any letter case, unlike the value, where max is not Max.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPlacement,
    testing::Values(
        LoadCase{"Normal", "Window_State=Normal\r\n" + kBounds, FrameState::Normal, 10, 20, 1000,
                 700},
        LoadCase{"MaxIgnoresBounds", "Window_State=Max\r\n" + kBounds, FrameState::Maximized, 198,
                 130, 800, 600},
        LoadCase{"MinChangesNothing", "Window_State=Min\r\n" + kBounds, FrameState::Normal, 198,
                 130, 800, 600},
        LoadCase{"LowerCaseMaxChangesNothing", "Window_State=max\r\n" + kBounds, FrameState::Normal,
                 198, 130, 800, 600},
        LoadCase{"OtherTextChangesNothing", "Window_State=Full\r\n" + kBounds, FrameState::Normal,
                 198, 130, 800, 600},
        LoadCase{"AbsentStateChangesNothing", kBounds, FrameState::Normal, 198, 130, 800, 600},
        LoadCase{"NormalWithMissingAndBadKeys",
                 "Window_State=Normal\r\nPos.X=abc\r\nPos.Y=33\r\nSize.XSize=1024\r\n",
                 FrameState::Normal, 198, 33, 1024, 600},
        LoadCase{"KeysInOtherLetterCase",
                 "window_state=Normal\r\npos.x=1\r\nPOS.Y=2\r\nsize.xsize=3\r\nSize.ysize=4\r\n",
                 FrameState::Normal, 1, 2, 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavePlacement, WritesStateAndBoundsInEveryState) {
    const struct {
        FrameState state;
        const char* text;
    } cases[] = {{FrameState::Normal, "Normal"},
                 {FrameState::Maximized, "Max"},
                 {FrameState::Minimized, "Min"}};
    for (const auto& c : cases) {
        const TempDir dir;
        const std::string path = dir.File("Orbisk.ini");
        FakeFrame frame;
        frame.state = c.state;
        // Zero and negative positions are ordinary values and must be written as they are, not
        // dropped or clamped.
        frame.left = 0;
        frame.top = -4;
        frame.width = 1920;
        frame.height = 1050;
        SaveFramePlacement(StoreAt(path), frame);
        EXPECT_EQ(ReadBytes(path), std::string("[Window]\r\nWindow_State=") + c.text +
                                       "\r\nPos.X=0\r\nPos.Y=-4\r\nSize.XSize=1920\r\n"
                                       "Size.YSize=1050\r\n");
    }
}

TEST(SavePlacement, RoundTripsANormalFrame) {
    const TempDir dir;
    // One store serves both directions, so the load must see what the save has just written.
    const auto store = StoreAt(dir.File("Orbisk.ini"));
    FakeFrame saved;
    saved.left = 55;
    saved.top = 66;
    saved.width = 1024;
    saved.height = 768;
    SaveFramePlacement(store, saved);
    FakeFrame restored;
    LoadFramePlacement(store, restored);
    EXPECT_EQ(restored.left, 55);
    EXPECT_EQ(restored.top, 66);
    EXPECT_EQ(restored.width, 1024);
    EXPECT_EQ(restored.height, 768);
}

}  // namespace
}  // namespace orbisk::app
