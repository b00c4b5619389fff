#pragma once
// Types, classes, objects and the per-run execution context shared by the compiler, the
// standard library and the host interface.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "script/value.h"

namespace qv::script {

struct ClassDecl;
struct Type;
struct Signature;
class Exec;

enum class TK : uint8_t {
    Int,
    Float,
    Curr,
    Bool,
    Char,
    Str,
    Variant,
    Date,
    Enum,
    Class,
    SArr,
    DArr,
    Void,
    Nil,
    ClassRef,
    Record,  // fields kept as the items of an array value, copied on write
    Set,     // ordinals 0..255 kept as a bitmap (set_nodes.h)
    Proc     // procedural types: a routine of the program as a value, or nil
};

struct RecordField {
    std::string name;
    const Type* type;
};

struct Type {
    Type(TK kind, std::string typeName) : k(kind), name(std::move(typeName)) {}
    TK k;
    std::string name;
    int64_t lo = 0, hi = -1;         // static arrays
    const Type* elem = nullptr;      // arrays
    const ClassDecl* cls = nullptr;  // classes and class references
    std::vector<std::string> enumNames;
    // Write prints the program's own enumerations by name, as Pascal compilers do; those the
    // host registers are written as their ordinal, which is what stored scripts and their logs
    // have always shown.
    bool writtenByName = false;
    int8_t intBits = 64;  // narrow integer types keep their low bits on store
    bool intUnsigned = false;
    std::vector<RecordField> fields;        // records, in declaration order
    std::shared_ptr<const Signature> proc;  // procedural types: parameters and result
    // Levels of types inside this one, itself included: what walks a type recursively (the zero
    // value of a static array of records...) goes this deep. Bounded by the compiler.
    int depth = 1;
    // Subranges (and sets' element ranges): lo..hi hold the bounds when hi >= lo.
    bool IsSubrange() const { return k != TK::SArr && hi >= lo; }
    bool IsOrdinal() const {
        return k == TK::Int || k == TK::Char || k == TK::Bool || k == TK::Enum;
    }
    bool IsNumeric() const {
        return k == TK::Int || k == TK::Float || k == TK::Curr || k == TK::Date;
    }
    bool IsReal() const { return k == TK::Float || k == TK::Date || k == TK::Curr; }
};

// The built-in types; the pointers are stable for the life of the process.
namespace types {
const Type* Integer();
const Type* Int64();
const Type* Float();
const Type* Currency();
const Type* Boolean();
const Type* Char();
const Type* String();
const Type* Variant();
const Type* DateTime();
const Type* Void();
const Type* Nil();
// Named built-in type (case-insensitive), nullptr when unknown.
const Type* Find(const std::string& lowerName);
}  // namespace types

// Base of every object an interpreter class keeps in C++ (string lists, exceptions...).
struct NativeObject {
    virtual ~NativeObject() = default;
};

struct ObjRef {
    const ClassDecl* cls = nullptr;
    uint64_t handle = 0;                 // host handle, or the address of the C++ object
    NativeObject* native = nullptr;      // the C++ object of library classes
    std::unique_ptr<NativeObject> kept;  // set when the script owns that C++ object
    bool freed = false;
    bool owned = false;  // the script must free it (created or handed over)
};

// Everything a library routine or a class member sees of the running script.
struct CallContext {
    Exec& exec;
    ObjRef* self;             // nullptr for stand-alone routines and constructors
    const ClassDecl* cls;     // declared class of the member, or the class constructed
    const std::string& name;  // routine, method or property name as declared
};

using NativeFn = std::function<Value(CallContext&, Value* args, int count)>;

enum class ParamMode : uint8_t { Value, Var, Const, Out };

struct ParamDecl {
    std::string name;
    const Type* type = nullptr;  // nullptr: untyped (accepts anything)
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    Value def;
};

struct Signature {
    std::string name;
    std::vector<ParamDecl> params;
    const Type* result = nullptr;  // nullptr for a procedure
    bool isConstructor = false;
    bool isDestructor = false;
    bool isClassMethod = false;
    size_t MinArgs() const {
        size_t n = 0;
        for (auto& p : params)
            if (!p.hasDefault) ++n;
        return n;
    }
};

struct MethodDecl {
    Signature sig;
    NativeFn fn;
};

struct PropDecl {
    std::string name;
    const Type* type = nullptr;
    std::vector<ParamDecl> index;  // indexed properties: L[i], Values['k']
    NativeFn get;                  // args: index values
    NativeFn set;                  // args: index values, then the new value
};

struct ClassDecl {
    std::string name;
    const ClassDecl* parent = nullptr;
    std::unordered_map<std::string, MethodDecl> methods;  // lower-case names
    // Every version of a method registered more than once under one name (the first stays in
    // `methods`); a call picks the version whose parameters fit its arguments.
    std::unordered_map<std::string, std::vector<MethodDecl>> overloads;
    std::unordered_map<std::string, PropDecl> props;
    std::string defaultProp;  // lower-case, empty for none
    // Creates the C++ side of an object of a class kept in C++ (nullptr for host classes).
    std::function<std::unique_ptr<NativeObject>()> factory;
    const Type* type = nullptr;     // the class as a type
    const Type* refType = nullptr;  // the class reference type (for TFoo.Create)
    bool host = false;              // calls go to the host's events

    bool InheritsFrom(const ClassDecl* other) const {
        for (auto* c = this; c; c = c->parent)
            if (c == other) return true;
        return false;
    }
    const MethodDecl* FindMethod(const std::string& lname) const {
        for (auto* c = this; c; c = c->parent) {
            auto it = c->methods.find(lname);
            if (it != c->methods.end()) return &it->second;
        }
        return nullptr;
    }
    // The versions of an overloaded method, from the class that declares it; nullptr when the
    // method has a single version.
    const std::vector<MethodDecl>* FindOverloads(const std::string& lname) const {
        for (auto* c = this; c; c = c->parent) {
            if (!c->methods.count(lname)) continue;
            auto it = c->overloads.find(lname);
            return it == c->overloads.end() ? nullptr : &it->second;
        }
        return nullptr;
    }
    const PropDecl* FindProp(const std::string& lname) const {
        for (auto* c = this; c; c = c->parent) {
            auto it = c->props.find(lname);
            if (it != c->props.end()) return &it->second;
        }
        return nullptr;
    }
    const PropDecl* DefaultProp() const {
        for (auto* c = this; c; c = c->parent)
            if (!c->defaultProp.empty()) return c->FindProp(c->defaultProp);
        return nullptr;
    }
};

// A script exception: the object raised (an Exception or a descendant). When it stands for an
// error raised outside the script (a host routine, the platform), `origin` keeps that error so
// re-raising or leaving the script passes it on unchanged.
class ScriptError : public qv::Exception {
public:
    ScriptError(ObjRef* obj, const std::string& message, std::string className,
                std::exception_ptr origin)
        : qv::Exception(message),
          obj_(obj),
          className_(std::move(className)),
          origin_(std::move(origin)) {}
    const char* ClassName() const override { return className_.c_str(); }
    ObjRef* object() const { return obj_; }
    const std::exception_ptr& origin() const { return origin_; }
    int line = 0, col = 0;

private:
    ObjRef* obj_;
    std::string className_;
    std::exception_ptr origin_;
};

// Run-time errors of the interpreter itself (bad index, division by zero, call depth...).
QV_DECLARE_EXCEPTION(EScriptRuntime, Exception);
// The host asked the run to stop (see SetThreadStopRequest); no try/except of the script
// catches it, try/finally blocks still run.
QV_DECLARE_EXCEPTION(EScriptStopped, Exception);
inline constexpr const char* kStopMessage = "Execução interrompida a pedido";
QV_DECLARE_EXCEPTION(EDivByZero, Exception);
// Floating-point errors: division by zero, an invalid operation (0/0, Sqrt(-1)), overflow.
QV_DECLARE_EXCEPTION(EZeroDivide, Exception);
QV_DECLARE_EXCEPTION(EInvalidOp, Exception);
QV_DECLARE_EXCEPTION(EOverflow, Exception);
inline constexpr const char* kZeroDivideMessage = "Divisão de ponto flutuante por zero";
inline constexpr const char* kInvalidOpMessage = "Operação de ponto flutuante inválida";
inline constexpr const char* kOverflowMessage = "Estouro de ponto flutuante";
QV_DECLARE_EXCEPTION(EAccessViolation, Exception);
QV_DECLARE_EXCEPTION(EStringListError, Exception);
QV_DECLARE_EXCEPTION(EAbort, Exception);

// The exception object kept by the Exception class.
struct ExceptionData : NativeObject {
    std::string message;
    std::string className;  // the raised class's name (also for host errors)
    int errorCode = 0;      // EInOutError's number (ErrorCode)
    std::exception_ptr origin;
};

}  // namespace qv::script
