#include "reports/layout.h"

namespace qv::report {

bool Component::Stretches() const {
    switch (type) {
        case ComponentType::Memo:
        case ComponentType::DBMemo:
        case ComponentType::SubReport: return true;
        case ComponentType::DBText: return wordWrap;
        default: return false;
    }
}

bool Component::IsText() const {
    switch (type) {
        case ComponentType::Label:
        case ComponentType::DBText:
        case ComponentType::Memo:
        case ComponentType::DBMemo:
        case ComponentType::Calc:
        case ComponentType::SystemVariable: return true;
        default: return false;
    }
}

const Component* Layout::FindComponent(const std::string& wanted) const {
    const Component* found = nullptr;
    const_cast<Layout*>(this)->ForEachComponent([&](Component& c) {
        if (!found && c.name == wanted) found = &c;
    });
    return found;
}

}  // namespace qv::report
