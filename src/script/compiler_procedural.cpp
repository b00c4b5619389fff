// Procedural types: routines of the program taken as values, stored in variables, fields and
// elements, passed to parameters and called through them.
//
// A procedural value is the routine itself (Value::Proc) or nil. Only routines of the program's
// outer level become values: a nested routine reaches its enclosing routine's frame through
// the static link of the call, and a value can outlive that frame, so taking one is refused at
// compile time, as Delphi refuses it.
#include "script/compiler_impl.h"

namespace qv::script::compiling {

namespace {

std::string TypeText(const Type* t) { return t ? t->name : std::string("Variant"); }

// "function(X: Double): Double", the name of a routine type that has none of its own.
std::string HeadingText(const Signature& sig) {
    std::string s = sig.result ? "function" : "procedure";
    if (!sig.params.empty()) {
        s += '(';
        for (size_t i = 0; i < sig.params.size(); ++i) {
            const ParamDecl& p = sig.params[i];
            if (i) s += "; ";
            if (p.mode == ParamMode::Var) s += "var ";
            if (p.mode == ParamMode::Const) s += "const ";
            if (p.mode == ParamMode::Out) s += "out ";
            s += p.name + ": " + TypeText(p.type);
        }
        s += ')';
    }
    if (sig.result) s += ": " + sig.result->name;
    return s;
}

bool SameSignature(const Signature& a, const Signature& b);

bool SameType(const Type* a, const Type* b) {
    if (a == b) return true;
    if (!a || !b || a->k != b->k) return false;
    if (a->k == TK::Proc) return SameSignature(*a->proc, *b->proc);
    if (a->k == TK::DArr) return SameType(a->elem, b->elem);
    return Lower(a->name) == Lower(b->name);
}

// Delphi's rule: the same parameters (number, kinds and types) and the same result.
bool SameSignature(const Signature& a, const Signature& b) {
    if (a.params.size() != b.params.size()) return false;
    if ((a.result == nullptr) != (b.result == nullptr)) return false;
    if (a.result && !SameType(a.result, b.result)) return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        const ParamDecl& p = a.params[i];
        const ParamDecl& q = b.params[i];
        if (p.mode != q.mode || !SameType(p.type, q.type)) return false;
    }
    return true;
}

// The routine a constant procedural value names, or nullptr.
ScriptFunc* RoutineOf(const Expr* e) {
    auto* k = As<ConstExpr>(const_cast<Expr*>(e));
    return k && k->v.kind() == VK::Proc ? k->v.fn() : nullptr;
}

}  // namespace

bool SameProcType(const Type* a, const Type* b) { return SameType(a, b); }

bool IsAnonymousProcType(const Type* t) {
    return t->k == TK::Proc && (t->name == "procedure" || t->name == "function" ||
                                t->name.find_first_of("(:") != std::string::npos);
}

const Type* Compiler::ParseProcType() {
    bool isFunc = tok_.kind == Tok::KwFunction;
    Next();
    auto sig = std::make_shared<Signature>();
    sig->params = ParseParams();
    if (isFunc) {
        Expect(Tok::Colon);
        sig->result = ParseType();
    }
    if (tok_.kind == Tok::KwOf) {
        Next();
        if (IsWord("object"))
            Fail(
                "Ponteiros para métodos ('of object') não são suportados: os scripts não "
                "declaram classes");
        Fail("Esperado 'object' mas encontrado " + Shown());
    }
    Type t{TK::Proc, HeadingText(*sig)};
    sig->name = t.name;
    t.proc = std::move(sig);
    return NewType(std::move(t));
}

ExprP Compiler::RoutineValue(ScriptFunc* fn, int l, int c) {
    auto it = routineTypes_.find(fn);
    const Type* t;
    if (it != routineTypes_.end()) {
        t = it->second;
    } else {
        Type rt{TK::Proc, HeadingText(fn->sig)};
        auto sig = std::make_shared<Signature>(fn->sig);
        for (ParamDecl& p : sig->params) p.def = Value();  // defaults stay with the routine
        rt.proc = std::move(sig);
        t = NewType(std::move(rt));
        routineTypes_.emplace(fn, t);
    }
    auto e = std::make_unique<ConstExpr>(Value::Proc(fn), t);
    e->line = l;
    e->col = c;
    return e;
}

ExprP Compiler::ParseAddressOf() {
    int l = tok_.line, c = tok_.col;
    Expect(Tok::At);
    if (tok_.kind == Tok::Ident) {
        const Sym* s = LookupScopes(tok_.lower);
        if (s && s->k == Sym::Func) {
            ScriptFunc* fn = s->fn;
            Next();
            if (fn->level > 1)
                FailAt("A rotina local '" + fn->sig.name +
                           "' não pode ser usada como valor de tipo procedural",
                       l, c);
            return RoutineValue(fn, l, c);
        }
    }
    ExprP e = ParseDesignator();
    if (e->type->k == TK::Proc) return e;  // @F of a procedural variable: the same routine
    FailAt("Operador '@' só se aplica a rotinas", l, c);
}

// A value converted to procedural type `to`: nil, a routine with the same heading, or another
// procedural value of the same heading.
ExprP Compiler::CoerceProc(ExprP e, const Type* to, int l, int c) {
    const Type* from = e->type;
    if (from->k == TK::Nil) {
        e->type = to;
        return e;
    }
    if (auto* call = As<ScriptCallExpr>(e.get()); call && call->bare) {
        // A routine named without arguments: its result when that fits, else the routine.
        if (from->k == TK::Proc && SameSignature(*from->proc, *to->proc)) return e;
        e = RoutineValue(call->fn, l, c);
        from = e->type;
    }
    if (from->k == TK::Proc) {
        if (ScriptFunc* fn = RoutineOf(e.get()); fn && !SameSignature(*from->proc, *to->proc)) {
            if (ExprP v = OverloadValue(fn, to, l, c)) {  // the version of that type
                e = std::move(v);
                from = e->type;
            }
        }
        if (ScriptFunc* fn = RoutineOf(e.get()); fn && fn->level > 1)
            FailAt("A rotina local '" + fn->sig.name +
                       "' não pode ser usada como valor de tipo procedural",
                   l, c);
        if (!SameSignature(*from->proc, *to->proc))
            FailAt("Tipos incompatíveis: '" + from->name + "' e '" + to->name + "'", l, c);
        if (e->IsConst()) e->type = to;
        return e;
    }
    if (from->k == TK::Variant) FailAt("Tipos incompatíveis: 'Variant' e '" + to->name + "'", l, c);
    FailAt("Tipos incompatíveis: '" + from->name + "' e '" + to->name + "'", l, c);
}

ExprP Compiler::CallThrough(ExprP callee, std::vector<ExprP> args, int l, int c) {
    Signature sig = *callee->type->proc;
    ScriptFunc* fn = RoutineOf(callee.get());
    sig.name = fn ? fn->sig.name : callee->type->name;
    if (fn) {
        // a routine named directly: the routine's own call (its defaults apply)
        return CallScript(fn, std::move(args), l, c);
    }
    BindArgs(sig, args, l, c);
    auto e = std::make_unique<ScriptCallExpr>();
    if (auto* v = As<VarExpr>(callee.get()); v && !v->byRef && v->where != Where::Outer) {
        e->calleeSlot = v->slot;
        e->calleeGlobal = v->where == Where::Global;
    }
    e->callee = std::move(callee);
    e->args = std::move(args);
    e->type = sig.result ? sig.result : types::Void();
    e->line = l;
    e->col = c;
    return e;
}

ExprP Compiler::CalledIfProc(ExprP e, int l, int c) {
    if (e->type->k != TK::Proc) return e;
    const Signature& sig = *e->type->proc;
    if (sig.result && sig.MinArgs() == 0) return CallThrough(std::move(e), {}, l, c);
    ScriptFunc* fn = RoutineOf(e.get());
    if (fn || sig.result)  // a function named without the arguments it needs
        FailAt("Número de parâmetros incorreto em '" + (fn ? fn->sig.name : e->type->name) + "'",
               e->line ? e->line : l, e->line ? e->col : c);
    return e;
}

}  // namespace qv::script::compiling
