#pragma once
// Base of the service's plain objects (TParametros, THelp, TLog, TTaskTime, TScheduleLoad).
// The log prints a sender's class name, so every object can report it.

namespace qv {

class TGenericObject {
public:
    virtual ~TGenericObject() = default;
    virtual const char* ClassName() const { return "TGenericObject"; }
};

}  // namespace qv
