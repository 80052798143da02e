/*
 * Keeps a control's place in its parent, its bounds, alignment and visibility, and asks the parent
 * for a new layout when one of them changes. The setters for these return early on an unchanged
 * value, so repeating a call costs no layout. Font and colour are not copied from the parent but
 * looked up through it at each call.
 */
#include "print/report/ReportElement.h"

#include "print/report/ReportContainer.h"

namespace orbisk::report {

ReportElement::ReportElement(ReportObject* owner) : ReportObject(owner) {}

ReportElement::~ReportElement() {
    Detach();
}

void ReportElement::SetParent(ReportContainer* parent) {
    if (parent == parent_) {
        return;
    }
    // The old parent lets go first, so the control is not listed in two containers. parent_ must
    // be set before RequestAlign, which reads it.
    Detach();
    if (parent != nullptr) {
        parent->InsertControl(this);
        parent_ = parent;
        RequestAlign();
    }
}

void ReportElement::Detach() {
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
        parent_ = nullptr;
    }
}

void ReportElement::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) {
        return;
    }
    const bool sizeChanged = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(sizeChanged);
    RequestAlign();
}

void ReportElement::BoundsChanged(bool sizeChanged) {
    if (sizeChanged) {
        Resize();
    }
}

void ReportElement::SetAlign(ElementAlign align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    RequestAlign();
}

void ReportElement::RequestAlign() {
    // The test is on the parent's Showing, not the control's own, so hiding an aligned control
    // also brings a layout.
    if (align_ != ElementAlign::None && parent_ != nullptr && parent_->Showing()) {
        parent_->Realign();
    }
}

void ReportElement::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    RequestAlign();
}

bool ReportElement::Showing() const {
    return visible_ && parent_ != nullptr && parent_->Showing();
}

const ReportFont& ReportElement::Font() const {
    return parentFont_ && parent_ != nullptr ? parent_->Font() : font_;
}

void ReportElement::SetFont(const ReportFont& font) {
    font_ = font;
    parentFont_ = false;
}

ReportColor ReportElement::Color() const {
    return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void ReportElement::SetColor(ReportColor color) {
    color_ = color;
    parentColor_ = false;
}

void ReportElement::Paint(ReportCanvas&) const {}

ReportPoint ReportElement::OriginIn(const ReportElement& ancestor) const {
    ReportPoint p;
    // Adds up the offsets below ancestor, whose own position is left out: an item at (5, 6) on a
    // panel at (10, 20) of the page gives (15, 26).
    for (const ReportElement* c = this; c != nullptr && c != &ancestor; c = c->parent_) {
        p.x += c->left_;
        p.y += c->top_;
    }
    return p;
}

}  // namespace orbisk::report
