// Overloaded routines of the program: several routines of one name in one scope, each declared
// `overload`, told apart by their parameters. A call picks the version whose parameters take
// its arguments at the least cost: the exact type before a widening, a widening before a
// conversion to another kind (Integer to Int64 to Double, Char to string); a `var` parameter
// takes only a variable of its own type. No version that fits, or two that fit equally well,
// is a compile error at the call.
#include <algorithm>
#include <cstdint>

#include "script/compiler_impl.h"

namespace qv::script::compiling {

namespace {

constexpr int kNoFit = -1;

// The type an argument counts as: an integer constant as the smallest of Integer and Int64
// that holds it, as a Pascal compiler types a literal.
const Type* ArgType(const Expr& e) {
    const Type* t = e.type;
    if (t->k == TK::Int && e.IsConst() && t->intBits == 64) {
        Frame none{nullptr, nullptr, nullptr};
        int64_t v = const_cast<Expr&>(e).Eval(none).AsInt();
        if (v >= INT32_MIN && v <= INT32_MAX) return types::Integer();
    }
    return t;
}

bool SameIntType(const Type* a, const Type* b) {
    return a->intBits == b->intBits && a->intUnsigned == b->intUnsigned;
}

// Whether every value of integer type `a` is a value of `b`.
bool IntWidens(const Type* a, const Type* b) {
    if (a->intUnsigned == b->intUnsigned) return b->intBits >= a->intBits;
    if (a->intUnsigned) return b->intBits > a->intBits;
    return false;
}

int ClassDistance(const ClassDecl* from, const ClassDecl* to) {
    int d = 0;
    for (auto* c = from; c; c = c->parent, ++d)
        if (c == to) return d;
    return kNoFit;
}

bool Identical(const Type* a, const Type* p) {
    if (a == p) return true;
    if (a->k != p->k) return false;
    switch (a->k) {
        case TK::Int: return SameIntType(a, p);
        case TK::Class: return a->cls == p->cls;
        case TK::Enum:
        case TK::Record:
        case TK::Set:
        case TK::SArr: return false;  // distinct declared types
        case TK::DArr: return Identical(a->elem, p->elem);
        case TK::Proc: return SameProcType(a, p);
        default: return true;
    }
}

// The cost of passing an argument of type `a` to a value or const parameter of type `p`:
// 0 for the same type, growing with the distance of the conversion; kNoFit when Pascal refuses.
int ValueCost(const Type* a, const Type* p) {
    if (!p) return 40;  // untyped: takes anything, after every typed version
    if (Identical(a, p)) return 0;
    if (p->k == TK::Variant) return 30;
    if (a->k == TK::Variant) return 30;
    switch (p->k) {
        case TK::Int:
            if (a->k != TK::Int) return kNoFit;
            return IntWidens(a, p) ? 1 + (p->intBits - a->intBits) / 8 : 10;
        case TK::Float:
            if (a->k == TK::Int) return 12;
            if (a->k == TK::Curr || a->k == TK::Date) return 4;
            return kNoFit;
        case TK::Curr:
            if (a->k == TK::Int) return 12;  // as far as Double: Pascal finds no better
            if (a->k == TK::Float) return 5;
            return kNoFit;
        case TK::Date:
            if (a->k == TK::Int) return 14;
            if (a->k == TK::Float) return 4;
            return kNoFit;
        case TK::Str: return a->k == TK::Char ? 3 : kNoFit;
        case TK::Class:
            if (a->k == TK::Nil) return 5;
            if (a->k != TK::Class) return kNoFit;
            {
                int d = ClassDistance(a->cls, p->cls);
                return d == kNoFit ? kNoFit : 1 + d;
            }
        case TK::Proc: return a->k == TK::Nil ? 5 : a->k == TK::Proc ? 1 : kNoFit;
        case TK::DArr:
            // an open array takes a bracketed list or an array of its element type
            if (a->k == TK::Set) return 2;
            if (a->k == TK::DArr || a->k == TK::SArr) {
                if (p->elem->k == TK::Variant) return 5;
                if (a->elem->k == TK::Variant) return 4;  // a bracketed list of mixed items
                return Identical(a->elem, p->elem) ? 1 : kNoFit;
            }
            return kNoFit;
        case TK::Set: return a->k == TK::Set ? 1 : kNoFit;
        default: return kNoFit;  // Boolean, Char, enumerations, records: their own type only
    }
}

int ArgCost(const ParamDecl& p, const Expr& arg) {
    if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
        if (!arg.Addressable()) return kNoFit;
        if (!p.type) return 40;
        return Identical(arg.type, p.type) ? 0 : kNoFit;
    }
    return ValueCost(ArgType(arg), p.type);
}

std::string ArgTypes(const std::vector<ExprP>& args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += ArgType(*args[i])->name;
    }
    return s + ")";
}

// Same parameters: number, kinds and types, whatever their names.
bool SameParams(const Signature& a, const Signature& b) {
    if (a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        const ParamDecl& p = a.params[i];
        const ParamDecl& q = b.params[i];
        bool byRefP = p.mode == ParamMode::Var || p.mode == ParamMode::Out;
        bool byRefQ = q.mode == ParamMode::Var || q.mode == ParamMode::Out;
        if (byRefP != byRefQ) return false;
        if (!p.type || !q.type) {
            if (p.type != q.type) return false;
        } else if (!Identical(p.type, q.type)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A nested overload joins the overloaded routines of its name that enclosing scopes see (but
// those with its own parameters, which it hides); nullptr when there are none.
std::vector<ScriptFunc*>* Compiler::WithOuterVersions(ScriptFunc* fn, const std::string& key) {
    const Sym* outer = LookupScopes(key);
    if (!outer || outer->k != Sym::Func) return nullptr;
    std::vector<ScriptFunc*> one{outer->fn};
    const std::vector<ScriptFunc*>& versions = outer->overloads ? *outer->overloads : one;
    for (ScriptFunc* f : versions)
        if (!markedOverload_.count(f)) return nullptr;
    auto& set = overloadSets_.emplace_back(std::vector<ScriptFunc*>{fn});
    for (ScriptFunc* f : versions)
        if (!SameParams(f->sig, fn->sig)) set.push_back(f);
    overloadOf_.emplace(fn, &set);
    return &set;
}

ScriptFunc* Compiler::RoutineToDefine(const Signature& sig, bool forward, bool overload, int l,
                                      int c, int nl, int nc) {
    auto make = [&] {
        prog_->funcs.push_back(std::make_unique<ScriptFunc>());
        ScriptFunc* fn = prog_->funcs.back().get();
        fn->sig = sig;
        fn->level = routine_->level + 1;
        fn->declLine = l;
        fn->declCol = c;
        if (overload) markedOverload_.insert(fn);
        return fn;
    };
    std::string key = Lower(sig.name);
    auto it = scope_->syms.find(key);
    if (it == scope_->syms.end()) {
        ScriptFunc* fn = make();
        Sym s{Sym::Func};
        s.fn = fn;
        s.type = sig.result;
        if (overload) s.overloads = WithOuterVersions(fn, key);
        Declare(sig.name, s, nl, nc);
        return fn;
    }
    Sym& sym = it->second;
    auto redeclared = [&] { FailAt("Identificador redeclarado: '" + sig.name + "'", nl, nc); };
    if (sym.k != Sym::Func) redeclared();
    std::vector<ScriptFunc*> one{sym.fn};
    const std::vector<ScriptFunc*>& versions = sym.overloads ? *sym.overloads : one;
    // Pascal lets the last declaration of a name leave out `overload`; every earlier one has it.
    bool overloading = true;
    for (ScriptFunc* f : versions) overloading = overloading && markedOverload_.count(f);

    int level = routine_->level + 1;
    for (ScriptFunc* f : versions) {
        if (f->level != level || !SameParams(f->sig, sig)) continue;  // an outer one: hidden
        if (!f->defined && !forward) {  // the body of a forward declaration
            if ((f->sig.result == nullptr) != (sig.result == nullptr) ||
                (sig.result && !Identical(f->sig.result, sig.result)))
                FailAt("Cabeçalho diferente da declaração de '" + sig.name + "'", nl, nc);
            if (overload) markedOverload_.insert(f);
            return f;
        }
        if (overloading)
            FailAt("A rotina sobrecarregada '" + sig.name +
                       "' já foi declarada com os mesmos parâmetros",
                   nl, nc);
        redeclared();
    }
    if (!overloading) {
        // A body that leaves out the parameters of its forward declaration.
        if (versions.size() == 1 && !versions[0]->defined && !forward && !overload)
            return versions[0];
        redeclared();
    }
    if (!sym.overloads) {
        sym.overloads = &overloadSets_.emplace_back(std::vector<ScriptFunc*>{sym.fn});
        overloadOf_[sym.fn] = sym.overloads;
    }
    ScriptFunc* fn = make();
    std::erase_if(*sym.overloads,
                  [&](ScriptFunc* f) { return f->level != level && SameParams(f->sig, fn->sig); });
    sym.overloads->push_back(fn);
    overloadOf_.emplace(fn, sym.overloads);
    return fn;
}

const OverloadVersion* Compiler::PickOverload(const std::vector<OverloadVersion>& versions,
                                              const std::vector<ExprP>& args,
                                              const std::string& name, int l, int c) {
    struct Candidate {
        const OverloadVersion* version;
        std::vector<int> costs;
    };
    std::vector<Candidate> fits;
    for (const OverloadVersion& v : versions) {
        const Signature& sig = v.Sig();
        if (args.size() > sig.params.size() || args.size() < sig.MinArgs()) continue;
        Candidate cand{&v, {}};
        bool ok = true;
        for (size_t i = 0; i < args.size() && ok; ++i) {
            int cost = ArgCost(sig.params[i], *args[i]);
            ok = cost != kNoFit;
            cand.costs.push_back(cost);
        }
        if (ok) fits.push_back(std::move(cand));
    }
    if (fits.empty())
        FailAt("Nenhuma versão da rotina sobrecarregada '" + name + "' aceita os argumentos " +
                   ArgTypes(args),
               l, c);
    // The best version is at least as good as every other for each argument.
    auto beats = [](const Candidate& a, const Candidate& b) {
        bool better = false;
        for (size_t i = 0; i < a.costs.size(); ++i) {
            if (a.costs[i] > b.costs[i]) return false;
            better = better || a.costs[i] < b.costs[i];
        }
        return better;
    };
    for (const Candidate& a : fits) {
        bool best = true;
        for (const Candidate& b : fits)
            if (&a != &b && !beats(a, b)) best = false;
        if (best) return a.version;
    }
    FailAt("Chamada ambígua para a rotina sobrecarregada '" + name + "' " + ArgTypes(args), l, c);
}

ExprP Compiler::CallOverloaded(const Sym& s, const std::string& name, int l, int c) {
    if (!s.overloads && !markedOverload_.count(s.fn)) return nullptr;
    std::vector<OverloadVersion> versions;
    if (s.overloads)
        for (ScriptFunc* f : *s.overloads) versions.push_back({f, nullptr});
    else
        versions.push_back({s.fn, nullptr});
    // The library's routines of the name are versions too, as a unit's overloads are in Pascal.
    std::string key = Lower(name);
    const std::vector<MethodDecl>* natives = nullptr;
    if (host_) {
        auto hr = host_->routines.find(key);
        if (hr != host_->routines.end()) natives = &hr->second;
    }
    if (!natives) natives = unit_.FindFunctions(key);
    if (natives)
        for (const MethodDecl& m : *natives) {
            // the program's version with the same parameters hides the library's
            bool hidden = false;
            for (size_t i = 0; i < versions.size() && !hidden; ++i)
                hidden = versions[i].fn && SameParams(versions[i].fn->sig, m.sig);
            if (!hidden) versions.push_back({nullptr, &m});
        }

    if (versions.size() == 1) return nullptr;  // a routine of its own: the ordinary call

    std::vector<ExprP> args;
    bool bare = tok_.kind != Tok::LParen;
    if (bare) {
        // Without arguments: the call of the version that takes none, or else the routine as
        // a value, whose version the procedural type it goes to picks.
        bool noArgs = false;
        for (const OverloadVersion& v : versions) noArgs = noArgs || v.Sig().MinArgs() == 0;
        if (!noArgs) return RoutineValue(versions.front().fn, l, c);
    } else {
        args = ParseArgList();
    }
    const OverloadVersion* v = PickOverload(versions, args, name, l, c);
    if (v->native) {
        BindArgs(v->native->sig, args, l, c);
        auto e = std::make_unique<NativeCallExpr>();
        e->m = v->native;
        e->args = std::move(args);
        e->type = v->native->sig.result ? v->native->sig.result : types::Void();
        e->line = l;
        e->col = c;
        return e;
    }
    ExprP e = CallScript(v->fn, std::move(args), l, c);
    static_cast<ScriptCallExpr*>(e.get())->bare = bare;
    return e;
}

bool Compiler::SameRoutine(const Sym& s, const ScriptFunc* fn) const {
    if (s.fn == fn) return true;
    return s.overloads &&
           std::find(s.overloads->begin(), s.overloads->end(), fn) != s.overloads->end();
}

ExprP Compiler::OverloadValue(ScriptFunc* fn, const Type* to, int l, int c) {
    auto it = overloadOf_.find(fn);
    if (it == overloadOf_.end()) return nullptr;
    for (ScriptFunc* f : *it->second) {
        ExprP e = RoutineValue(f, l, c);
        if (SameProcType(e->type, to)) return e;
    }
    FailAt("Nenhuma versão da rotina sobrecarregada '" + fn->sig.name + "' tem o tipo '" +
               to->name + "'",
           l, c);
}

}  // namespace qv::script::compiling
