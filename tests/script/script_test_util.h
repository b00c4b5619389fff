#pragma once
#include <gtest/gtest.h>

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

// A program the compiler must refuse: words its message contains and where it points.
struct CompileErrorCase {
    const char* source;
    const char* message;
    const char* pos;  // line:column
};

// Compiles prefix + c.source and checks that it is refused with c's message at c's position.
inline void ExpectCompileError(const CompileErrorCase& c, const std::string& prefix = {}) {
    RunResult r = RunScript(prefix + c.source);
    EXPECT_FALSE(r.compiled);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(r.pos, c.pos) << r.error;
}

}  // namespace qv::script::test
