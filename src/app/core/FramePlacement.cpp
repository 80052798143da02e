/*
 * Saves the frame's state and bounds to the settings store and applies them again through
 * FrameWindow.
 */
#include "app/core/FramePlacement.h"

namespace orbisk::app {

namespace {

constexpr char kSection[] = "Window";
constexpr char kStateKey[] = "Window_State";

const char* StateText(FrameState state) {
    switch (state) {
        case FrameState::Maximized:
            return "Max";
        case FrameState::Minimized:
            return "Min";
        case FrameState::Normal:
            break;
    }
    // Also covers a value outside the enum.
    return "Normal";
}

}  // namespace

void LoadFramePlacement(const settings::SettingsStore& store, FrameWindow& frame) {
    // A missing key reads as "", which matches neither text, so the frame stays as it is. A saved
    // "Min" does the same, and the window does not start minimized.
    if (store.ReadString(kSection, kStateKey, "") == "Max")
        frame.SetState(FrameState::Maximized);
    if (store.ReadString(kSection, kStateKey, "") == "Normal") {
        store.ReadPos(kSection, "Pos", frame);
        store.ReadSize(kSection, "Size", frame);
    }
}

void SaveFramePlacement(const settings::SettingsStore& store, const FrameWindow& frame) {
    store.WriteString(kSection, kStateKey, StateText(frame.State()));
    store.WritePos(kSection, "Pos", frame);
    store.WriteSize(kSection, "Size", frame);
}

}  // namespace orbisk::app
