#pragma once

namespace orbisk::test {

// A control's placement held in plain fields, over any of the placement interfaces; starts at
// the frame window's design bounds.
template <typename Bounds>
class FakeBounds : public Bounds {
public:
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetLeft(int v) override { left = v; }
    void SetTop(int v) override { top = v; }
    void SetWidth(int v) override { width = v; }
    void SetHeight(int v) override { height = v; }

    int left = 198, top = 130, width = 800, height = 600;
};

}  // namespace orbisk::test
