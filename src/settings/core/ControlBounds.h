#pragma once

namespace orbisk::settings {

// The placement of a window or control as the INI store reads and writes it.
class ControlBounds {
public:
    virtual ~ControlBounds() = default;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
};

}  // namespace orbisk::settings
