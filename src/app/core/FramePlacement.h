#pragma once

#include "settings/core/ControlBounds.h"
#include "settings/core/SettingsStore.h"

namespace orbisk::app {

enum class FrameState { Normal, Maximized, Minimized };

// The frame window as its placement is saved and restored.
class FrameWindow : public settings::ControlBounds {
public:
    virtual FrameState State() const = 0;
    virtual void SetState(FrameState state) = 0;
};

// Restores the state, position and size saved in section "Window". Only "Max" and "Normal" (exactly
// so) change anything; bounds are read only after "Normal", each missing key keeping its value.
void LoadFramePlacement(const settings::SettingsStore& store, FrameWindow& frame);

// Writes the state and the bounds the frame reports now, whatever its state. Throws
// settings::IniWriteError when the file cannot be written.
void SaveFramePlacement(const settings::SettingsStore& store, const FrameWindow& frame);

}  // namespace orbisk::app
