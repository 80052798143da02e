#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orbisk::report {

// Base of everything in a report template: a name, an owner that destroys it, and the states a
// template passes through (being read, being edited in design view).
class TLRComponent {
public:
    explicit TLRComponent(TLRComponent* owner);
    virtual ~TLRComponent();
    TLRComponent(const TLRComponent&) = delete;
    TLRComponent& operator=(const TLRComponent&) = delete;

    // Creates a component of type T owned by this one.
    template <class T, class... Args>
    T& Create(std::string name, Args&&... args) {
        auto* c = new T(this, std::forward<Args>(args)...);
        c->SetName(std::move(name));
        return *c;
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TLRComponent* Owner() const { return owner_; }

    // Design view: the template is being edited, not printed. Passed on to owned components.
    bool Designing() const { return designing_; }
    void SetDesigning(bool designing);

    // Reading a stored template: setters skip some of their effects until Loaded().
    bool Loading() const { return loading_; }
    void BeginLoad();
    virtual void Loaded();

private:
    TLRComponent* owner_;
    std::vector<TLRComponent*> owned_;
    std::string name_;
    bool designing_ = false;
    bool loading_ = false;
};

}  // namespace orbisk::report
