/*
 * Keeps child elements in two lists, windowed and not, and docks the aligned ones to its edges. A
 * size change while showing leads through Realign to AlignControls, which hands out the client
 * area piece by piece through each child's SetBounds.
 */
#include "print/report/ReportContainer.h"

#include <algorithm>

namespace orbisk::report {

ReportContainer::ReportContainer(ReportObject* owner) : ReportElement(owner) {}

ReportContainer::~ReportContainer() {
    // Children owned elsewhere outlive this container: they are left without a parent.
    for (auto* list : {&controls_, &winControls_}) {
        // The loop relies on Detach taking the child out of this list; otherwise it would not end.
        while (!list->empty()) {
            list->back()->Detach();
        }
    }
}

// Returns a copy with the windowed children last. AlignControls keeps this order for children that
// tie.
std::vector<ReportElement*> ReportContainer::Children() const {
    std::vector<ReportElement*> all(controls_);
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    return all;
}

// Does not look for duplicates; RemoveControl erases all entries of the pointer.
void ReportContainer::InsertControl(ReportElement* control) {
    (control->IsWindowed() ? winControls_ : controls_).push_back(control);
}

// Searches both lists: a control being destroyed no longer knows what kind it was.
void ReportContainer::RemoveControl(ReportElement* control) {
    for (auto* list : {&controls_, &winControls_}) {
        list->erase(std::remove(list->begin(), list->end(), control), list->end());
    }
}

ReportRect ReportContainer::ClientRect() const {
    ReportRect r{0, 0, Width(), Height()};
    AdjustClientRect(r);
    return r;
}

void ReportContainer::Realign() {
    // Placing children can lead back here. A nested request is dropped, not queued, which stops
    // the recursion.
    if (aligning_) {
        return;
    }
    aligning_ = true;
    AlignControls(ClientRect());
    aligning_ = false;
}

void ReportContainer::BoundsChanged(bool sizeChanged) {
    // A mere move needs no realigning, because the client area starts from (0, 0) in the
    // container's own frame.
    if (sizeChanged && Showing()) {
        Realign();
    }
    ReportElement::BoundsChanged(sizeChanged);
}

// rect is the space still free, and it shrinks with each docked child. In 100 x 80, a top child 10
// high, a bottom one 20 high and a left one 30 wide leave the client child 70 x 50 at (30, 10).
// Top and bottom go first and so get the full width.
void ReportContainer::AlignControls(ReportRect rect) {
    static constexpr ElementAlign kOrder[] = {ElementAlign::Top, ElementAlign::Bottom,
                                              ElementAlign::Left, ElementAlign::Right,
                                              ElementAlign::Client};
    const std::vector<ReportElement*> children = Children();
    for (ElementAlign align : kOrder) {
        std::vector<ReportElement*> group;
        for (ReportElement* c : children) {
            // Hidden children take up no space, except while designing.
            if (c->Align() == align && (c->Visible() || Designing())) {
                group.push_back(c);
            }
        }
        // Children nearest the edge are placed first, so repeated layouts keep their order along
        // it; the sort is stable so that ties keep theirs.
        std::stable_sort(group.begin(), group.end(), [align](ReportElement* a, ReportElement* b) {
            switch (align) {
                case ElementAlign::Top:
                    return a->Top() < b->Top();
                case ElementAlign::Bottom:
                    return a->Top() + a->Height() > b->Top() + b->Height();
                case ElementAlign::Left:
                    return a->Left() < b->Left();
                case ElementAlign::Right:
                    return a->Left() + a->Width() > b->Left() + b->Width();
                default:
                    return false;
            }
        });
        for (ReportElement* c : group) {
            switch (align) {
                case ElementAlign::Top:
                    c->SetBounds(rect.left, rect.top, rect.Width(), c->Height());
                    // The height is read after SetBounds, so the next child starts below the
                    // height this one really has.
                    rect.top += c->Height();
                    break;
                case ElementAlign::Bottom:
                    rect.bottom -= c->Height();
                    c->SetBounds(rect.left, rect.bottom, rect.Width(), c->Height());
                    break;
                case ElementAlign::Left:
                    c->SetBounds(rect.left, rect.top, c->Width(), rect.Height());
                    rect.left += c->Width();
                    break;
                case ElementAlign::Right:
                    rect.right -= c->Width();
                    c->SetBounds(rect.right, rect.top, c->Width(), rect.Height());
                    break;
                default:
                    // Client children do not reduce rect: several of them get the same bounds and
                    // overlap.
                    c->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
                    break;
            }
        }
    }
}

}  // namespace orbisk::report
