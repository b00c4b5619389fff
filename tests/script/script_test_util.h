#pragma once
#include <string>

#include "script/script.h"

namespace qv::script::test {

struct RunResult {
    bool compiled = false;
    std::string output;
    std::string error;  // compile error or the message of the error that left the run
    std::string pos;    // line:column of the error
};

inline RunResult RunScript(const std::string& source) {
    Script s;
    s.SetSource(source);
    RunResult r;
    s.SetOutput([&](const std::string& t) { r.output += t; });
    if (!s.Compile()) {
        r.error = s.ErrorMsg();
        r.pos = s.ErrorPos();
        return r;
    }
    r.compiled = true;
    try {
        s.Execute();
    } catch (const std::exception& e) {
        r.error = e.what();
        r.pos = s.ErrorPos();
    }
    return r;
}

}  // namespace qv::script::test
