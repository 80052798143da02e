/*
 * Builds the ownership tree of a template: each component enters itself in its owner's list, takes
 * over the owner's design state and is deleted with the owner. Design and loading states are
 * passed down the same tree.
 */
#include "TLRComponent.h"

#include <algorithm>

namespace orbisk::report {

TLRComponent::TLRComponent(TLRComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->owned_.push_back(this);
        designing_ = owner_->designing_;
    }
}

TLRComponent::~TLRComponent() {
    // Last created goes first, so children go before the containers created ahead of them.
    while (!owned_.empty()) {
        // The child's destructor erases it from owned_, which is what ends this loop.
        delete owned_.back();
    }
    if (owner_ != nullptr) {
        auto& list = owner_->owned_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TLRComponent::SetDesigning(bool designing) {
    designing_ = designing;
    for (TLRComponent* c : owned_) {
        c->SetDesigning(designing);
    }
}

void TLRComponent::BeginLoad() {
    loading_ = true;
    for (TLRComponent* c : owned_) {
        c->BeginLoad();
    }
}

void TLRComponent::Loaded() {
    loading_ = false;
    for (TLRComponent* c : owned_) {
        if (c->loading_) {
            c->Loaded();
        }
    }
}

}  // namespace orbisk::report
