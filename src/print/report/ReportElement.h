#pragma once

#include "print/report/ReportFont.h"
#include "print/report/ReportObject.h"
#include "print/report/ReportTypes.h"

namespace orbisk::report {

class ReportCanvas;
class ReportContainer;

// A rectangle in its parent's frame, with an alignment, a font and a colour that may come from
// the parent, and a way to paint itself in design view.
class ReportElement : public ReportObject {
public:
    explicit ReportElement(ReportObject* owner);
    ~ReportElement() override;

    ReportContainer* Parent() const { return parent_; }
    // Places the control on parent (or on nothing) as the last of its kind; subclasses refuse
    // parents they cannot live on with an ReportError.
    virtual void SetParent(ReportContainer* parent);
    // Panels are windowed; items are not. A container lists its items before its panels.
    virtual bool IsWindowed() const { return false; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    ReportRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }

    ElementAlign Align() const { return align_; }
    void SetAlign(ElementAlign align);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Displayed: visible, on a container that is itself displayed.
    virtual bool Showing() const;

    const ReportFont& Font() const;
    void SetFont(const ReportFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont) { parentFont_ = parentFont; }

    ReportColor Color() const;
    void SetColor(ReportColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor) { parentColor_ = parentColor; }

    // Draws the control on canvas in its own frame ((0, 0) is its top-left corner), as the
    // layout view shows it.
    virtual void Paint(ReportCanvas& canvas) const;

    // The top-left corner in the frame of ancestor (a container somewhere above the control).
    ReportPoint OriginIn(const ReportElement& ancestor) const;

protected:
    // Called after the width or height changed.
    virtual void Resize() {}
    // Called after any change of the bounds, before the parent is asked to lay out.
    virtual void BoundsChanged(bool sizeChanged);
    // Asks a displayed parent to lay out its children again.
    void RequestAlign();
    // Leaves the parent without the checks of SetParent.
    void Detach();
    friend class ReportContainer;

private:
    ReportContainer* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    ElementAlign align_ = ElementAlign::None;
    bool visible_ = true;
    ReportFont font_;
    bool parentFont_ = true;
    ReportColor color_ = kWindow;
    bool parentColor_ = false;
};

}  // namespace orbisk::report
