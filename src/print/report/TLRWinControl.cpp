/*
 * Keeps a container's children in two lists, windowed and not, and docks them to its edges. A size
 * change reaches Realign through BoundsChanged; Realign hands the client rectangle to
 * AlignControls, where each docked child takes its strip and leaves the rest to the next.
 */
#include "TLRWinControl.h"

#include <algorithm>

namespace orbisk::report {

TLRWinControl::TLRWinControl(TLRComponent* owner) : TLRControl(owner) {}

TLRWinControl::~TLRWinControl() {
    // Children owned elsewhere outlive this container: they are left without a parent.
    for (auto* list : {&controls_, &winControls_}) {
        // The loop ends because Detach takes the child out of the list. Reading back() afresh each
        // time avoids holding an iterator into a list that is shrinking.
        while (!list->empty()) {
            list->back()->Detach();
        }
    }
}

std::vector<TLRControl*> TLRWinControl::Children() const {
    // Windowed children come last, so whoever paints in this order puts them on top. The result is
    // a copy and stays valid while the lists change.
    std::vector<TLRControl*> all(controls_);
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    return all;
}

void TLRWinControl::InsertControl(TLRControl* control) {
    (control->IsWindowed() ? winControls_ : controls_).push_back(control);
}

// Searches both lists: a control being destroyed no longer knows what kind it was.
void TLRWinControl::RemoveControl(TLRControl* control) {
    for (auto* list : {&controls_, &winControls_}) {
        list->erase(std::remove(list->begin(), list->end(), control), list->end());
    }
}

TLRRect TLRWinControl::ClientRect() const {
    TLRRect r{0, 0, Width(), Height()};
    AdjustClientRect(r);
    return r;
}

void TLRWinControl::Realign() {
    // Placing children can lead back here through their SetBounds; the flag makes such a nested
    // call return at once.
    if (aligning_) {
        return;
    }
    aligning_ = true;
    AlignControls(ClientRect());
    aligning_ = false;
}

void TLRWinControl::BoundsChanged(bool sizeChanged) {
    // A mere move leaves the client area as it was, so nothing needs docking again.
    if (sizeChanged && Showing()) {
        Realign();
    }
    TLRControl::BoundsChanged(sizeChanged);
}

void TLRWinControl::AlignControls(TLRRect rect) {
    // Top and bottom take the full width before left and right share what is between them, and
    // client gets the remainder. In 200 by 100, a top child 20 high gets 200 by 20, a left child
    // 50 wide gets 50 by 80, and a client child gets 150 by 80.
    static constexpr TAlign kOrder[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft,
                                        TAlign::alRight, TAlign::alClient};
    const std::vector<TLRControl*> children = Children();
    for (TAlign align : kOrder) {
        std::vector<TLRControl*> group;
        for (TLRControl* c : children) {
            // Hidden children take up no space except while designing. Children with an alignment
            // outside kOrder join no group and stay where they are.
            if (c->Align() == align && (c->Visible() || Designing())) {
                group.push_back(c);
            }
        }
        // Sorts from the docked edge inwards, so children keep their visual order; ties keep the
        // order of the lists.
        std::stable_sort(group.begin(), group.end(), [align](TLRControl* a, TLRControl* b) {
            switch (align) {
                case TAlign::alTop:
                    return a->Top() < b->Top();
                case TAlign::alBottom:
                    return a->Top() + a->Height() > b->Top() + b->Height();
                case TAlign::alLeft:
                    return a->Left() < b->Left();
                case TAlign::alRight:
                    return a->Left() + a->Width() > b->Left() + b->Width();
                default:
                    return false;
            }
        });
        for (TLRControl* c : group) {
            switch (align) {
                case TAlign::alTop:
                    c->SetBounds(rect.left, rect.top, rect.Width(), c->Height());
                    // Read after SetBounds, so a child that settled on another height moves the
                    // next one by what it really occupies.
                    rect.top += c->Height();
                    break;
                case TAlign::alBottom:
                    rect.bottom -= c->Height();
                    c->SetBounds(rect.left, rect.bottom, rect.Width(), c->Height());
                    break;
                case TAlign::alLeft:
                    c->SetBounds(rect.left, rect.top, c->Width(), rect.Height());
                    rect.left += c->Width();
                    break;
                case TAlign::alRight:
                    rect.right -= c->Width();
                    c->SetBounds(rect.right, rect.top, c->Width(), rect.Height());
                    break;
                default:
                    // The rectangle is not reduced here, so several client children lie on top of
                    // each other.
                    c->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
                    break;
            }
        }
    }
}

}  // namespace orbisk::report
