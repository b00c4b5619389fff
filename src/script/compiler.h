#pragma once
// Compiles PascalScript source into a Program of typed nodes.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/lexer.h"
#include "script/nodes.h"
#include "script/unit.h"

namespace qv::script {

// What the host declared for one instance, resolved at compile time.
struct HostScope {
    struct Var {
        std::string name;
        const Type* type;
        int slot;
        bool isConst;
        Value value;
    };
    std::unordered_map<std::string, Var> vars;  // lower-case names
    std::unordered_map<std::string, std::vector<MethodDecl>> routines;
    std::unordered_map<std::string, const ClassDecl*> classes;
    std::unordered_map<std::string, const Type*> types;
    std::unordered_map<std::string, std::pair<const Type*, int64_t>> enumValues;
    int nslots = 0;
};

struct CompileOptions {
    // Operand-specialised nodes (fast_nodes.h). They compute what the generic nodes compute;
    // off, the program runs on the generic nodes alone, to check that they agree.
    bool fastPath = true;
};

// The fast path's default for new interpreter instances: on, unless the environment variable
// QV_SCRIPT_FAST_PATH is "0" (read once per process).
bool FastPathByDefault();

std::unique_ptr<Program> CompileProgram(const std::string& source, const Unit& unit,
                                        const HostScope& host, const CompileOptions& options);

}  // namespace qv::script
