// Calls, members, selectors, intrinsics and identifiers.
#include "script/compiler_impl.h"

namespace qv::script::compiling {

// Both parentheses are required; '()' yields an empty list.
std::vector<ExprP> Compiler::ParseArgList() {
    std::vector<ExprP> args;
    Expect(Tok::LParen);
    if (tok_.kind != Tok::RParen) {
        do { args.push_back(ParseExpr()); } while (Accept(Tok::Comma));
    }
    Expect(Tok::RParen);
    return args;
}

// Checks the argument count against MinArgs and the parameter count, and checks or converts each
// argument for its parameter mode. Parameters left unfilled receive their default values as
// constants: for (a; b: Integer = 5), a call with one argument gets 5 for b.
void Compiler::BindArgs(const Signature& sig, std::vector<ExprP>& args, int l, int c) {
    if (args.size() > sig.params.size() || args.size() < sig.MinArgs())
        FailAt("Número de parâmetros incorreto em '" + sig.name + "'", l, c);
    for (size_t i = 0; i < args.size(); ++i) {
        const ParamDecl& p = sig.params[i];
        // Arguments whose line is 0 are reported at the call's own position.
        int al = args[i]->line ? args[i]->line : l, ac = args[i]->line ? args[i]->col : c;
        if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
            if (!args[i]->Addressable())
                FailAt("O parâmetro '" + p.name + "' de '" + sig.name + "' exige uma variável", al,
                       ac);
            if (p.type && p.type->k != TK::Variant) {
                const Type* at = args[i]->type;
                // var and out arguments are not converted, so their types must match: same type or
                // kind, both integer-like, both string-like, a descendant class, or two real
                // types, neither of them Currency.
                bool ok = at == p.type || at->k == p.type->k ||
                          (IsIntLike(at) && IsIntLike(p.type)) ||
                          (IsStrLike(at) && IsStrLike(p.type)) ||
                          (at->k == TK::Class && p.type->k == TK::Class &&
                           at->cls->InheritsFrom(p.type->cls)) ||
                          (at->IsReal() && p.type->IsReal() && at->k != TK::Curr &&
                           p.type->k != TK::Curr);
                if (!ok)
                    FailAt("Tipos incompatíveis: '" + at->name + "' e '" + p.type->name + "'", al,
                           ac);
            }
            // The argument is wrapped so the callee gets a reference to the variable rather than a
            // copy of its value.
            args[i] = std::make_unique<RefArgExpr>(std::move(args[i]));
        } else if (p.type) {
            args[i] = Coerce(std::move(args[i]), p.type, al, ac);
        } else {
            args[i] = Coerce(std::move(args[i]), types::Variant(), al, ac);
        }
    }
    for (size_t i = args.size(); i < sig.params.size(); ++i) {
        const ParamDecl& p = sig.params[i];
        args.push_back(std::make_unique<ConstExpr>(p.def, p.type ? p.type : types::Variant()));
    }
}

ExprP Compiler::CallScript(ScriptFunc* fn, std::vector<ExprP> args, int l, int c) {
    BindArgs(fn->sig, args, l, c);
    auto e = std::make_unique<ScriptCallExpr>();
    e->fn = fn;
    e->args = std::move(args);
    e->type = fn->sig.result ? fn->sig.result : types::Void();
    // Counts the frames to climb from the caller to the callee's enclosing frame. Main is level 0,
    // and a top-level routine, one level deeper, gives 0 - (1 - 1) = 0 when called from main; the
    // same routine calling itself from level 1 gives 1 - 0 = 1.
    e->hops = routine_->level - (fn->level - 1);
    e->line = l;
    e->col = c;
    return e;
}

namespace {
// Scores one argument against one parameter: 3 for a match of type or of family, 2 for a
// conversion, 1 for Variant on either side, 0 for a poorer fit, and -1 rules the overload out.
int Fit(const ParamDecl& p, const Type* at) {
    if (!p.type || p.type->k == TK::Variant) return 1;
    if (p.type == at) return 3;
    if (p.type->k == at->k) return 3;
    if (IsIntLike(p.type) && IsIntLike(at)) return 3;
    if (IsStrLike(p.type) && IsStrLike(at)) return 3;
    if (IsIntLike(p.type) && at->IsReal()) return 0;  // would round: only when nothing fits better
    if (p.type->IsNumeric() && at->IsNumeric()) return 2;
    if (p.type->k == TK::Class && (at->k == TK::Class || at->k == TK::Nil)) return 2;
    if (at->k == TK::Variant) return 1;
    if (p.type->k == TK::DArr && at->k == TK::Set) return 2;  // [a, b] as an open array
    if ((p.type->k == TK::DArr || p.type->k == TK::SArr) && at->k != p.type->k) return -1;
    if (at->k == TK::Class || at->k == TK::DArr || at->k == TK::SArr) return -1;
    return 0;
}
}  // namespace

// Picks, among the overloads that accept this many arguments, the one with the highest total Fit
// score; since only a strictly higher score replaces the best, the first version wins a tie.
// Integer arguments score 3 against Integer parameters but 2 against Double ones. Parameters
// filled by defaults add nothing to the score.
ExprP Compiler::CallNativeSet(const std::vector<MethodDecl>& set, ExprP self,
                              std::vector<ExprP> args, const std::string& name, int l, int c) {
    const MethodDecl* best = nullptr;
    int bestScore = -1;
    for (auto& m : set) {
        if (args.size() > m.sig.params.size() || args.size() < m.sig.MinArgs()) continue;
        int score = 0;
        bool ok = true;
        for (size_t i = 0; i < args.size(); ++i) {
            int f = Fit(m.sig.params[i], args[i]->type);
            if (f < 0) {
                ok = false;
                break;
            }
            score += f;
        }
        if (ok && score > bestScore) {
            best = &m;
            bestScore = score;
        }
    }
    if (!best) {
        // With a single version, its own BindArgs checks report the precise mismatch; if they
        // pass, the count error follows.
        if (set.size() == 1) BindArgs(set[0].sig, args, l, c);
        FailAt("Número de parâmetros incorreto em '" + name + "'", l, c);
    }
    BindArgs(best->sig, args, l, c);
    auto e = std::make_unique<NativeCallExpr>();
    e->m = best;
    e->self = std::move(self);
    e->args = std::move(args);
    e->type = best->sig.result ? best->sig.result : types::Void();
    e->line = l;
    e->col = c;
    return e;
}

ExprP Compiler::MemberAccess(ExprP obj, const ClassDecl* cls, const std::string& name, int l,
                             int c) {
    // Looks in order for overloads, then a single method, then a property; the first one found
    // decides.
    std::string key = Lower(name);
    if (const std::vector<MethodDecl>* versions = cls->FindOverloads(key))
        return CallNativeSet(*versions, std::move(obj), ParseOptArgs(), name, l, c);
    if (const MethodDecl* m = cls->FindMethod(key)) {
        std::vector<ExprP> args = ParseOptArgs();
        // A constructor may be called only on the class, never on an object.
        if (m->sig.isConstructor)
            FailAt("Construtor chamado sobre um objeto: use " + cls->name + "." + name, l, c);
        BindArgs(m->sig, args, l, c);
        auto e = std::make_unique<NativeCallExpr>();
        e->m = m;
        e->self = std::move(obj);
        e->args = std::move(args);
        e->type = m->sig.result ? m->sig.result : types::Void();
        e->line = l;
        e->col = c;
        return e;
    }
    if (const PropDecl* p = cls->FindProp(key)) {
        auto e = std::make_unique<PropGetExpr>();
        e->self = std::move(obj);
        e->prop = p;
        e->type = p->type;
        e->line = l;
        e->col = c;
        // An indexed property parses its bracketed indices here and binds them to the property's
        // index parameters as if they were call arguments.
        if (!p->index.empty()) {
            Expect(Tok::LBrack);
            do { e->index.push_back(ParseExpr()); } while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
            Signature sig;
            sig.name = p->name;
            sig.params = p->index;
            BindArgs(sig, e->index, l, c);
        }
        return e;
    }
    FailAt("Identificador não declarado: '" + name + "' em " + cls->name, l, c);
}

// Applies field access, member access, indexing and calls to e one after another, each taking the
// previous result, until a token that none of them handles comes.
ExprP Compiler::Selectors(ExprP e) {
    Chain chain(*this);
    for (;;) {
        int l = tok_.line, c = tok_.col;
        if (tok_.kind == Tok::Dot || tok_.kind == Tok::LBrack ||
            (tok_.kind == Tok::LParen && e->type->k == TK::Proc))
            chain.Link(l, c);
        if (tok_.kind == Tok::Dot) {
            Next();
            int ml = tok_.line, mc = tok_.col;
            std::string name = ExpectIdent();
            const Type* t = e->type;
            if (t->k == TK::Record) {
                if (ScriptFunc* fn = RecordMethod(t, Lower(name))) {
                    e = CallRecordMethod(fn, std::move(e), ml, mc);
                    continue;
                }
                e = FieldOf(std::move(e), name, ml, mc);
                continue;
            }
            if (t->k != TK::Class) FailAt("Não é um objeto: '" + name + "'", ml, mc);
            e = MemberAccess(std::move(e), t->cls, name, ml, mc);
        } else if (tok_.kind == Tok::LBrack) {
            const Type* t = e->type;
            // Brackets on an object mean its default property; the '[' is left in place for
            // MemberAccess to read as that property's index.
            if (t->k == TK::Class) {
                const PropDecl* p = t->cls->DefaultProp();
                if (!p) FailAt("A classe " + t->cls->name + " não tem propriedade padrão", l, c);
                e = MemberAccess(std::move(e), t->cls, p->name, l, c);
                continue;
            }
            Next();
            bool first = true;
            do {
                int il = tok_.line, ic = tok_.col;
                if (!first) chain.Link(il, ic);  // a[i, j] is a[i][j]
                first = false;
                ExprP idx = ParseExpr();
                t = e->type;
                if (t->k == TK::SArr || t->k == TK::DArr) {
                    auto ix = std::make_unique<IndexExpr>();
                    // Characters, strings and Booleans that index a static array go through Ord,
                    // so the index is always an Int64.
                    if (t->k == TK::SArr && (IsStrLike(idx->type) || idx->type->k == TK::Bool)) {
                        auto o = std::make_unique<OrdExpr>();
                        o->e = std::move(idx);
                        o->type = types::Int64();
                        idx = std::move(o);
                    }
                    ix->idx = Coerce(std::move(idx), types::Int64(), il, ic);
                    ix->valueArray = t->k == TK::SArr;
                    ix->type = t->elem;
                    ix->arr = std::move(e);
                    ix->line = il;
                    ix->col = ic;
                    e = std::move(ix);
                } else if (IsStrLike(t) || t->k == TK::Variant) {
                    auto sx = std::make_unique<StrIndexExpr>();
                    sx->idx = Coerce(std::move(idx), types::Int64(), il, ic);
                    // Indexing a Variant yields a Variant; indexing a string yields a Char.
                    sx->variant = t->k == TK::Variant;
                    sx->str = std::move(e);
                    sx->type = sx->variant ? types::Variant() : types::Char();
                    sx->line = il;
                    sx->col = ic;
                    e = std::move(sx);
                } else {
                    FailAt("Não é possível indexar '" + t->name + "'", il, ic);
                }
            } while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
        } else if (tok_.kind == Tok::LParen && e->type->k == TK::Proc) {
            int cl = e->line ? e->line : l, cc = e->line ? e->col : c;  // where the callee is
            e = CallThrough(std::move(e), ParseArgList(), cl, cc);
        } else if (tok_.kind == Tok::Caret) {
            Fail("Ponteiros não são suportados");
        } else {
            return e;
        }
    }
}

ExprP Compiler::ParseDesignator() { return Selectors(ParseIdentifier()); }

// handled is reset to false only at the end, when no intrinsic matched the name; every earlier
// return, including a nullptr from a helper, keeps it true.
ExprP Compiler::Intrinsic(const std::string& key, int l, int c, bool& handled) {
    handled = true;
    if (ExprP e = TypeIntrinsic(key, l, c)) return e;
    // Reads an argument list that must contain exactly one argument.
    auto one = [&](const char* name) {
        std::vector<ExprP> a = ParseArgList();
        if (a.size() != 1)
            FailAt(std::string("Número de parâmetros incorreto em '") + name + "'", l, c);
        return std::move(a[0]);
    };
    auto needVar = [&](ExprP& e, const char* name) {
        if (!e->Addressable())
            FailAt(std::string("O parâmetro de '") + name + "' exige uma variável", l, c);
    };
    if (key == "write" || key == "writeln") {
        auto w = std::make_unique<WriteExpr>();
        w->newline = key == "writeln";
        w->type = types::Void();
        w->args = ParseWriteArgs();
        // Write or Writeln aimed at a text file becomes a file write; any other becomes a console
        // write.
        if (ExprP e = TextFileWrite(w->args, w->newline, key, l, c)) return e;
        return w;
    }
    if (ExprP e = LanguageIntrinsic(key, l, c)) return e;
    if (ExprP e = TextFileIntrinsic(key, l, c)) return e;
    if (key == "inc" || key == "dec") {
        std::vector<ExprP> a = ParseArgList();
        if (a.empty() || a.size() > 2)
            FailAt("Número de parâmetros incorreto em '" + key + "'", l, c);
        needVar(a[0], "Inc");
        // Variants pass here without being checked as ordinals.
        if (!a[0]->type->IsOrdinal() && a[0]->type->k != TK::Variant)
            FailAt("'Inc'/'Dec' exigem uma variável ordinal", l, c);
        auto e = std::make_unique<IncExpr>();
        e->dec = key == "dec";
        e->target = std::move(a[0]);
        // The step is optional; when it is given, it is converted to Int64.
        if (a.size() == 2) e->delta = Coerce(std::move(a[1]), types::Int64(), l, c);
        e->type = types::Void();
        return e;
    }
    if (key == "setlength") {
        std::vector<ExprP> a = ParseArgList();
        if (a.size() < 2) FailAt("Número de parâmetros incorreto em 'SetLength'", l, c);
        needVar(a[0], "SetLength");
        if (a[0]->type->k != TK::DArr && !IsStrLike(a[0]->type))
            FailAt("'SetLength' exige um array dinâmico ou texto", l, c);
        auto e = std::make_unique<SetLengthExpr>();
        e->target = std::move(a[0]);
        // Each size after the target is converted to Int64.
        for (size_t i = 1; i < a.size(); ++i)
            e->sizes.push_back(Coerce(std::move(a[i]), types::Int64(), l, c));
        e->type = types::Void();
        return e;
    }
    if (key == "length") {
        auto e = std::make_unique<LengthExpr>();
        e->e = one("Length");
        e->type = types::Integer();
        return e;
    }
    if (key == "high" || key == "low") {
        auto e = std::make_unique<HighLowExpr>();
        e->e = one("High");
        e->high = key == "high";
        e->type = types::Integer();
        return e;
    }
    if (key == "ord") {
        auto e = std::make_unique<OrdExpr>();
        e->e = one("Ord");
        e->type = types::Integer();
        // Goes through Fold, so Ord of a constant can be computed at compile time.
        return Fold(std::move(e));
    }
    if (key == "chr") {
        auto e = std::make_unique<ChrExpr>();
        e->e = Coerce(one("Chr"), types::Int64(), l, c);
        e->type = types::Char();
        return e;
    }
    if (key == "assigned") {
        auto e = std::make_unique<AssignedExpr>();
        e->e = one("Assigned");
        e->type = types::Boolean();
        return e;
    }
    if (key == "freeandnil") {
        auto e = std::make_unique<FreeAndNilExpr>();
        e->target = one("FreeAndNil");
        needVar(e->target, "FreeAndNil");
        e->type = types::Void();
        return e;
    }
    handled = false;
    return nullptr;
}

// Resolves a name in this order: members of open with targets, innermost first; scoped symbols;
// host variables, enum values and routines; intrinsics called with '(' or usable without it;
// classes; types; unit constants; unit functions; true and false; and last the intrinsics written
// without '('.
ExprP Compiler::ParseIdentifier() {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::Ident) Fail("Esperado identificador mas encontrado " + Shown());
    std::string name = tok_.text;
    std::string key = tok_.lower;
    Next();
    // members of the objects of enclosing with statements
    for (size_t i = withs_.size(); i-- > 0;) {
        const WithEntry& w = withs_[i];
        if (!w.cls) {  // a record
            if (ExprP e = WithRecordField(w, key, l, c)) return e;
            continue;
        }
        if (w.cls->FindMethod(key) || w.cls->FindProp(key)) {
            // A temporary variable symbol that reads the with target from its stored level and
            // slot.
            Sym tmp{Sym::Var};
            tmp.type = w.type;
            tmp.level = w.level;
            tmp.slot = w.slot;
            return MemberAccess(VarAccess(tmp, l, c), w.cls, name, l, c);
        }
    }
    if (const Sym* s = LookupScopes(key)) {
        switch (s->k) {
            case Sym::Var: return VarAccess(*s, l, c);
            case Sym::Const: {
                auto e = std::make_unique<ConstExpr>(s->cval, s->type);
                e->line = l;
                e->col = c;
                return e;
            }
            case Sym::Func: {
                if (ExprP e = CallOverloaded(*s, name, l, c)) return e;
                if (tok_.kind != Tok::LParen) {
                    // without arguments: a call, or the routine as a value (procedural types)
                    if (s->fn->sig.MinArgs() > 0) return RoutineValue(s->fn, l, c);
                    ExprP e = CallScript(s->fn, {}, l, c);
                    // Marks the call as written with no parentheses.
                    static_cast<ScriptCallExpr*>(e.get())->bare = true;
                    return e;
                }
                return CallScript(s->fn, ParseArgList(), l, c);
            }
            case Sym::TypeS: break;
            default: break;
        }
    }
    if (host_) {
        auto hv = host_->vars.find(key);
        if (hv != host_->vars.end()) {
            if (hv->second.isConst)
                return std::make_unique<ConstExpr>(hv->second.value, hv->second.type);
            Sym tmp{Sym::Var};
            tmp.type = hv->second.type;
            // Host variables are globals, so they are read at level 0.
            tmp.level = 0;
            tmp.slot = hv->second.slot;
            return VarAccess(tmp, l, c);
        }
        auto he = host_->enumValues.find(key);
        if (he != host_->enumValues.end())
            return std::make_unique<ConstExpr>(Value::Int(he->second.second), he->second.first);
        auto hr = host_->routines.find(key);
        if (hr != host_->routines.end())
            return CallNativeSet(hr->second, nullptr, ParseOptArgs(), name, l, c);
    }
    bool handled = false;
    // Intrinsics are tried this early only when '(' follows or the name can be used without it; in
    // all other cases a class, type or constant of the same name is found first.
    if (tok_.kind == Tok::LParen || key == "write" || key == "writeln" || key == "readln" ||
        key == "read" || IsConsoleQuery(key)) {
        ExprP e = Intrinsic(key, l, c, handled);
        if (handled) {
            e->line = l;
            e->col = c;
            return e;
        }
    }
    if (const ClassDecl* cls = FindClass(key)) {
        if (tok_.kind == Tok::LParen) {  // typecast TClass(x)
            std::vector<ExprP> a = ParseArgList();
            if (a.size() != 1) FailAt("Conversão de tipo espera um argumento", l, c);
            ExprP e = std::move(a[0]);
            // Objects and nil are only given the new class type; no class check is added.
            if (e->type->k == TK::Class || e->type->k == TK::Nil) {
                e->type = cls->type;
                return e;
            }
            return Coerce(std::move(e), cls->type, l, c);
        }
        Expect(Tok::Dot);
        int ml = tok_.line, mc = tok_.col;
        std::string mname = ExpectIdent();
        std::string mkey = Lower(mname);
        const MethodDecl* m = cls->FindMethod(mkey);
        if (!m) FailAt("Identificador não declarado: '" + mname + "' em " + cls->name, ml, mc);
        std::vector<ExprP> args = ParseOptArgs();
        // A constructor, or a method named Create, builds a new object of the class.
        if (m->sig.isConstructor || mkey == "create") {
            BindArgs(m->sig, args, ml, mc);
            auto e = std::make_unique<ConstructExpr>();
            e->cls = cls;
            e->ctor = m;
            e->args = std::move(args);
            e->type = cls->type;
            e->line = l;
            e->col = c;
            return e;
        }
        // Any other method called on the class itself must be a class method.
        if (!m->sig.isClassMethod)
            FailAt("Método de objeto chamado sobre a classe: '" + mname + "'", ml, mc);
        BindArgs(m->sig, args, ml, mc);
        auto e = std::make_unique<NativeCallExpr>();
        e->m = m;
        e->args = std::move(args);
        e->type = m->sig.result ? m->sig.result : types::Void();
        e->line = l;
        e->col = c;
        return e;
    }
    if (const Type* t = FindType(key)) {
        if (tok_.kind == Tok::LParen) {  // Integer(x), string(x)...
            std::vector<ExprP> a = ParseArgList();
            if (a.size() != 1) FailAt("Conversão de tipo espera um argumento", l, c);
            // Integer(c) for a Char becomes Ord, and Char(n) for an integer becomes Chr; every
            // other conversion goes through Coerce.
            if (t->k == TK::Int && a[0]->type->k == TK::Char) {
                auto o = std::make_unique<OrdExpr>();
                o->e = std::move(a[0]);
                o->type = t;
                return o;
            }
            if (t->k == TK::Char && IsIntLike(a[0]->type)) {
                auto ch = std::make_unique<ChrExpr>();
                ch->e = std::move(a[0]);
                ch->type = t;
                return ch;
            }
            return Coerce(std::move(a[0]), t, l, c);
        }
        FailAt("Tipo usado como valor: '" + name + "'", l, c);
    }
    if (const ConstDecl* k = unit_.FindConst(key)) {
        auto e = std::make_unique<ConstExpr>(k->value, k->type);
        e->line = l;
        e->col = c;
        return e;
    }
    if (const auto* fs = unit_.FindFunctions(key))
        return CallNativeSet(*fs, nullptr, ParseOptArgs(), name, l, c);
    // Checked this late, so a declared identifier named True or False comes first.
    if (key == "true" || key == "false")
        return std::make_unique<ConstExpr>(Value::Bool(key == "true"), types::Boolean());
    if (!handled && tok_.kind != Tok::LParen) {
        ExprP e = Intrinsic(key, l, c, handled);  // reports its own missing '('
        if (handled) return e;
    }
    // Reached only when every kind of lookup above has failed.
    FailAt("Identificador não declarado: '" + name + "'", l, c);
}

}  // namespace qv::script::compiling
