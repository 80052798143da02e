#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orbisk::report {

// Base of everything in a report template: a name, an owner that destroys it, and the states a
// template passes through (being read, being edited in design view).
class ReportObject {
public:
    explicit ReportObject(ReportObject* owner);
    virtual ~ReportObject();
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;

    // Creates a component of type T owned by this one.
    template <class T, class... Args>
    T& Create(std::string name, Args&&... args) {
        auto* c = new T(this, std::forward<Args>(args)...);
        c->SetName(std::move(name));
        return *c;
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    ReportObject* Owner() const { return owner_; }

    // Design view: the template is being edited, not printed. Passed on to owned components.
    bool Designing() const { return designing_; }
    void SetDesigning(bool designing);

    // Reading a stored template: setters skip some of their effects until Loaded().
    bool Loading() const { return loading_; }
    void BeginLoad();
    virtual void Loaded();

private:
    ReportObject* owner_;
    std::vector<ReportObject*> owned_;
    std::string name_;
    bool designing_ = false;
    bool loading_ = false;
};

}  // namespace orbisk::report
