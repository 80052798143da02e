/*
 * Keeps a control's place in its parent, its bounds, alignment and visibility, and asks the parent
 * to realign when one of them changes. Those setters return early on an unchanged value, and
 * RequestAlign decides whether a realign is due. Font and colour come from the parent while the
 * control is set to follow it; SetFont and SetColor end that.
 */
#include "TLRControl.h"

#include "TLRWinControl.h"

namespace orbisk::report {

TLRControl::TLRControl(TLRComponent* owner) : TLRComponent(owner) {}

TLRControl::~TLRControl() {
    Detach();
}

void TLRControl::SetParent(TLRWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    Detach();
    if (parent != nullptr) {
        parent->InsertControl(this);
        parent_ = parent;
        RequestAlign();
    }
}

void TLRControl::Detach() {
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
        parent_ = nullptr;
    }
}

void TLRControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) {
        return;
    }
    const bool sizeChanged = width != width_ || height != height_;
    // All four are stored before BoundsChanged, so a Resize override reads the new size.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(sizeChanged);
    RequestAlign();
}

void TLRControl::BoundsChanged(bool sizeChanged) {
    if (sizeChanged) {
        Resize();
    }
}

void TLRControl::SetAlign(TAlign align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    RequestAlign();
}

void TLRControl::RequestAlign() {
    // The parent's Showing is tested, not the control's own, so hiding a control also makes the
    // parent realign.
    if (align_ != TAlign::alNone && parent_ != nullptr && parent_->Showing()) {
        parent_->Realign();
    }
}

void TLRControl::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    RequestAlign();
}

bool TLRControl::Showing() const {
    return visible_ && parent_ != nullptr && parent_->Showing();
}

const TLRFont& TLRControl::Font() const {
    return parentFont_ && parent_ != nullptr ? parent_->Font() : font_;
}

void TLRControl::SetFont(const TLRFont& font) {
    font_ = font;
    parentFont_ = false;
}

TLRColor TLRControl::Color() const {
    return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TLRControl::SetColor(TLRColor color) {
    color_ = color;
    parentColor_ = false;
}

void TLRControl::Paint(TLRCanvas&) const {}

TLRPoint TLRControl::OriginIn(const TLRControl& ancestor) const {
    TLRPoint p;
    // Sums the offsets up the parent chain without the ancestor's own: an item at (5, 3) on a
    // panel at (10, 20) in the ancestor gives (15, 23).
    for (const TLRControl* c = this; c != nullptr && c != &ancestor; c = c->parent_) {
        p.x += c->left_;
        p.y += c->top_;
    }
    return p;
}

}  // namespace orbisk::report
