// Declarations: constants, variables, types and routines.
#include "script/compiler_impl.h"

namespace qv::script::compiling {

namespace {

// Bounds of one dimension may be at most this far apart; a whole static array (all its
// dimensions, nested arrays and records) may hold at most kMaxStaticCells values.
constexpr uint64_t kMaxBoundsDistance = 10000000;
constexpr int64_t kMaxStaticCells = int64_t{1} << 24;

// The distance is taken unsigned: Int64's whole range would overflow a signed difference.
bool SmallRange(int64_t lo, int64_t hi) {
    // Example: lo = -5 and hi = 5 give a distance of 10, which is accepted. lo = 5 and hi = -5
    // fail the first test. lo = INT64_MIN and hi = INT64_MAX give an unsigned distance of 2^64 -
    // 1, far above the bound.
    return lo <= hi && static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) <= kMaxBoundsDistance;
}

// The number of values a static array or record of this type holds, at least 1; counts
// past kMaxStaticCells stop there, so no product overflows.
int64_t StaticCells(const Type* t) {
    int64_t n = 1;
    // Each dimension's length is at most 10000001 because SmallRange checked it, and the element
    // count is capped at kMaxStaticCells + 1, so this product stays far inside int64. Example:
    // array[1..10] of a record with two Integer fields counts 10 * (1 + 1 + 1) = 30, because a
    // record starts from 1 before adding its fields.
    if (t->k == TK::SArr) n = (t->hi - t->lo + 1) * StaticCells(t->elem);
    if (t->k == TK::Record)
        for (const RecordField& f : t->fields) n += StaticCells(f.type);
    // Returning kMaxStaticCells + 1 instead of the true count keeps later products bounded. It is
    // still over the limit, so the caller's check fails.
    return std::min(n, kMaxStaticCells + 1);
}

}  // namespace

// Reads declaration sections in any order and any number of times, stopping at the first token
// that starts none of them. For const, var and type the keyword is consumed here. ParseRoutine and
// ParseLabelSection receive their keyword still unread.
void Compiler::ParseDecls() {
    for (;;) {
        switch (tok_.kind) {
            case Tok::KwConst:
                Next();
                ParseConstSection();
                break;
            case Tok::KwVar:
                Next();
                ParseVarSection();
                break;
            case Tok::KwType:
                Next();
                ParseTypeSection();
                break;
            case Tok::KwProcedure:
            case Tok::KwFunction: ParseRoutine(); break;
            case Tok::KwLabel: ParseLabelSection(); break;
            default: return;
        }
    }
}

// Folds the expression and refuses it unless the result is a constant node. It then evaluates that
// node with dummyFrame_. Any error is reported at (l, c), which callers set to the start of the
// expression.
Value Compiler::ConstValue(ExprP e, int l, int c) {
    e = Fold(std::move(e));
    if (!e->IsConst()) FailAt("Esperada expressão constante", l, c);
    return e->Eval(dummyFrame_);
}

// There are two outcomes. A constant with an explicit type, or an untyped one whose value is a
// set, becomes a variable with its own slot; its assignment is queued in globalInits_ so it is
// written when the enclosing block starts. Any other constant is folded now and kept in the
// symbol's cval.
void Compiler::ParseConstSection() {
    while (tok_.kind == Tok::Ident) {
        int l = tok_.line, c = tok_.col;
        std::string name = ExpectIdent();
        const Type* t = nullptr;
        if (Accept(Tok::Colon)) t = ParseType();
        Expect(Tok::Eq);
        int el = tok_.line, ec = tok_.col;
        // With a type, the value is parsed by ParseTypedConst against that type; without one, it
        // is an ordinary expression.
        ExprP e = t ? ParseTypedConst(t) : ParseExpr();
        if (!t && e->type->k == TK::Set) t = e->type;  // a set is built when the block starts
        if (t) {
            // a typed constant is an initialised variable
            e = Coerce(std::move(e), t, el, ec);
            Sym s{Sym::Var};
            s.type = t;
            s.level = routine_->level;
            s.slot = NewSlot(t);
            Declare(name, s, l, c);
            auto a = std::make_unique<AssignStmt>();
            // Declare stores names by their lower-case key, so the symbol just declared, with its
            // slot, is fetched back by that key to build the assignment target.
            a->target = VarAccess(scope_->syms.at(Lower(name)), l, c);
            a->value = std::move(e);
            a->line = l;
            a->col = c;
            globalInits_.push_back(std::move(a));
        } else {
            // The type is read before e is moved into ConstValue, which consumes the expression.
            const Type* et = e->type;
            Sym s{Sym::Const};
            s.cval = ConstValue(std::move(e), el, ec);
            s.type = et;
            Declare(name, s, l, c);
        }
        Expect(Tok::Semi);
    }
}

void Compiler::ParseVarSection() {
    while (tok_.kind == Tok::Ident) {
        // All names of a group such as `a, b: Integer` are collected with their positions first,
        // because the type follows them. Each name then gets its own slot of that type.
        std::vector<std::pair<std::string, std::pair<int, int>>> names;
        do {
            int l = tok_.line, c = tok_.col;
            names.push_back({ExpectIdent(), {l, c}});
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        const Type* t = ParseType();
        ExprP init;
        int il = 0, ic = 0;
        // The initialiser's position is kept so the queued assignment reports its errors there.
        if (Accept(Tok::Eq)) {
            il = tok_.line;
            ic = tok_.col;
            init = ParseTypedConst(t);
        }
        for (auto& [n, pos] : names) {
            Sym s{Sym::Var};
            s.type = t;
            s.level = routine_->level;
            s.slot = NewSlot(t);
            Declare(n, s, pos.first, pos.second);
            if (init) {
                auto a = std::make_unique<AssignStmt>();
                a->target = VarAccess(scope_->syms.at(Lower(n)), il, ic);
                // The initialiser is folded before it is queued, so a constant initialiser becomes
                // a single constant node.
                a->value = Fold(std::move(init));
                init.reset();
                a->line = il;
                a->col = ic;
                globalInits_.push_back(std::move(a));
            }
        }
        Expect(Tok::Semi);
    }
}

void Compiler::ParseTypeSection() {
    while (tok_.kind == Tok::Ident) {
        int l = tok_.line, c = tok_.col;
        std::string name = ExpectIdent();
        Expect(Tok::Eq);
        const Type* t;
        if (tok_.kind == Tok::LParen) {
            Next();
            // An enumeration literal such as `TCor = (Red, Green, Blue)` builds an Enum type named
            // after the declaration. Its value names are declared after the type exists, as
            // constants of that type holding their ordinals: Red = 0, Green = 1, Blue = 2.
            Type e{TK::Enum, name};
            std::vector<std::pair<std::string, std::pair<int, int>>> names;
            do {
                int nl = tok_.line, nc = tok_.col;
                names.push_back({ExpectIdent(), {nl, nc}});
            } while (Accept(Tok::Comma));
            Expect(Tok::RParen);
            for (auto& n : names) e.enumNames.push_back(n.first);
            e.writtenByName = true;
            t = NewType(e);
            for (size_t i = 0; i < names.size(); ++i) {
                Sym s{Sym::Const};
                s.type = t;
                s.cval = Value::Int(static_cast<int64_t>(i));
                Declare(names[i].first, s, names[i].second.first, names[i].second.second);
            }
        } else {
            // pendingRecordName_ holds the declared name only for the duration of the ParseType
            // call below and is cleared right after it.
            if (IsWord("record") || IsWord("packed")) pendingRecordName_ = name;
            t = ParseType();
            pendingRecordName_.clear();
            // a record or routine type takes its type's name (owned by prog_, built just now)
            if ((t->k == TK::Record && t->name == "record") || IsAnonymousProcType(t))
                const_cast<Type*>(t)->name = name;
        }
        // Every branch, enumeration or not, ends by declaring the name as a type symbol.
        Sym s{Sym::TypeS};
        s.type = t;
        Declare(name, s, l, c);
        Expect(Tok::Semi);
    }
}

// Dispatches on the first token to a record, `set of`, a subrange, a routine type, an array or a
// named type. A leading 'packed' is skipped and does not change the result.
const Type* Compiler::ParseType() {
    Depth d(*this);
    int l = tok_.line, c = tok_.col;
    if (IsWord("packed")) Next();
    if (IsWord("record")) return ParseRecordType();
    // 'set' starts a set type only when 'of' follows it.
    if (IsWord("set") && Peek().kind == Tok::KwOf) return ParseSetType();
    if (StartsSubrange()) return ParseSubrange();
    if (tok_.kind == Tok::KwProcedure || tok_.kind == Tok::KwFunction) return ParseProcType();
    if (tok_.kind == Tok::KwArray) {
        Next();
        if (Accept(Tok::LBrack)) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                int bl = tok_.line, bc = tok_.col;
                // An identifier not followed by '..' names an ordinal type, and that type's whole
                // range becomes the dimension. An identifier followed by '..' is a constant bound
                // and is handled below.
                if (tok_.kind == Tok::Ident && Peek().kind != Tok::DotDot) {  // array[TCor]
                    const Type* it = ParseType();
                    int64_t a, b;
                    if (!OrdinalRange(it, a, b) || !SmallRange(a, b))
                        FailAt("Limites de array inválidos", bl, bc);
                    dims.push_back({a, b});
                    continue;
                }
                // Both bounds are constant simple expressions read by ParseSimple, so a relational
                // operator cannot appear in them. Errors on either bound point at the start of the
                // dimension.
                Value lo = ConstValue(ParseSimple(), bl, bc);
                Expect(Tok::DotDot);
                Value hi = ConstValue(ParseSimple(), bl, bc);
                // Ordinal of a bound: a string bound gives the code of its first character, an
                // empty string gives 0, and any other value is read as an integer.
                auto ord = [](const Value& v) {
                    if (v.kind() == VK::Str)
                        return static_cast<int64_t>(v.s()->Length() ? v.s()->At(1) : 0);
                    return v.AsInt();
                };
                int64_t a = ord(lo), b = ord(hi);
                if (!SmallRange(a, b)) FailAt("Limites de array inválidos", bl, bc);
                dims.push_back({a, b});
            } while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
            Expect(Tok::KwOf);
            const Type* elem = ParseType();
            // Static arrays are allocated whole when their variable comes into scope, so a type
            // whose cells could not fit in memory is refused here rather than at run time.
            int64_t cells = StaticCells(elem);
            // Each dimension multiplies into the element's count, and the limit is checked after
            // every step. So cells is never above the limit before a multiply, and the product
            // cannot overflow. Example: array[1..1000, 1..1000] of array[0..99] of Integer gives
            // 100, then 100000, then 100000000, which passes 16777216 and fails.
            for (auto [lo, hi] : dims)
                if ((cells *= hi - lo + 1) > kMaxStaticCells)
                    FailAt("Array grande demais: mais de " + std::to_string(kMaxStaticCells) +
                               " elementos",
                           l, c);
            // Types are built from the last dimension outwards, so array[1..2, 3..4] of T becomes
            // an array 1..2 whose element is an array 3..4 of T.
            for (size_t i = dims.size(); i-- > 0;) {
                Type a{TK::SArr, "array"};
                a.lo = dims[i].first;
                a.hi = dims[i].second;
                a.elem = elem;
                elem = NewType(a);
            }
            return elem;
        }
        Expect(Tok::KwOf);
        // `array of const` returns the type from ArrayOfConst(); Coerce compares against that same
        // call by pointer.
        if (tok_.kind == Tok::KwConst) {
            Next();
            return ArrayOfConst();
        }
        // A dynamic array's name is built from its element's name, such as 'array of Integer'. A
        // new Type is made for each occurrence.
        Type a{TK::DArr, "array of"};
        a.elem = ParseType();
        a.name = "array of " + a.elem->name;
        return NewType(a);
    }
    if (tok_.kind == Tok::KwType) Fail("Esperado tipo mas encontrado " + Shown());
    if (tok_.kind != Tok::Ident) Fail("Esperado tipo mas encontrado " + Shown());
    // These words arrive here only when the branches above did not take them, such as 'set'
    // without 'of', and they are refused as type names.
    if (IsWord("record") || IsWord("set") || IsWord("class"))
        Fail("Tipo não suportado: '" + tok_.text + "'");
    std::string name = tok_.text;
    std::string key = tok_.lower;
    Next();
    // A 'System.' prefix is dropped, and only the name after the dot is looked up.
    if (key == "system" && tok_.kind == Tok::Dot && Peek().kind == Tok::Ident) {  // System.Text
        Next();
        name = tok_.text;
        key = tok_.lower;
        Next();
    }
    // The length N in string[N] is parsed and discarded; the result is always the plain String
    // type.
    if (key == "string" && tok_.kind == Tok::LBrack) {  // string[N]
        Next();
        ParseExpr();
        Expect(Tok::RBrack);
        return types::String();
    }
    const Type* t = FindType(key);
    if (!t) FailAt("Tipo não declarado: '" + name + "'", l, c);
    return t;
}

// Returns the parameter list of a heading. No opening bracket, '()' and '[]' all yield an empty
// list. The closing token is chosen before the opening one is consumed, so '(' pairs with ')' and
// '[' pairs with ']'.
std::vector<ParamDecl> Compiler::ParseParams() {
    std::vector<ParamDecl> params;
    Tok close = tok_.kind == Tok::LBrack ? Tok::RBrack : Tok::RParen;
    if (!Accept(Tok::LParen) && !Accept(Tok::LBrack)) return params;
    if (Accept(close)) return params;
    do {
        ParamMode mode = ParamMode::Value;
        if (tok_.kind == Tok::KwVar) {
            Next();
            mode = ParamMode::Var;
        } else if (tok_.kind == Tok::KwConst) {
            Next();
            mode = ParamMode::Const;
        } else if (IsWord("out") && Peek().kind == Tok::Ident) {
            Next();
            mode = ParamMode::Out;
        }
        std::vector<std::string> names;
        do { names.push_back(ExpectIdent()); } while (Accept(Tok::Comma));
        const Type* t = nullptr;
        // Only var, const and out parameters may omit the type, which then stays null.
        // ParseRoutine gives such a parameter a Variant symbol.
        if (Accept(Tok::Colon))
            t = ParseType();
        else if (mode == ParamMode::Value)
            Fail("Esperado ':' mas encontrado " + Shown());
        bool hasDef = false;
        Value def;
        if (Accept(Tok::Eq)) {
            int l = tok_.line, c = tok_.col;
            // A default value is converted to the parameter's type, or to Variant when the
            // parameter is untyped, and must then fold to a constant. Every name in the group
            // shares the same type, mode and default.
            def = ConstValue(Coerce(ParseExpr(), t ? t : types::Variant(), l, c), l, c);
            hasDef = true;
        }
        for (auto& n : names) params.push_back(ParamDecl{n, t, mode, hasDef, def});
    } while (Accept(Tok::Semi));
    Expect(close);
    return params;
}

// Reads a heading, optionally prefixed by 'class': procedure, function, constructor or destructor,
// then a name and parameters. Only a function reads ': type'. The closing ';' is optional here.
Signature Compiler::ParseHeading(bool) {
    Signature sig;
    bool isFunc = false;
    if (IsWord("class")) {
        Next();
        sig.isClassMethod = true;
    }
    if (tok_.kind == Tok::KwFunction)
        isFunc = true;
    else if (IsWord("constructor"))
        sig.isConstructor = true;
    else if (IsWord("destructor"))
        sig.isDestructor = true;
    else if (tok_.kind != Tok::KwProcedure)
        Fail("Esperado 'procedure' ou 'function' mas encontrado " + Shown());
    Next();
    sig.name = ExpectIdent();
    sig.params = ParseParams();
    if (isFunc) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    }
    Accept(Tok::Semi);
    return sig;
}

void Compiler::ParseRoutine() {
    Depth d(*this);  // routines declared inside routines
    int l = tok_.line, c = tok_.col;
    bool isFunc = tok_.kind == Tok::KwFunction;
    Next();
    int nl = tok_.line, nc = tok_.col;
    std::string name = ExpectIdent();
    std::string key = Lower(name);
    ScriptFunc* method = nullptr;  // TRec.Metodo: the body of a record's method
    const Type* methodOf = nullptr;
    // `TRec.Method` defines the body of a method already declared in record TRec. The method must
    // exist there and must not be defined yet. From here on, name and key refer to the method.
    if (Accept(Tok::Dot)) {
        const Type* rec = FindType(key);
        int ml = tok_.line, mc = tok_.col;
        std::string mname = ExpectIdent();
        if (!rec || rec->k != TK::Record)
            FailAt("Tipo registro não declarado: '" + name + "'", nl, nc);
        method = RecordMethod(rec, Lower(mname));
        if (!method || method->defined)
            FailAt("Método não declarado em " + name + ": '" + mname + "'", ml, mc);
        methodOf = rec;
        name = mname;
        key = Lower(mname);
    }
    Signature sig;
    sig.name = name;
    sig.params = ParseParams();
    if (isFunc) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    }
    Expect(Tok::Semi);
    // The stored method signature has one parameter more than the written heading, hence the + 1.
    // Only this count and whether both have a result are compared, not the types. Example:
    // `procedure TPt.Move(dx, dy: Integer);` matches a stored signature with three parameters.
    if (method && (sig.params.size() + 1 != method->sig.params.size() ||
                   (sig.result == nullptr) != (method->sig.result == nullptr)))
        FailAt("Cabeçalho diferente da declaração de '" + name + "'", nl, nc);
    bool forward = false, overload = false;
    // Directives may follow in any order, each ended by ';'. stdcall and register are accepted and
    // have no effect here.
    while (IsWord("forward") || IsWord("overload") || IsWord("stdcall") || IsWord("register")) {
        forward = forward || IsWord("forward");
        overload = overload || IsWord("overload");
        Next();
        Expect(Tok::Semi);
    }

    ScriptFunc* fn = method;
    if (method) {
        if (forward) FailAt("Identificador redeclarado: '" + name + "'", nl, nc);
    } else {
        // For a plain routine, RoutineToDefine finds or creates the ScriptFunc from the signature
        // and the forward and overload flags.
        fn = RoutineToDefine(sig, forward, overload, l, c, nl, nc);
    }
    // A forward declaration ends here; its body comes with a later definition.
    if (forward) return;
    // This is set before the body is parsed, so a second `TRec.Method` definition is refused by
    // the `method->defined` check above.
    fn->defined = true;

    Scope local;
    local.parent = scope_;
    Routine r;
    r.level = fn->level;
    r.fn = fn;
    r.slots = &fn->slotTypes;
    r.lname = key;
    r.parent = routine_;
    // The compiler's per-block state is saved and reset so the body sees only its own: scope,
    // current routine, queued initialisations, with stack, loop depth and labels. Scope, routine,
    // initialisations, with stack and loop depth are restored at the end; labels are restored
    // right after CheckGotos.
    Scope* savedScope = scope_;
    Routine* savedRoutine = routine_;
    auto savedInits = std::move(globalInits_);
    globalInits_.clear();
    auto savedWiths = std::move(withs_);
    withs_.clear();
    int savedLoops = loops_;
    loops_ = 0;
    auto savedLabels = std::move(labels_);
    scope_ = &local;
    routine_ = &r;
    fn->slotTypes.clear();
    // Parameters come from fn->sig, the stored signature, not the heading just parsed, so a
    // method's extra stored parameter is declared too. Parameters take the first slots in order. A
    // var or out parameter gets a Variant-typed slot, while its symbol keeps the declared type.
    for (auto& p : fn->sig.params) {
        Sym s{Sym::Var};
        s.type = p.type ? p.type : types::Variant();
        s.level = r.level;
        s.byRef = p.mode == ParamMode::Var || p.mode == ParamMode::Out;
        s.slot = NewSlot(s.byRef ? types::Variant() : s.type);
        Declare(p.name, s, nl, nc);
    }
    if (fn->sig.result) {
        Sym s{Sym::Var};
        s.type = fn->sig.result;
        s.level = r.level;
        s.slot = NewSlot(s.type);
        fn->resultSlot = s.slot;
        // The result variable goes straight into the local table under "result", and its slot is
        // recorded in resultSlot.
        local.syms["result"] = s;
    }
    if (methodOf) {  // the record's fields and methods are in scope, as in `with Self do`
        WithEntry w{nullptr, r.level, 0, methodOf};
        w.byRef = true;
        withs_.push_back(w);
    }
    // Nested constants, variables, types and routines come before 'begin'. A nested routine brings
    // ParseRoutine back through ParseDecls.
    ParseDecls();
    if (tok_.kind != Tok::KwBegin) Fail("Esperado 'begin' mas encontrado " + Shown());
    int bl = tok_.line, bc = tok_.col;
    Next();
    auto body = ParseStmtList({Tok::KwEnd});
    // Gotos are checked while this routine's labels_ is still current, before the saved labels are
    // put back.
    CheckGotos();
    labels_ = std::move(savedLabels);
    Expect(Tok::KwEnd);
    Expect(Tok::Semi);
    auto block = std::make_unique<BlockStmt>();
    block->line = bl;
    block->col = bc;
    // Queued initialisations of this routine's typed constants and initialised variables run
    // first, in declaration order, in one block with the body. Without any, the statement list is
    // passed through Unwrap.
    if (globalInits_.empty()) {
        fn->body = Unwrap(std::move(body));
    } else {
        for (auto& s : globalInits_) block->body.push_back(std::move(s));
        block->body.push_back(std::move(body));
        fn->body = std::move(block);
    }
    // The slot count and one zero value per slot type are taken only after the whole body is
    // parsed, so they cover every slot created during it.
    fn->nslots = static_cast<int>(fn->slotTypes.size());
    fn->zeros.clear();
    for (const Type* t : fn->slotTypes) fn->zeros.push_back(ZeroValue(t));
    scope_ = savedScope;
    routine_ = savedRoutine;
    globalInits_ = std::move(savedInits);
    withs_ = std::move(savedWiths);
    loops_ = savedLoops;
}

// ---- statements ------------------------------------------------------------------------------

}  // namespace qv::script::compiling
