#pragma once
// The usage text printed whenever the command line is rejected.
#include <ostream>
#include <string>

#include "service/generic_object.h"

namespace qv {

class THelp : public TGenericObject {
public:
    const char* ClassName() const override { return "THelp"; }
    // Writes the usage text to standard output.
    void Escrever() const;
    // The same text, for a given executable name.
    static std::string Texto(const std::string& executavel);
};

}  // namespace qv
