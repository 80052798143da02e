/*
 * Keeps the ownership tree of a template's components. An object enters its owner's list on
 * construction and leaves it on destruction, while the design and loading states are passed down
 * from an owner to what it owns.
 */
#include "print/report/ReportObject.h"

#include <algorithm>

namespace orbisk::report {

ReportObject::ReportObject(ReportObject* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->owned_.push_back(this);
        designing_ = owner_->designing_;
    }
}

ReportObject::~ReportObject() {
    // Last created goes first, so children go before the containers created ahead of them.
    while (!owned_.empty()) {
        // The child's destructor erases it from owned_, which is what lets this loop end.
        delete owned_.back();
    }
    if (owner_ != nullptr) {
        auto& list = owner_->owned_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void ReportObject::SetDesigning(bool designing) {
    designing_ = designing;
    for (ReportObject* c : owned_) {
        c->SetDesigning(designing);
    }
}

void ReportObject::BeginLoad() {
    loading_ = true;
    for (ReportObject* c : owned_) {
        c->BeginLoad();
    }
}

void ReportObject::Loaded() {
    loading_ = false;
    for (ReportObject* c : owned_) {
        if (c->loading_) {
            c->Loaded();
        }
    }
}

}  // namespace orbisk::report
