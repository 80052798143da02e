/*
 * Lets the placement code read and set a QWidget through the FrameWindow interface, passing each
 * call straight to the widget and keeping no copy of its bounds.
 */
#pragma once

#include <QWidget>

#include "app/core/FramePlacement.h"

// The frame's placement as the INI rules see it: position of the window, size of its client area,
// so that a saved placement comes back exactly.
class WidgetFrame : public orbisk::app::FrameWindow {
public:
    // Holds a reference, so the widget must outlive this object.
    explicit WidgetFrame(QWidget& widget) : widget_(widget) {}

    // x() and move() both count the window's border, while width() and resize() both leave it out;
    // mixing the two kinds would shift or grow the window at each restore.
    int Left() const override { return widget_.x(); }
    int Top() const override { return widget_.y(); }
    int Width() const override { return widget_.width(); }
    int Height() const override { return widget_.height(); }
    void SetLeft(int left) override { widget_.move(left, widget_.y()); }
    void SetTop(int top) override { widget_.move(widget_.x(), top); }
    void SetWidth(int width) override { widget_.resize(width, widget_.height()); }
    void SetHeight(int height) override { widget_.resize(widget_.width(), height); }

    orbisk::app::FrameState State() const override {
        // A window minimized while maximized carries both flags, and is reported as Minimized.
        if (widget_.isMinimized())
            return orbisk::app::FrameState::Minimized;
        if (widget_.isMaximized())
            return orbisk::app::FrameState::Maximized;
        return orbisk::app::FrameState::Normal;
    }
    void SetState(orbisk::app::FrameState state) override {
        // Other flags, such as full screen, are carried over unchanged.
        const Qt::WindowStates keep =
            widget_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        switch (state) {
            case orbisk::app::FrameState::Maximized:
                widget_.setWindowState(keep | Qt::WindowMaximized);
                break;
            case orbisk::app::FrameState::Minimized:
                widget_.setWindowState(keep | Qt::WindowMinimized);
                break;
            case orbisk::app::FrameState::Normal:
                widget_.setWindowState(keep);
                break;
        }
    }

private:
    QWidget& widget_;
};
