/*
 * Collects the host's declarations (constants, variables, enums, routines, classes, objects) as
 * plain strings and callbacks, and turns them into types and a HostScope only when Compile runs.
 * Compile wraps every host callback in a native function that hands the host plain copies of the
 * arguments, then compiles the source against that scope and the global unit. Execute compiles
 * first if there is no program, seeds a globals array from zero values, host variables and host
 * object handles, runs the main node on a fresh Exec, and afterwards snapshots the variables for
 * Variable. SetSource and AddLine drop the compiled program, but the Add* declarations do not, so
 * a declaration added after Compile is seen only after Compile is called again.
 */
#include "script/script.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <limits>

#include "platform/text.h"
#include "script/compiler.h"
#include "script/exec.h"
#include "script/nodes.h"
#include "script/thread_output.h"
#include "script/unit.h"

namespace qv::script {

// Only records the property; its type name is resolved at Compile, where an unknown name fails the
// whole compile. Returning *this lets calls be chained.
HostClass& HostClass::AddProperty(const std::string& name, const std::string& typeName,
                                  GetPropEvent get, SetPropEvent set) {
    props_.push_back(Prop{name, typeName, std::move(get), std::move(set)});
    return *this;
}

HostClass& HostClass::AddIndexedProperty(const std::string& declaration, CallEvent get,
                                         CallEvent set, bool isDefault) {
    indexedProps_.push_back(IndexedProp{declaration, std::move(get), std::move(set), isDefault});
    return *this;
}

HostClass& HostClass::AddMethod(const std::string& declaration, CallEvent call) {
    methods_.push_back(Method{declaration, std::move(call)});
    return *this;
}

// The first five vectors keep the declarations exactly as the host gave them. The last three hold
// what Compile built from them. The program and the HostScope point into types and classDecls, so
// these must outlive program_ and host_.
struct Script::Decls {
    struct Var {
        std::string name, type;
        Value value;
        bool isConst;
    };
    struct Enum {
        std::string name, names;
    };
    struct Routine {
        std::string declaration;
        CallEvent call;
    };
    struct Object {
        std::string name;
        ObjectHandle handle;
        std::string cls;
    };
    std::vector<Var> vars;
    std::vector<Enum> enums;
    std::vector<Routine> routines;
    std::vector<std::unique_ptr<HostClass>> classes;
    std::vector<Object> objects;
    // what Compile built from them
    std::deque<std::unique_ptr<Type>> types;
    std::deque<std::unique_ptr<ClassDecl>> classDecls;
    // Pairs each AddObject declaration with the global slot Compile gave it, so Execute can put
    // the object's handle into that slot.
    std::vector<std::pair<int, Object>> objectSlots;
};

Script::Script() : decls_(std::make_unique<Decls>()), fastPath_(FastPathByDefault()) {}
Script::~Script() = default;

// program_ and host_ are dropped before decls_ is replaced, because both hold pointers into the
// old Decls' types and class records.
void Script::Clear() {
    program_.reset();
    host_.reset();
    decls_ = std::make_unique<Decls>();
    lastGlobals_.clear();
    source_.clear();
    errorMsg_.clear();
    errorPos_.clear();
    errorLine_ = errorCol_ = 0;
}

void Script::SetSource(std::string source) {
    source_ = std::move(source);
    program_.reset();
}
// Each line ends with '\n', so the script's line numbers follow the order of AddLine calls.
void Script::AddLine(const std::string& line) {
    source_ += line;
    source_ += '\n';
    program_.reset();
}

// Constants get no global slot at Compile; their value is converted to the declared type once and
// read from the scope.
void Script::AddConst(const std::string& name, const std::string& typeName, const Value& value) {
    decls_->vars.push_back({name, typeName, value, true});
}
void Script::AddVariable(const std::string& name, const std::string& typeName, const Value& value) {
    decls_->vars.push_back({name, typeName, value, false});
}
void Script::AddEnum(const std::string& typeName, const std::string& names) {
    decls_->enums.push_back({typeName, names});
}
void Script::AddMethod(const std::string& declaration, CallEvent call) {
    decls_->routines.push_back({declaration, std::move(call)});
}
// The returned reference stays valid while decls_ lives, because the HostClass is heap-owned by a
// unique_ptr; Clear destroys it.
HostClass& Script::AddClass(const std::string& name, const std::string& parentName) {
    auto c = std::make_unique<HostClass>();
    c->name_ = name;
    c->parent_ = parentName;
    decls_->classes.push_back(std::move(c));
    return *decls_->classes.back();
}
void Script::AddObject(const std::string& name, ObjectHandle object, const std::string& className) {
    decls_->objects.push_back({name, object, className});
}

void Script::SetOutput(std::function<void(const std::string&)> write) { write_ = std::move(write); }
void Script::SetOnRunLine(std::function<void(int, int)> onRunLine) {
    onRunLine_ = std::move(onRunLine);
}
void Script::SetObjectReleaser(std::function<void(ObjectHandle, const std::string&)> release) {
    release_ = std::move(release);
}

namespace {

// A var or out argument arrives as a Ref, which is replaced here by the variable's current value.
// The host therefore works on copies, and its writes reach the script only through CopyBack.
std::vector<Value> PlainArgs(Value* args, int n) {
    std::vector<Value> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(args[i].kind() == VK::Ref ? *args[i].p() : args[i]);
    return out;
}

// With SetCopyBackVarParams: the host's values of var and out arguments go back into the
// script's variables. An object the host hands out through such a parameter belongs to the
// script, like a routine's result.
void CopyBack(const Signature& sig, Value* args, int n, const std::vector<Value>& params, Exec& x) {
    // The loop stops at the shortest of the signature, the passed arguments and the host's params.
    // Only Ref arguments bound to var or out parameters with a known type are written back.
    for (size_t i = 0; i < sig.params.size() && i < static_cast<size_t>(n) && i < params.size();
         ++i) {
        const ParamDecl& p = sig.params[i];
        if (args[i].kind() != VK::Ref || !p.type || p.mode == ParamMode::Value ||
            p.mode == ParamMode::Const)
            continue;
        Value& var = *args[i].p();
        if (p.type->k == TK::Class) {
            // A class-typed parameter is compared by handle. The script variable is replaced only
            // when the host changed the handle, so returning the same handle keeps the existing
            // object. Handle 0, or an empty or null value, makes the variable nil.
            uint64_t h = params[i].IsEmpty() || params[i].IsNull() ? 0 : params[i].AsHandle();
            uint64_t old = var.kind() == VK::Obj ? var.AsHandle() : 0;
            if (h != old) var = h ? Value::Obj(x.FromHandle(p.type->cls, h, true)) : Value::Nil();
        } else {
            var = ConvertTo(params[i], p.type, x);
        }
    }
}

// The lowest address of the calling thread's stack (0: unknown). Asked once per thread: on the
// main thread the answer comes from reading the process's memory map.
uintptr_t StackLow() {
    // The lambda runs once per thread, because the variable is thread_local. If pthread_getattr_np
    // or pthread_attr_getstack fails, the result stays 0.
    thread_local const uintptr_t low = [] {
        uintptr_t r = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return r;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) r = reinterpret_cast<uintptr_t>(addr);
        pthread_attr_destroy(&attr);
        return r;
    }();
    return low;
}
}  // namespace

// The base is the current frame. The budget is capped at three quarters of the room left down to
// the stack's low end: with 8 MiB between base and low, it becomes at most 6 MiB. When the low end
// is unknown (0), the default budget is kept.
StackBound StackBound::Here() {
    StackBound b;
    b.base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t low = StackLow();
    if (low && b.base > low) b.budget = std::min(b.budget, (b.base - low) / 4 * 3);
    return b;
}

// Rebuilds everything from decls_ on each call. Enums are built first, then the class types, then
// the class members, routines, variables and objects, so members and routines can name any enum or
// class.
bool Script::Compile() {
    errorMsg_.clear();
    errorPos_.clear();
    errorLine_ = errorCol_ = 0;
    program_.reset();
    auto host = std::make_unique<HostScope>();
    Decls& d = *decls_;
    d.types.clear();
    d.classDecls.clear();
    d.objectSlots.clear();
    const Unit& unit = GlobalUnit();
    // Names declared by the host shadow the global unit's types of the same lowercased name.
    auto findType = [&](const std::string& key) -> const Type* {
        auto it = host->types.find(key);
        if (it != host->types.end()) return it->second;
        return unit.FindType(key);
    };
    auto needType = [&](const std::string& name) -> const Type* {
        std::string key = Lower(Trim(name));
        // An empty type name means Variant. An unknown name throws a CompileError at 0:0, which
        // becomes ErrorPos "0:0".
        if (key.empty()) return types::Variant();
        const Type* t = findType(key);
        if (!t) throw CompileError{"Tipo não declarado: '" + name + "'", 0, 0};
        return t;
    };
    try {
        for (auto& e : d.enums) {
            Type t{TK::Enum, e.name};
            size_t start = 0;
            const std::string& s = e.names;
            // Splits on commas and trims each name; empty pieces are skipped and take no ordinal,
            // so "a, ,b" gives a=0 and b=1.
            while (start <= s.size()) {
                size_t comma = s.find(',', start);
                std::string n = Trim(s.substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start));
                if (!n.empty()) t.enumNames.push_back(n);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            d.types.push_back(std::make_unique<Type>(t));
            const Type* et = d.types.back().get();
            host->types[Lower(e.name)] = et;
            // emplace keeps the first entry, so when two enums share a value name, the earlier
            // declared enum owns it.
            for (size_t i = 0; i < et->enumNames.size(); ++i)
                host->enumValues.emplace(Lower(et->enumNames[i]),
                                         std::make_pair(et, static_cast<int64_t>(i)));
        }
        // classes first (with their types) so declarations may name any of them
        for (auto& hc : d.classes) {
            // Each host class gets two types: the instance type (registered under the class name)
            // and a class-reference type, both pointing back to the ClassDecl.
            auto c = std::make_unique<ClassDecl>();
            c->name = hc->name_;
            c->host = true;
            Type t{TK::Class, c->name};
            t.cls = c.get();
            d.types.push_back(std::make_unique<Type>(t));
            c->type = d.types.back().get();
            Type r{TK::ClassRef, c->name};
            r.cls = c.get();
            d.types.push_back(std::make_unique<Type>(r));
            c->refType = d.types.back().get();
            host->types[Lower(c->name)] = c->type;
            host->classes[Lower(c->name)] = c.get();
            d.classDecls.push_back(std::move(c));
        }
        // Relies on classDecls having been pushed in the same order as classes in the loop above.
        // Because every class is already registered, a parent may be declared after its child.
        for (size_t i = 0; i < d.classes.size(); ++i) {
            HostClass& hc = *d.classes[i];
            ClassDecl& cd = *d.classDecls[i];
            std::string pkey = Lower(Trim(hc.parent_));
            if (!pkey.empty()) {
                auto it = host->classes.find(pkey);
                cd.parent = it != host->classes.end() ? it->second : unit.FindClass(pkey);
            }
            // A missing parent, or a class named as its own parent, falls back to the unit's
            // TObject.
            if (!cd.parent || cd.parent == &cd) cd.parent = unit.FindClass("tobject");
            for (auto& p : hc.props_) {
                PropDecl pd;
                pd.name = p.name;
                pd.type = needType(p.type);
                if (p.get) {
                    GetPropEvent get = p.get;
                    // self is null for a call without an instance, so the host then gets handle 0.
                    pd.get = [get](CallContext& ctx, Value*, int) {
                        return get(ctx.self ? ctx.self->handle : 0, ctx.cls ? ctx.cls->name : "",
                                   ctx.name);
                    };
                }
                if (p.set) {
                    SetPropEvent set = p.set;
                    // The new value is the last argument, after any others the caller passes; the
                    // setter's result is an empty Value.
                    pd.set = [set](CallContext& ctx, Value* args, int n) {
                        set(ctx.self ? ctx.self->handle : 0, ctx.cls ? ctx.cls->name : "", ctx.name,
                            args[n - 1]);
                        return Value();
                    };
                }
                // A later property with the same lowercased name replaces the earlier one.
                cd.props[Lower(p.name)] = std::move(pd);
            }
            for (auto& p : hc.indexedProps_) {
                // The declaration is parsed as a function, so its result type becomes the property
                // type and its parameters become the index.
                Signature sig = ParseSignature("function " + p.declaration, d.types, findType);
                PropDecl pd;
                pd.name = sig.name;
                pd.type = sig.result;
                pd.index = sig.params;
                auto route = [](CallEvent ev) -> NativeFn {
                    if (!ev) return nullptr;
                    return [ev](CallContext& ctx, Value* args, int n) {
                        std::vector<Value> params = PlainArgs(args, n);
                        return ev(ctx.self ? ctx.self->handle : 0, ctx.cls ? ctx.cls->name : "",
                                  ctx.name, params);
                    };
                };
                pd.get = route(p.get);
                pd.set = route(p.set);
                std::string key = Lower(pd.name);
                // When several indexed properties are marked default, the last one wins.
                if (p.isDefault) cd.defaultProp = key;
                cd.props[key] = std::move(pd);
            }
            for (auto& m : hc.methods_) {
                MethodDecl md{ParseSignature(m.declaration, d.types, findType), nullptr};
                CallEvent call = m.call;
                std::string clsName = cd.name;
                // The signature is copied only if copy-back was on when Compile ran; turning it on
                // later has no effect until the next Compile.
                auto sig = copyBack_ ? std::make_shared<Signature>(md.sig) : nullptr;
                md.fn = [call, clsName, sig](CallContext& ctx, Value* args, int n) {
                    std::vector<Value> params = PlainArgs(args, n);
                    Value r = call(ctx.self ? ctx.self->handle : 0,
                                   ctx.cls ? ctx.cls->name : clsName, ctx.name, params);
                    if (sig) CopyBack(*sig, args, n, params, ctx.exec);
                    return r;
                };
                std::string key = Lower(md.sig.name);
                // The first method declared under a lowercased name is kept, and later duplicates
                // are ignored.
                if (!cd.methods.count(key)) cd.methods[key] = std::move(md);
            }
        }
        for (auto& r : d.routines) {
            MethodDecl md{ParseSignature(r.declaration, d.types, findType), nullptr};
            CallEvent call = r.call;
            // The host gets copies: what it writes into a var or out argument reaches the
            // script's variable only when the host asked for it (SetCopyBackVarParams).
            auto sig = copyBack_ ? std::make_shared<Signature>(md.sig) : nullptr;
            md.fn = [call, sig](CallContext& ctx, Value* args, int n) {
                std::vector<Value> params = PlainArgs(args, n);
                // Stand-alone routines always get instance 0 and an empty class name.
                Value r = call(0, "", ctx.name, params);
                if (sig) CopyBack(*sig, args, n, params, ctx.exec);
                return r;
            };
            std::string key = Lower(md.sig.name);
            // the first routine declared under a name is the one scripts reach
            if (!host->routines.count(key)) host->routines[key].push_back(std::move(md));
        }
        for (auto& v : d.vars) {
            HostScope::Var hv;
            hv.name = v.name;
            hv.type = needType(v.type);
            hv.isConst = v.isConst;
            // Variables take consecutive global slots from 0, and constants get -1. Objects
            // continue the same numbering after all variables.
            hv.slot = v.isConst ? -1 : host->nslots++;
            Exec tmp;
            // A throwaway Exec serves the conversion. A class-typed variable always starts nil,
            // whatever value the host gave.
            hv.value = hv.type->k == TK::Class ? Value::Nil() : ConvertTo(v.value, hv.type, tmp);
            host->vars[Lower(v.name)] = std::move(hv);
        }
        for (auto& o : d.objects) {
            HostScope::Var hv;
            hv.name = o.name;
            hv.type = needType(o.cls);
            // Rejects names that resolve to a non-class type, such as an enum or Integer.
            if (hv.type->k != TK::Class)
                throw CompileError{"Classe não declarada: '" + o.cls + "'", 0, 0};
            hv.isConst = false;
            hv.slot = host->nslots++;
            d.objectSlots.push_back({hv.slot, o});
            host->vars[Lower(o.name)] = std::move(hv);
        }
        // host_ is set before CompileProgram, because the program is compiled against the scope
        // that host_ now owns.
        host_ = std::move(host);
        CompileOptions options;
        options.fastPath = fastPath_;
        program_ = CompileProgram(source_, unit, *host_, options);
    } catch (const CompileError& e) {
        errorMsg_ = e.message;
        errorLine_ = e.line;
        errorCol_ = e.col;
        errorPos_ = std::to_string(e.line) + ":" + std::to_string(e.col);
        program_.reset();
        return false;
    }
    // Variable reports the declared values again until the next successful run.
    lastGlobals_.clear();
    return true;
}

namespace {
// Each thread has its own flag pointer, so a stop request affects only runs on the thread that set
// it.
thread_local const std::atomic<bool>* threadStopRequest = nullptr;
}  // namespace

void SetThreadStopRequest(const std::atomic<bool>* flag) { threadStopRequest = flag; }
const std::atomic<bool>* ThreadStopRequest() { return threadStopRequest; }
bool StopRequested() {
    return threadStopRequest && threadStopRequest->load(std::memory_order_relaxed);
}
void CheckStopRequest() {
    if (StopRequested()) throw EScriptStopped(kStopMessage);
}

void Script::Execute() {
    if (!program_ && !Compile())
        throw ScriptError(nullptr, errorMsg_ + " (" + errorPos_ + ")", "ECompileError", nullptr);
    Program& prog = *program_;
    Exec x;
    x.write = write_ ? write_ : [](const std::string& s) { TThreadOutput::Write(s); };
    x.onRunLine = onRunLine_;
    x.traceLines = static_cast<bool>(onRunLine_);
    if (release_) {
        auto rel = release_;
        // The releaser gets the host handle and class name; an object without a class gets an
        // empty name.
        x.releaseHostObject = [rel](ObjRef* o) { rel(o->handle, o->cls ? o->cls->name : ""); };
    }
    HostScope* host = host_.get();
    // Uses the same shadowing as Compile: host classes first, then the global unit.
    x.classLookup = [host](const std::string& key) -> const ClassDecl* {
        auto it = host->classes.find(key);
        if (it != host->classes.end()) return it->second;
        return GlobalUnit().FindClass(key);
    };
    std::vector<Value> globals(prog.globalTypes.size());
    // Every slot starts as its type's zero value. Host variables then overwrite their slots, and
    // host objects fill theirs with handles, passing false to FromHandle where CopyBack passes
    // true.
    for (size_t i = 0; i < globals.size(); ++i) globals[i] = ZeroValue(prog.globalTypes[i]);
    for (auto& [k, v] : host->vars)
        if (!v.isConst && v.type->k != TK::Class) globals[static_cast<size_t>(v.slot)] = v.value;
    for (auto& [slot, o] : decls_->objectSlots) {
        const ClassDecl* cls = x.classLookup(Lower(o.cls));
        globals[static_cast<size_t>(slot)] =
            o.handle ? Value::Obj(x.FromHandle(cls, o.handle, false)) : Value::Nil();
    }
    // globals lives on this frame, so the pointer is valid only for this run.
    x.globals = globals.data();
    if (stepLimit_) {
        x.steps = static_cast<int64_t>(stepLimit_);
        x.stepLimited = true;
    }
    x.stop = threadStopRequest;
    // When a stop flag exists and no step limit made steps non-negative, steps gets the largest
    // int64 value.
    if (x.stop && x.steps < 0) x.steps = std::numeric_limits<int64_t>::max();
    x.Watch();
    // Taken here, so the recursion budget is measured from Execute's own frame.
    x.stackBound = StackBound::Here();
    Frame f{x.globals, nullptr, &x};
#ifndef NDEBUG
    f.slots = static_cast<int>(globals.size());
    x.globalCount = globals.size();
#endif
    errorMsg_.clear();
    errorPos_.clear();
    try {
        prog.main->Run(f);
        assert(x.sp == 0 && x.depth == 0 && "every call gave back its stack slots and depth");
    } catch (ScriptError& e) {
        // A line of 0 in the exception means it has no position; the line and column then come
        // from the statement the Exec was running.
        errorLine_ = e.line ? e.line : x.line;
        errorCol_ = e.line ? e.col : x.col;
        errorMsg_ = e.what();
        errorPos_ = std::to_string(errorLine_) + ":" + std::to_string(errorCol_);
        // A host error is rethrown as the original exception. Otherwise a fresh ScriptError
        // carries the message, class name and position.
        if (e.origin()) std::rethrow_exception(e.origin());
        ScriptError out(nullptr, e.what(), e.ClassName(), nullptr);
        out.line = errorLine_;
        out.col = errorCol_;
        throw out;
    } catch (std::exception& e) {
        // Non-script exceptions keep their type; only the position and message are recorded before
        // rethrowing.
        errorLine_ = x.line;
        errorCol_ = x.col;
        errorMsg_ = e.what();
        errorPos_ = std::to_string(errorLine_) + ":" + std::to_string(errorCol_);
        throw;
    }
    // Runs only after a successful run. Constants have no slot and stay empty, and objects are
    // stored as their handle in an Int value.
    lastGlobals_.assign(globals.size(), Value());
    for (auto& [k, v] : host->vars) {
        if (v.isConst) continue;
        Value val = globals[static_cast<size_t>(v.slot)];
        if (val.kind() == VK::Obj) val = Value::Int(static_cast<int64_t>(val.AsHandle()));
        lastGlobals_[static_cast<size_t>(v.slot)] = std::move(val);
    }
}

// Before Compile, searches the raw declarations case-insensitively and returns the first match's
// unconverted value. After Compile, constants give their converted value. Variables give the last
// run's value, or their converted initial value before any successful run.
Value Script::Variable(const std::string& name) const {
    if (!host_) {
        for (auto& v : decls_->vars)
            if (Lower(v.name) == Lower(name)) return v.value;
        return Value();
    }
    auto it = host_->vars.find(Lower(name));
    if (it == host_->vars.end()) return Value();
    if (it->second.isConst) return it->second.value;
    size_t slot = static_cast<size_t>(it->second.slot);
    if (slot < lastGlobals_.size()) return lastGlobals_[slot];
    return it->second.value;
}

}  // namespace qv::script
