#pragma once
// The shared global unit: classes, routines, constants and types every script sees. Built once
// per process and read-only afterwards, so instances in parallel threads share it freely.
// Read-only includes the reference counts: every string or array the unit holds (constants,
// default values of parameters) is immortal (see value.h), so compiling or running a script
// that copies one never writes to it.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/runtime.h"

namespace qv::script {

struct ConstDecl {
    const Type* type;
    Value value;
};

class Unit {
public:
    Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // Declarations, while the unit is being built.
    ClassDecl& AddClass(const std::string& name, const std::string& parent);
    // A routine from its declaration text ("function Copy(S: string; I, N: Integer): string").
    // Several routines may share a name (overloads); the first whose parameters fit is called.
    void AddFunction(const std::string& declaration, NativeFn fn);
    void AddMethod(ClassDecl& cls, const std::string& declaration, NativeFn fn);
    void AddProperty(ClassDecl& cls, const std::string& declaration, NativeFn get, NativeFn set,
                     bool isDefault = false);
    void AddConst(const std::string& name, const Type* type, Value value);
    const Type* AddEnum(const std::string& name, const std::vector<std::string>& names);
    // Another name for a type (TBookmark for Pointer).
    void AddType(const std::string& name, const Type* type);
    const Type* NewType(Type t);
    // A named type scripts can declare variables of (a record such as TSearchRec).
    const Type* AddType(const std::string& name, Type t);

    const ClassDecl* FindClass(const std::string& lowerName) const;
    const std::vector<MethodDecl>* FindFunctions(const std::string& lowerName) const;
    const ConstDecl* FindConst(const std::string& lowerName) const;
    const Type* FindType(const std::string& lowerName) const;

private:
    void KeepDefaults(Signature& sig);
    ImmortalStore immortals_;  // declared first: destroyed after everything that refers to it
    std::unordered_map<std::string, std::unique_ptr<ClassDecl>> classes_;
    std::unordered_map<std::string, std::vector<MethodDecl>> functions_;
    std::unordered_map<std::string, ConstDecl> consts_;
    std::unordered_map<std::string, const Type*> types_;
    std::deque<std::unique_ptr<Type>> ownedTypes_;
};

// The process-wide unit with the standard library; created on first use, exactly once.
const Unit& GlobalUnit();

// Parses a routine heading ("procedure X(var A: Integer; B: string = '')"), resolving type
// names through `findType`; the types the heading itself makes (`array of string`) go to
// `keep`, which must outlive the signature. Throws CompileError.
Signature ParseSignature(const std::string& declaration, std::deque<std::unique_ptr<Type>>& keep,
                         const std::function<const Type*(const std::string&)>& findType);

// Builds the standard library into a unit (called once by GlobalUnit).
void RegisterSystemLibrary(Unit& unit);
void RegisterClassLibrary(Unit& unit);

// Converts a value to the kind a storage location of type `t` holds (variant rules).
Value ConvertTo(const Value& v, const Type* t, Exec& x);
// The zero value of a type (0, '', False, nil, an array of zeros).
Value ZeroValue(const Type* t);
// The zero value of a record (every field at its zero) or of a set (empty).
Value AggregateZero(const Type* t);
std::string Lower(std::string s);

}  // namespace qv::script
