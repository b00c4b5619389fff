#include "script/compiler.h"

#include <cmath>
#include <cstdlib>

#include "script/call_nodes.h"
#include "script/fast_nodes.h"

namespace qv::script {
namespace {

constexpr int kMaxNesting = 200;
constexpr int kMaxExprDepth = 400;

struct Sym {
    enum K { Var, Const, TypeS, Func, Native, Class } k;
    explicit Sym(K kind = Var) : k(kind) {}
    const Type* type = nullptr;
    int level = 0, slot = 0;
    bool byRef = false;
    Value cval;
    ScriptFunc* fn = nullptr;
    const std::vector<MethodDecl>* natives = nullptr;
    const ClassDecl* cls = nullptr;
};

struct Scope {
    std::unordered_map<std::string, Sym> syms;
    Scope* parent = nullptr;
};

struct Routine {
    int level = 0;
    ScriptFunc* fn = nullptr;  // nullptr for the main block
    std::vector<const Type*>* slots;
    std::string lname;
    Routine* parent = nullptr;
};

struct WithEntry {
    const ClassDecl* cls;
    int level, slot;
    const Type* type;
};

const Type* ArrayOfConst() {
    static const Type t = [] {
        Type a{TK::DArr, "array of const"};
        a.elem = types::Variant();
        return a;
    }();
    return &t;
}

// The operator a token spells, if any (node_list.h).
bool OpOfToken(Tok t, Op& op) {
    switch (t) {
#define QV_TOKEN_OP(name, tok, cls, prec) \
    case Tok::tok: op = Op::name; return true;
        QV_BINARY_OPS(QV_TOKEN_OP)
#undef QV_TOKEN_OP
        default: return false;
    }
}
Tok TokenOf(Op op) {
    switch (op) {
#define QV_OP_TOKEN(name, tok, cls, prec) \
    case Op::name: return Tok::tok;
        QV_BINARY_OPS(QV_OP_TOKEN)
#undef QV_OP_TOKEN
    }
    return Tok::End;
}

// A block of one statement runs as that statement (a block marks no position of its own).
StmtP Unwrap(std::unique_ptr<BlockStmt> b) {
    if (b->body.size() == 1) return std::move(b->body[0]);
    return b;
}

bool IsStrLike(const Type* t) { return t->k == TK::Str || t->k == TK::Char; }
bool IsIntLike(const Type* t) { return t->k == TK::Int || t->k == TK::Enum; }

class Compiler {
public:
    Compiler(const std::string& src, const Unit& unit, const HostScope* host,
             const CompileOptions& options = {})
        : lex_(src), unit_(unit), host_(host), options_(options) {
        Next();
    }

    std::unique_ptr<Program> Run();
    std::pair<int, int> Position() const { return {tok_.line, tok_.col}; }
    Signature ParseHeading(bool allowBody);
    std::function<const Type*(const std::string&)> typeFinder;

private:
    // ---- tokens
    void Next() {
        if (hasPeek_) {
            tok_ = std::move(peek_);
            hasPeek_ = false;
        } else
            tok_ = lex_.Next();
    }
    const Token& Peek() {
        if (!hasPeek_) {
            peek_ = lex_.Next();
            hasPeek_ = true;
        }
        return peek_;
    }
    [[noreturn]] void Fail(const std::string& msg) { throw CompileError{msg, tok_.line, tok_.col}; }
    [[noreturn]] void FailAt(const std::string& msg, int l, int c) {
        throw CompileError{msg, l, c};
    }
    std::string Shown() {
        switch (tok_.kind) {
            case Tok::Ident: return "'" + tok_.text + "'";
            case Tok::IntLit: return "'" + std::to_string(tok_.ival) + "'";
            case Tok::StrLit: return "texto";
            default: return TokName(tok_.kind);
        }
    }
    void Expect(Tok k) {
        if (tok_.kind != k)
            Fail(std::string("Esperado ") + TokName(k) + " mas encontrado " + Shown());
        Next();
    }
    bool Accept(Tok k) {
        if (tok_.kind != k) return false;
        Next();
        return true;
    }
    bool IsWord(const char* w) const { return tok_.kind == Tok::Ident && tok_.lower == w; }
    std::string ExpectIdent() {
        if (tok_.kind != Tok::Ident) Fail("Esperado identificador mas encontrado " + Shown());
        std::string s = tok_.text;
        Next();
        return s;
    }

    // ---- scopes
    void Declare(const std::string& name, Sym s, int l, int c) {
        std::string key = Lower(name);
        if (scope_->syms.count(key)) FailAt("Identificador redeclarado: '" + name + "'", l, c);
        scope_->syms.emplace(key, std::move(s));
    }
    int NewSlot(const Type* t) {
        routine_->slots->push_back(t);
        return static_cast<int>(routine_->slots->size()) - 1;
    }
    const Sym* LookupScopes(const std::string& key) {
        for (Scope* s = scope_; s; s = s->parent) {
            auto it = s->syms.find(key);
            if (it != s->syms.end()) return &it->second;
        }
        return nullptr;
    }
    const Type* FindType(const std::string& key) {
        if (typeFinder)
            if (const Type* t = typeFinder(key)) return t;
        if (const Sym* s = LookupScopes(key)) {
            if (s->k == Sym::TypeS) return s->type;
            if (s->k == Sym::Class) return s->cls->type;
            return nullptr;
        }
        if (host_) {
            auto it = host_->types.find(key);
            if (it != host_->types.end()) return it->second;
            auto ic = host_->classes.find(key);
            if (ic != host_->classes.end()) return ic->second->type;
        }
        return unit_.FindType(key);
    }
    const ClassDecl* FindClass(const std::string& key) {
        if (host_) {
            auto ic = host_->classes.find(key);
            if (ic != host_->classes.end()) return ic->second;
        }
        return unit_.FindClass(key);
    }
    const Type* NewType(Type t) {
        prog_->types.push_back(std::make_unique<Type>(std::move(t)));
        return prog_->types.back().get();
    }

    // ---- declarations
    void ParseDecls();
    void ParseConstSection();
    void ParseVarSection();
    void ParseTypeSection();
    const Type* ParseType();
    void ParseRoutine();
    std::vector<ParamDecl> ParseParams();

    // ---- statements
    StmtP ParseStatement();
    StmtP ParseCompound();
    std::unique_ptr<BlockStmt> ParseStmtList(std::initializer_list<Tok> ends);
    StmtP ParseIf();
    StmtP ParseWhile();
    StmtP ParseRepeat();
    StmtP ParseFor();
    StmtP ParseCase();
    StmtP ParseTry();
    StmtP ParseWith();
    StmtP ParseSimpleStatement();
    StmtP MakeAssign(ExprP target, ExprP value, int l, int c);

    // ---- expressions
    ExprP ParseExpr();
    ExprP ParseSimple();
    ExprP ParseTerm();
    ExprP ParseFactor();
    ExprP ParseDesignator();
    ExprP ParseIdentifier();
    ExprP Selectors(ExprP e);
    ExprP MemberAccess(ExprP obj, const ClassDecl* cls, const std::string& name, int l, int c);
    ExprP ParseSetOrArray();
    ExprP ParseIn(ExprP elem);
    ExprP Intrinsic(const std::string& key, int l, int c, bool& handled);
    std::vector<ExprP> ParseArgList();
    std::vector<ExprP> ParseOptArgs() {
        if (tok_.kind == Tok::LParen) return ParseArgList();
        return {};
    }
    ExprP CallScript(ScriptFunc* fn, std::vector<ExprP> args, int l, int c);
    ExprP CallNativeSet(const std::vector<MethodDecl>& set, ExprP self, std::vector<ExprP> args,
                        const std::string& name, int l, int c);
    void BindArgs(const Signature& sig, std::vector<ExprP>& args, int l, int c);
    ExprP Coerce(ExprP e, const Type* to, int l, int c);
    ExprP Binary(Op op, ExprP a, ExprP b, int l, int c);
    // The fast path's form of a node or statement when the option is on (fast_nodes.h).
    ExprP Fast(ExprP e) { return options_.fastPath ? Specialize(std::move(e)) : std::move(e); }
    StmtP Fast(StmtP s) { return options_.fastPath ? Specialize(std::move(s)) : std::move(s); }
    ExprP Fold(ExprP e);
    ExprP VarAccess(const Sym& s, int l, int c);
    Value ConstValue(ExprP e, int l, int c);

    struct Depth {
        Compiler& c;
        explicit Depth(Compiler& comp) : c(comp) {
            if (++c.nesting_ > kMaxNesting) c.Fail("Expressão ou comando aninhado demais");
        }
        ~Depth() { --c.nesting_; }
    };

    Lexer lex_;
    Token tok_, peek_;
    bool hasPeek_ = false;
    const Unit& unit_;
    const HostScope* host_;
    CompileOptions options_;
    std::unique_ptr<Program> prog_;
    Scope* scope_ = nullptr;
    Routine* routine_ = nullptr;
    std::vector<WithEntry> withs_;
    int loops_ = 0;
    int nesting_ = 0;
    Frame dummyFrame_{nullptr, nullptr, nullptr};
    std::vector<StmtP> globalInits_;
};

// ---- program ---------------------------------------------------------------------------------

std::unique_ptr<Program> Compiler::Run() {
    prog_ = std::make_unique<Program>();
    Scope global;
    scope_ = &global;
    Routine main;
    main.level = 0;
    main.slots = &prog_->globalTypes;
    routine_ = &main;
    if (host_) prog_->globalTypes.resize(static_cast<size_t>(host_->nslots), types::Variant());
    if (host_) {
        for (auto& [k, v] : host_->vars) {
            if (v.slot >= 0) prog_->globalTypes[static_cast<size_t>(v.slot)] = v.type;
        }
    }
    if (tok_.kind == Tok::KwProgram) {
        Next();
        ExpectIdent();
        Expect(Tok::Semi);
    }
    if (tok_.kind == Tok::KwUses) {
        Next();
        do { ExpectIdent(); } while (Accept(Tok::Comma));
        Expect(Tok::Semi);
    }
    ParseDecls();
    auto block = std::make_unique<BlockStmt>();
    for (auto& s : globalInits_) block->body.push_back(std::move(s));
    if (tok_.kind == Tok::KwBegin) {
        int l = tok_.line, c = tok_.col;
        Next();
        auto body = ParseStmtList({Tok::KwEnd});
        body->line = l;
        body->col = c;
        Expect(Tok::KwEnd);
        Expect(Tok::Dot);
        block->body.push_back(std::move(body));
    } else if (tok_.kind != Tok::End) {
        Fail("Esperado 'begin' mas encontrado " + Shown());
    }
    for (auto& f : prog_->funcs)
        if (!f->defined)
            FailAt("Declaração forward não resolvida: '" + f->sig.name + "'", f->declLine,
                   f->declCol);
    prog_->main = std::move(block);
    return std::move(prog_);
}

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
            case Tok::KwLabel: Fail("'label' não é suportado");
            default: return;
        }
    }
}

Value Compiler::ConstValue(ExprP e, int l, int c) {
    e = Fold(std::move(e));
    if (!e->IsConst()) FailAt("Esperada expressão constante", l, c);
    return e->Eval(dummyFrame_);
}

void Compiler::ParseConstSection() {
    while (tok_.kind == Tok::Ident) {
        int l = tok_.line, c = tok_.col;
        std::string name = ExpectIdent();
        const Type* t = nullptr;
        if (Accept(Tok::Colon)) t = ParseType();
        Expect(Tok::Eq);
        int el = tok_.line, ec = tok_.col;
        ExprP e = ParseExpr();
        if (t) {
            // a typed constant is an initialised variable
            e = Coerce(std::move(e), t, el, ec);
            Sym s{Sym::Var};
            s.type = t;
            s.level = routine_->level;
            s.slot = NewSlot(t);
            Declare(name, s, l, c);
            auto a = std::make_unique<AssignStmt>();
            a->target = VarAccess(scope_->syms.at(Lower(name)), l, c);
            a->value = std::move(e);
            a->line = l;
            a->col = c;
            globalInits_.push_back(std::move(a));
        } else {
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
        std::vector<std::pair<std::string, std::pair<int, int>>> names;
        do {
            int l = tok_.line, c = tok_.col;
            names.push_back({ExpectIdent(), {l, c}});
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        const Type* t = ParseType();
        ExprP init;
        int il = 0, ic = 0;
        if (Accept(Tok::Eq)) {
            il = tok_.line;
            ic = tok_.col;
            init = Coerce(ParseExpr(), t, il, ic);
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
            Type e{TK::Enum, name};
            std::vector<std::pair<std::string, std::pair<int, int>>> names;
            do {
                int nl = tok_.line, nc = tok_.col;
                names.push_back({ExpectIdent(), {nl, nc}});
            } while (Accept(Tok::Comma));
            Expect(Tok::RParen);
            for (auto& n : names) e.enumNames.push_back(n.first);
            t = NewType(e);
            for (size_t i = 0; i < names.size(); ++i) {
                Sym s{Sym::Const};
                s.type = t;
                s.cval = Value::Int(static_cast<int64_t>(i));
                Declare(names[i].first, s, names[i].second.first, names[i].second.second);
            }
        } else {
            t = ParseType();
        }
        Sym s{Sym::TypeS};
        s.type = t;
        Declare(name, s, l, c);
        Expect(Tok::Semi);
    }
}

const Type* Compiler::ParseType() {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind == Tok::KwArray) {
        Next();
        if (Accept(Tok::LBrack)) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                int bl = tok_.line, bc = tok_.col;
                Value lo = ConstValue(ParseSimple(), bl, bc);
                Expect(Tok::DotDot);
                Value hi = ConstValue(ParseSimple(), bl, bc);
                auto ord = [](const Value& v) {
                    if (v.kind() == VK::Str)
                        return static_cast<int64_t>(v.s()->Length() ? v.s()->At(1) : 0);
                    return v.AsInt();
                };
                int64_t a = ord(lo), b = ord(hi);
                if (b < a || b - a > 10000000) FailAt("Limites de array inválidos", bl, bc);
                dims.push_back({a, b});
            } while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
            Expect(Tok::KwOf);
            const Type* elem = ParseType();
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
        if (tok_.kind == Tok::KwConst) {
            Next();
            return ArrayOfConst();
        }
        Type a{TK::DArr, "array of"};
        a.elem = ParseType();
        a.name = "array of " + a.elem->name;
        return NewType(a);
    }
    if (tok_.kind == Tok::KwType) Fail("Esperado tipo mas encontrado " + Shown());
    if (tok_.kind != Tok::Ident) Fail("Esperado tipo mas encontrado " + Shown());
    if (IsWord("record") || IsWord("set") || IsWord("class"))
        Fail("Tipo não suportado: '" + tok_.text + "'");
    std::string name = tok_.text;
    std::string key = tok_.lower;
    Next();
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
        if (Accept(Tok::Colon))
            t = ParseType();
        else if (mode == ParamMode::Value)
            Fail("Esperado ':' mas encontrado " + Shown());
        bool hasDef = false;
        Value def;
        if (Accept(Tok::Eq)) {
            int l = tok_.line, c = tok_.col;
            def = ConstValue(Coerce(ParseExpr(), t ? t : types::Variant(), l, c), l, c);
            hasDef = true;
        }
        for (auto& n : names) params.push_back(ParamDecl{n, t, mode, hasDef, def});
    } while (Accept(Tok::Semi));
    Expect(close);
    return params;
}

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
    int l = tok_.line, c = tok_.col;
    bool isFunc = tok_.kind == Tok::KwFunction;
    Next();
    int nl = tok_.line, nc = tok_.col;
    std::string name = ExpectIdent();
    std::string key = Lower(name);
    Signature sig;
    sig.name = name;
    sig.params = ParseParams();
    if (isFunc) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    }
    Expect(Tok::Semi);
    bool forward = false;
    if (IsWord("forward")) {
        Next();
        Expect(Tok::Semi);
        forward = true;
    }
    while (IsWord("overload") || IsWord("stdcall") || IsWord("register")) {
        Next();
        Expect(Tok::Semi);
    }

    ScriptFunc* fn = nullptr;
    auto it = scope_->syms.find(key);
    if (it != scope_->syms.end()) {
        if (it->second.k != Sym::Func || it->second.fn->defined || forward)
            FailAt("Identificador redeclarado: '" + name + "'", nl, nc);
        fn = it->second.fn;
    } else {
        prog_->funcs.push_back(std::make_unique<ScriptFunc>());
        fn = prog_->funcs.back().get();
        fn->sig = sig;
        fn->level = routine_->level + 1;
        fn->declLine = l;
        fn->declCol = c;
        Sym s{Sym::Func};
        s.fn = fn;
        s.type = sig.result;
        Declare(name, s, nl, nc);
    }
    if (forward) return;
    fn->defined = true;

    Scope local;
    local.parent = scope_;
    Routine r;
    r.level = fn->level;
    r.fn = fn;
    r.slots = &fn->slotTypes;
    r.lname = key;
    r.parent = routine_;
    Scope* savedScope = scope_;
    Routine* savedRoutine = routine_;
    auto savedInits = std::move(globalInits_);
    globalInits_.clear();
    auto savedWiths = std::move(withs_);
    withs_.clear();
    int savedLoops = loops_;
    loops_ = 0;
    scope_ = &local;
    routine_ = &r;
    fn->slotTypes.clear();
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
        local.syms["result"] = s;
    }
    ParseDecls();
    if (tok_.kind != Tok::KwBegin) Fail("Esperado 'begin' mas encontrado " + Shown());
    int bl = tok_.line, bc = tok_.col;
    Next();
    auto body = ParseStmtList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    Expect(Tok::Semi);
    auto block = std::make_unique<BlockStmt>();
    block->line = bl;
    block->col = bc;
    if (globalInits_.empty()) {
        fn->body = Unwrap(std::move(body));
    } else {
        for (auto& s : globalInits_) block->body.push_back(std::move(s));
        block->body.push_back(std::move(body));
        fn->body = std::move(block);
    }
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

std::unique_ptr<BlockStmt> Compiler::ParseStmtList(std::initializer_list<Tok> ends) {
    auto b = std::make_unique<BlockStmt>();
    b->line = tok_.line;
    b->col = tok_.col;
    auto atEnd = [&] {
        for (Tok t : ends)
            if (tok_.kind == t) return true;
        return false;
    };
    for (;;) {
        if (atEnd()) break;
        if (tok_.kind == Tok::End) Fail("Esperado 'end' mas encontrado fim do texto");
        if (tok_.kind == Tok::Semi) {
            Next();
            continue;
        }
        StmtP s = ParseStatement();
        if (s) b->body.push_back(std::move(s));
        if (atEnd()) break;
        if (tok_.kind != Tok::Semi) Fail("Esperado ';' mas encontrado " + Shown());
        Next();
    }
    return b;
}

StmtP Compiler::ParseStatement() {
    Depth d(*this);
    switch (tok_.kind) {
        case Tok::KwBegin: return ParseCompound();
        case Tok::KwIf: return ParseIf();
        case Tok::KwWhile: return ParseWhile();
        case Tok::KwRepeat: return ParseRepeat();
        case Tok::KwFor: return ParseFor();
        case Tok::KwCase: return ParseCase();
        case Tok::KwTry: return ParseTry();
        case Tok::KwWith: return ParseWith();
        case Tok::KwBreak:
        case Tok::KwContinue: {
            bool brk = tok_.kind == Tok::KwBreak;
            if (!loops_) Fail(std::string(brk ? "'break'" : "'continue'") + " fora de um laço");
            auto s = std::make_unique<FlowStmt>(brk ? Flow::Break : Flow::Continue);
            s->line = tok_.line;
            s->col = tok_.col;
            Next();
            return s;
        }
        case Tok::KwExit: {
            auto s = std::make_unique<ExitStmt>();
            s->line = tok_.line;
            s->col = tok_.col;
            Next();
            if (Accept(Tok::LParen)) {
                if (tok_.kind != Tok::RParen) {
                    if (!routine_->fn || !routine_->fn->sig.result)
                        Fail("'Exit' com valor fora de uma função");
                    int l = tok_.line, c = tok_.col;
                    s->value = Coerce(ParseExpr(), routine_->fn->sig.result, l, c);
                    s->resultSlot = routine_->fn->resultSlot;
                }
                Expect(Tok::RParen);
            }
            return s;
        }
        case Tok::KwRaise: {
            auto s = std::make_unique<RaiseStmt>();
            s->line = tok_.line;
            s->col = tok_.col;
            Next();
            if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd && tok_.kind != Tok::KwElse &&
                tok_.kind != Tok::KwExcept && tok_.kind != Tok::KwFinally &&
                tok_.kind != Tok::KwUntil) {
                int l = tok_.line, c = tok_.col;
                s->obj = ParseExpr();
                if (s->obj->type->k != TK::Class && s->obj->type->k != TK::Variant)
                    FailAt("'raise' espera um objeto de exceção", l, c);
            }
            return s;
        }
        case Tok::KwGoto: Fail("'goto' não é suportado");
        default: return ParseSimpleStatement();
    }
}

StmtP Compiler::ParseCompound() {
    Expect(Tok::KwBegin);
    auto b = ParseStmtList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    return Unwrap(std::move(b));
}

StmtP Compiler::ParseIf() {
    auto s = std::make_unique<IfStmt>();
    s->line = tok_.line;
    s->col = tok_.col;
    Next();
    int l = tok_.line, c = tok_.col;
    s->cond = Coerce(ParseExpr(), types::Boolean(), l, c);
    Expect(Tok::KwThen);
    if (tok_.kind != Tok::KwElse && tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd)
        s->then = ParseStatement();
    if (Accept(Tok::KwElse)) {
        if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd) s->els = ParseStatement();
    }
    return Fast(StmtP(std::move(s)));
}

StmtP Compiler::ParseWhile() {
    auto s = std::make_unique<WhileStmt>();
    s->line = tok_.line;
    s->col = tok_.col;
    Next();
    int l = tok_.line, c = tok_.col;
    s->cond = Coerce(ParseExpr(), types::Boolean(), l, c);
    Expect(Tok::KwDo);
    ++loops_;
    if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd) s->body = ParseStatement();
    --loops_;
    return Fast(StmtP(std::move(s)));
}

StmtP Compiler::ParseRepeat() {
    auto s = std::make_unique<RepeatStmt>();
    s->line = tok_.line;
    s->col = tok_.col;
    Next();
    ++loops_;
    s->body = ParseStmtList({Tok::KwUntil});
    --loops_;
    Expect(Tok::KwUntil);
    int l = tok_.line, c = tok_.col;
    s->cond = Coerce(ParseExpr(), types::Boolean(), l, c);
    return s;
}

StmtP Compiler::ParseFor() {
    auto s = std::make_unique<ForStmt>();
    s->line = tok_.line;
    s->col = tok_.col;
    Next();
    int l = tok_.line, c = tok_.col;
    s->var = ParseIdentifier();
    if (!s->var->Addressable() || !(s->var->type->IsOrdinal()))
        FailAt("A variável de controle do 'for' deve ser uma variável ordinal", l, c);
    s->charVar = s->var->type->k == TK::Char;
    s->localSlot = LocalIntSlot(s->var.get());
    Expect(Tok::Assign);
    int fl = tok_.line, fc = tok_.col;
    s->from = ParseExpr();
    if (!s->charVar) s->from = Coerce(std::move(s->from), types::Int64(), fl, fc);
    if (tok_.kind == Tok::KwDownto)
        s->down = true;
    else if (tok_.kind != Tok::KwTo)
        Fail("Esperado 'to' mas encontrado " + Shown());
    Next();
    int tl = tok_.line, tc = tok_.col;
    s->to = ParseExpr();
    if (!s->charVar) s->to = Coerce(std::move(s->to), types::Int64(), tl, tc);
    Expect(Tok::KwDo);
    ++loops_;
    if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd) s->body = ParseStatement();
    --loops_;
    return s;
}

StmtP Compiler::ParseCase() {
    auto s = std::make_unique<CaseStmt>();
    s->line = tok_.line;
    s->col = tok_.col;
    Next();
    s->sel = ParseExpr();
    const Type* st = s->sel->type;
    Expect(Tok::KwOf);
    while (tok_.kind != Tok::KwElse && tok_.kind != Tok::KwEnd) {
        CaseStmt::Branch br;
        do {
            int l = tok_.line, c = tok_.col;
            CaseStmt::Label lab;
            lab.lo = ConstValue(ParseSimple(), l, c);
            lab.range = false;
            if (Accept(Tok::DotDot)) {
                lab.hi = ConstValue(ParseSimple(), l, c);
                lab.range = true;
            }
            if (st->k == TK::Bool) {
                lab.lo = Value::Bool(lab.lo.AsBool());
                if (lab.range) lab.hi = Value::Bool(lab.hi.AsBool());
            }
            br.labels.push_back(std::move(lab));
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd && tok_.kind != Tok::KwElse)
            br.body = ParseStatement();
        s->branches.push_back(std::move(br));
        if (!Accept(Tok::Semi)) break;
    }
    if (Accept(Tok::KwElse)) s->els = ParseStmtList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    return s;
}

StmtP Compiler::ParseTry() {
    int l = tok_.line, c = tok_.col;
    Next();
    auto body = ParseStmtList({Tok::KwExcept, Tok::KwFinally});
    if (Accept(Tok::KwFinally)) {
        auto s = std::make_unique<TryFinallyStmt>();
        s->line = l;
        s->col = c;
        s->body = std::move(body);
        s->fin = ParseStmtList({Tok::KwEnd});
        Expect(Tok::KwEnd);
        return s;
    }
    Expect(Tok::KwExcept);
    auto s = std::make_unique<TryExceptStmt>();
    s->line = l;
    s->col = c;
    s->body = std::move(body);
    if (!IsWord("on")) {
        s->bare = true;
        s->els = ParseStmtList({Tok::KwEnd});
        Expect(Tok::KwEnd);
        return s;
    }
    while (IsWord("on")) {
        Next();
        TryExceptStmt::Handler h;
        h.slot = -1;
        h.where = routine_->level == 0 ? Where::Global : Where::Local;
        std::string var;
        int vl = tok_.line, vc = tok_.col;
        std::string first = ExpectIdent();
        std::string clsName = first;
        if (Accept(Tok::Colon)) {
            var = first;
            vl = tok_.line;
            vc = tok_.col;
            clsName = ExpectIdent();
        }
        h.cls = FindClass(Lower(clsName));
        if (!h.cls) FailAt("Classe de exceção não declarada: '" + clsName + "'", vl, vc);
        Expect(Tok::KwDo);
        Scope hs;
        hs.parent = scope_;
        scope_ = &hs;
        if (!var.empty()) {
            Sym sym{Sym::Var};
            sym.type = h.cls->type;
            sym.level = routine_->level;
            sym.slot = NewSlot(h.cls->type);
            h.slot = sym.slot;
            hs.syms[Lower(var)] = sym;
        }
        if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd && tok_.kind != Tok::KwElse)
            h.body = ParseStatement();
        scope_ = hs.parent;
        s->handlers.push_back(std::move(h));
        if (!Accept(Tok::Semi)) break;
    }
    if (Accept(Tok::KwElse)) s->els = ParseStmtList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    return s;
}

StmtP Compiler::ParseWith() {
    int l = tok_.line, c = tok_.col;
    Next();
    auto block = std::make_unique<BlockStmt>();
    block->line = l;
    block->col = c;
    size_t pushed = 0;
    do {
        int el = tok_.line, ec = tok_.col;
        ExprP e = ParseExpr();
        if (e->type->k != TK::Class) FailAt("'with' espera um objeto", el, ec);
        WithEntry w{e->type->cls, routine_->level, NewSlot(e->type), e->type};
        Sym tmp{Sym::Var};
        tmp.type = e->type;
        tmp.level = w.level;
        tmp.slot = w.slot;
        auto a = std::make_unique<AssignStmt>();
        a->line = el;
        a->col = ec;
        a->target = VarAccess(tmp, el, ec);
        a->value = std::move(e);
        block->body.push_back(std::move(a));
        withs_.push_back(w);
        ++pushed;
    } while (Accept(Tok::Comma));
    Expect(Tok::KwDo);
    if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd) block->body.push_back(ParseStatement());
    withs_.resize(withs_.size() - pushed);
    return block;
}

// s := s + a + b...: the pieces after the target, when the value is a chain of joins that
// starts with the target itself (read as the same storage), so the statement can append.
bool AppendPieces(Expr* target, ExprP& value, std::vector<ExprP>& pieces) {
    auto* tv = As<VarExpr>(target);
    if (!tv) return false;
    std::vector<ConcatExpr*> chain;
    Expr* e = value.get();
    while (auto* cat = As<ConcatExpr>(e)) {
        chain.push_back(cat);
        e = cat->a.get();
    }
    auto* first = As<VarExpr>(e);
    if (chain.empty() || !first || !first->SameStorage(*tv)) return false;
    for (size_t i = chain.size(); i-- > 0;) pieces.push_back(std::move(chain[i]->b));
    value.reset();
    return true;
}

StmtP Compiler::MakeAssign(ExprP target, ExprP value, int l, int c) {
    int vl = value->line ? value->line : l, vc = value->line ? value->col : c;
    auto at = [&](StmtP s) {
        s->line = l;
        s->col = c;
        return Fast(std::move(s));
    };
    if (auto* pg = As<PropGetExpr>(target.get())) {
        auto s = std::make_unique<PropSetStmt>();
        s->self = std::move(pg->self);
        s->prop = pg->prop;
        s->index = std::move(pg->index);
        s->value = Coerce(std::move(value), pg->prop->type, vl, vc);
        return at(std::move(s));
    }
    if (auto* si = As<StrIndexExpr>(target.get())) {
        if (!si->str->Addressable()) FailAt("Não é possível atribuir a esta expressão", l, c);
        auto s = std::make_unique<StrCharSetStmt>();
        s->str = std::move(si->str);
        s->idx = std::move(si->idx);
        s->value = Coerce(std::move(value), types::Char(), vl, vc);
        return at(std::move(s));
    }
    if (!target->Addressable()) FailAt("Não é possível atribuir a esta expressão", l, c);
    const Type* t = target->type;
    if (t->k == TK::Str) {
        auto s = std::make_unique<AppendStmt>();
        if (AppendPieces(target.get(), value, s->pieces)) {
            s->target = std::move(target);
            return at(std::move(s));
        }
    }
    value = Coerce(std::move(value), t, vl, vc);
    if (t->k == TK::Int || t->k == TK::Enum) {
        auto s = std::make_unique<AssignIntStmt>();
        s->bits = t->intBits;
        s->isUnsigned = t->intUnsigned;
        s->target = std::move(target);
        s->value = std::move(value);
        return at(std::move(s));
    }
    if (t->k == TK::Float || t->k == TK::Date) {
        auto s = std::make_unique<AssignFloatStmt>();
        s->date = t->k == TK::Date;
        s->target = std::move(target);
        s->value = std::move(value);
        return at(std::move(s));
    }
    auto s = std::make_unique<AssignStmt>();
    s->target = std::move(target);
    s->value = std::move(value);
    return at(std::move(s));
}

StmtP Compiler::ParseSimpleStatement() {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::Ident && tok_.kind != Tok::LParen && tok_.kind != Tok::KwNil)
        Fail("Comando esperado mas encontrado " + Shown());
    // assignment to the function's own name sets its result
    if (tok_.kind == Tok::Ident && Peek().kind == Tok::Assign) {
        for (Routine* r = routine_; r && r->fn; r = r->parent) {
            if (r->lname == tok_.lower && r->fn->sig.result) {
                const Sym* s = LookupScopes(tok_.lower);
                if (s && s->k == Sym::Func && s->fn == r->fn) {
                    Next();
                    Next();
                    Sym res{Sym::Var};
                    res.type = r->fn->sig.result;
                    res.level = r->level;
                    res.slot = r->fn->resultSlot;
                    ExprP target = VarAccess(res, l, c);
                    return MakeAssign(std::move(target), ParseExpr(), l, c);
                }
            }
        }
    }
    ExprP e = ParseDesignator();
    if (Accept(Tok::Assign)) return MakeAssign(std::move(e), ParseExpr(), l, c);
    auto s = std::make_unique<ExprStmt>();
    s->line = l;
    s->col = c;
    s->e = std::move(e);
    return s;
}

// ---- expressions -----------------------------------------------------------------------------

ExprP Compiler::Fold(ExprP e) {
    if (e->IsConst() || !e->Foldable()) return e;
    try {
        Value v = e->Eval(dummyFrame_);
        auto k = std::make_unique<ConstExpr>(std::move(v), e->type);
        k->line = e->line;
        k->col = e->col;
        return k;
    } catch (const std::exception&) {
        return e;  // e.g. a division by zero: left to run time
    }
}

ExprP Compiler::Coerce(ExprP e, const Type* to, int l, int c) {
    const Type* from = e->type;
    if (from == to) return e;
    auto mismatch = [&]() -> ExprP {
        FailAt("Tipos incompatíveis: '" +
                   (from->name.empty() ? std::string("procedimento") : from->name) + "' e '" +
                   to->name + "'",
               l, c);
    };
    if (from->k == TK::Void) mismatch();
    ExprP out;
    switch (to->k) {
        case TK::Variant:
            if (from->k == TK::Char || from->k == TK::Class || from->k == TK::Nil ||
                from->k == TK::SArr || from->k == TK::DArr || from->k == TK::Variant)
                return e;
            return e;
        case TK::Int:
        case TK::Enum:
            if (IsIntLike(from) &&
                (to->k == TK::Int || from->k == TK::Enum || from->k == TK::Int)) {
                if (from->k == TK::Enum && to->k == TK::Enum && from != to &&
                    to->name != from->name)
                    mismatch();
                return e;
            }
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            if (from->k == TK::Bool || from->k == TK::Char) {
                if (to->k == TK::Enum) mismatch();
            }
            out = std::make_unique<ToIntExpr>(std::move(e), to);
            break;
        case TK::Float:
        case TK::Date:
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            if ((from->k == TK::Float || from->k == TK::Date) && from->k == to->k) return e;
            out = std::make_unique<ToFloatExpr>(std::move(e), to);
            break;
        case TK::Curr:
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            out = std::make_unique<ToCurrExpr>(std::move(e), to);
            break;
        case TK::Bool:
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            out = std::make_unique<ToBoolExpr>(std::move(e), to);
            break;
        case TK::Str:
            if (from->k == TK::Str || from->k == TK::Char) return e;
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            out = std::make_unique<ToStrExpr>(std::move(e), to);
            break;
        case TK::Char:
            if (from->k == TK::Class || from->k == TK::SArr || from->k == TK::DArr ||
                from->k == TK::Nil)
                mismatch();
            out = std::make_unique<ToCharExpr>(std::move(e), to);
            break;
        case TK::Class:
            if (from->k == TK::Nil) {
                e->type = to;
                return e;
            }
            if (from->k == TK::Class) {
                if (from->cls->InheritsFrom(to->cls) || to->cls->InheritsFrom(from->cls)) return e;
                mismatch();
            }
            if (from->k == TK::Variant) {
                out = std::make_unique<ToObjExpr>(std::move(e), to);
                break;
            }
            return mismatch();
        case TK::SArr:
        case TK::DArr:
            if (from->k == to->k && from->elem && to->elem &&
                (from->elem == to->elem || from->elem->k == to->elem->k) &&
                (to->k == TK::DArr || (from->lo == to->lo && from->hi == to->hi)))
                return e;
            if (to == ArrayOfConst() && from->k == TK::DArr) return e;
            if (to->k == TK::DArr && from->k == TK::DArr && from->elem == types::Variant())
                return e;
            if (from->k == TK::Variant) return e;
            return mismatch();
        default: return mismatch();
    }
    out->line = l;
    out->col = c;
    return Fold(std::move(out));
}

ExprP Compiler::ParseExpr() {
    Depth d(*this);
    ExprP a = ParseSimple();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Relational) {
            Next();
            a = Binary(o, std::move(a), ParseSimple(), l, c);
        } else if (op == Tok::KwIn) {
            Next();
            a = ParseIn(std::move(a));
        } else if (op == Tok::KwIs) {
            Next();
            std::string name = ExpectIdent();
            const ClassDecl* cls = FindClass(Lower(name));
            if (!cls) FailAt("Classe não declarada: '" + name + "'", l, c);
            auto e = std::make_unique<IsExpr>();
            e->type = types::Boolean();
            e->obj = std::move(a);
            e->cls = cls;
            a = std::move(e);
        } else {
            return a;
        }
    }
}

ExprP Compiler::ParseIn(ExprP elem) {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::LBrack) FailAt("Esperado '[' mas encontrado " + Shown(), l, c);
    Next();
    auto e = std::make_unique<InSetExpr>();
    e->type = types::Boolean();
    e->textual = IsStrLike(elem->type) || elem->type->k == TK::Variant;
    if (!e->textual) elem = Coerce(std::move(elem), types::Int64(), l, c);
    e->elem = std::move(elem);
    if (tok_.kind != Tok::RBrack) {
        do {
            InSetExpr::Item it;
            it.lo = ParseExpr();
            if (!e->textual) it.lo = Coerce(std::move(it.lo), types::Int64(), l, c);
            if (Accept(Tok::DotDot)) {
                it.hi = ParseExpr();
                if (!e->textual) it.hi = Coerce(std::move(it.hi), types::Int64(), l, c);
            }
            e->items.push_back(std::move(it));
        } while (Accept(Tok::Comma));
    }
    Expect(Tok::RBrack);
    return e;
}

ExprP Compiler::ParseSimple() {
    ExprP a = ParseTerm();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Adding) {
            Next();
            a = Binary(o, std::move(a), ParseTerm(), l, c);
        } else {
            return a;
        }
    }
}

ExprP Compiler::ParseTerm() {
    ExprP a = ParseFactor();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Multiplying) {
            Next();
            a = Binary(o, std::move(a), ParseFactor(), l, c);
        } else if (op == Tok::KwAs) {
            Next();
            std::string name = ExpectIdent();
            const ClassDecl* cls = FindClass(Lower(name));
            if (!cls) FailAt("Classe não declarada: '" + name + "'", l, c);
            auto e = std::make_unique<AsExpr>();
            e->type = cls->type;
            e->obj = std::move(a);
            e->cls = cls;
            a = Selectors(std::move(e));
        } else {
            return a;
        }
    }
}

ExprP Compiler::ParseFactor() {
    Depth d(*this);
    int l = tok_.line, c = tok_.col;
    ExprP e;
    switch (tok_.kind) {
        case Tok::IntLit:
            e = std::make_unique<ConstExpr>(Value::Int(tok_.ival), types::Int64());
            Next();
            break;
        case Tok::FloatLit:
            e = std::make_unique<ConstExpr>(Value::Float(tok_.fval), types::Float());
            Next();
            break;
        case Tok::StrLit: {
            Value v = tok_.text.empty() ? Value() : Value::Str(tok_.text);
            bool one = Utf8Length(tok_.text) == 1;
            if (one)
                v = CharValue([&] {
                    size_t p = 0;
                    return NextCodePoint(tok_.text, p);
                }());
            e = std::make_unique<ConstExpr>(std::move(v), one ? types::Char() : types::String());
            Next();
            if (tok_.kind == Tok::LBrack) e = Selectors(std::move(e));
            break;
        }
        case Tok::KwNil:
            e = std::make_unique<ConstExpr>(Value::Nil(), types::Nil());
            Next();
            break;
        case Tok::LParen: {
            Next();
            e = ParseExpr();
            Expect(Tok::RParen);
            e = Selectors(std::move(e));
            break;
        }
        case Tok::KwNot: {
            Next();
            ExprP a = ParseFactor();
            if (a->type->k == TK::Bool)
                e = std::make_unique<NotBoolExpr>(std::move(a));
            else if (IsIntLike(a->type))
                e = std::make_unique<NotIntExpr>(std::move(a));
            else if (a->type->k == TK::Variant)
                e = std::make_unique<NotVarExpr>(std::move(a));
            else
                FailAt("Operador 'not' não se aplica a '" + a->type->name + "'", l, c);
            e = Fold(std::move(e));
            break;
        }
        case Tok::Minus:
        case Tok::Plus: {
            bool neg = tok_.kind == Tok::Minus;
            Next();
            ExprP a = ParseFactor();
            if (!a->type->IsNumeric() && a->type->k != TK::Variant)
                FailAt("Operador unário não se aplica a '" + a->type->name + "'", l, c);
            if (!neg) return a;
            if (auto* k = As<ConstExpr>(a.get())) {
                if (k->v.kind() == VK::Int) {
                    k->v.i() = static_cast<int64_t>(0 - static_cast<uint64_t>(k->v.i()));
                    return a;
                }
            }
            e = Fold(std::make_unique<NegExpr>(std::move(a)));
            break;
        }
        case Tok::LBrack: e = ParseSetOrArray(); break;
        case Tok::At: Fail("Operador '@' não é suportado");
        case Tok::Ident: e = ParseDesignator(); break;
        default: Fail("Expressão esperada mas encontrado " + Shown());
    }
    if (!e->line) {
        e->line = l;
        e->col = c;
    }
    return e;
}

ExprP Compiler::ParseSetOrArray() {
    Expect(Tok::LBrack);
    auto a = std::make_unique<ArrayCtorExpr>();
    a->type = ArrayOfConst();
    if (tok_.kind != Tok::RBrack) {
        do {
            int l = tok_.line, c = tok_.col;
            ExprP item = ParseExpr();
            if (tok_.kind == Tok::DotDot) FailAt("Conjuntos só são aceitos depois de 'in'", l, c);
            a->items.push_back(Coerce(std::move(item), types::Variant(), l, c));
        } while (Accept(Tok::Comma));
    }
    Expect(Tok::RBrack);
    return a;
}

// ---- binary operators: typing, then the node ------------------------------------------------

namespace {

bool IsNumeric(const Type* t) { return t->IsNumeric(); }
bool IsObj(const Type* t) { return t->k == TK::Class || t->k == TK::Nil; }

// The node family that computes a binary operator on two operand types, the type of its
// result and, when set, the type both operands are converted to first. Family None: the
// operator does not apply to these types.
enum class Family : uint8_t {
    None,
    Int,
    Float,
    Curr,
    Concat,
    Logic,
    Variant,
    IntCmp,
    FloatCmp,
    StrCmp,
    BoolCmp,
    VarCmp
};
struct Typing {
    Family family = Family::None;
    const Type* result = nullptr;
    const Type* operands = nullptr;
};

Typing TypeArith(Op op, const Type* ta, const Type* tb) {
    bool va = ta->k == TK::Variant, vb = tb->k == TK::Variant;
    if (op == Op::Add && IsStrLike(ta) && IsStrLike(tb)) return {Family::Concat, types::String()};
    if (op == Op::FDiv) {
        if (IsNumeric(ta) && IsNumeric(tb)) return {Family::Float, types::Float()};
        if ((IsNumeric(ta) || va || IsStrLike(ta)) && (IsNumeric(tb) || vb || IsStrLike(tb)))
            return {Family::Variant, types::Variant()};
        return {};
    }
    if (IsIntLike(ta) && IsIntLike(tb)) return {Family::Int, types::Int64(), types::Int64()};
    if (IsNumeric(ta) && IsNumeric(tb)) {
        bool floats =
            ta->k == TK::Float || tb->k == TK::Float || ta->k == TK::Date || tb->k == TK::Date;
        if ((ta->k == TK::Curr || tb->k == TK::Curr) && !floats)
            return {Family::Curr, types::Currency()};
        // a date plus or minus a number is a date
        bool date = (ta->k == TK::Date) != (tb->k == TK::Date) && op != Op::Mul;
        return {Family::Float, date ? types::DateTime() : types::Float()};
    }
    auto mixes = [](const Type* t) {
        return IsNumeric(t) || IsStrLike(t) || t->k == TK::Variant || t->k == TK::Bool;
    };
    if (!mixes(ta) || !mixes(tb) || (ta->k == TK::Bool && tb->k == TK::Bool)) return {};
    return {Family::Variant, types::Variant()};
}

Typing TypeIntOnly(const Type* ta, const Type* tb) {
    auto fits = [](const Type* t) { return IsIntLike(t) || t->k == TK::Variant || IsStrLike(t); };
    if (!fits(ta) || !fits(tb)) return {};
    return {Family::Int, types::Int64(), types::Int64()};
}

Typing TypeLogic(Op op, const Type* ta, const Type* tb) {
    if (ta->k == TK::Bool && tb->k == TK::Bool) return {Family::Logic, types::Boolean()};
    if (IsIntLike(ta) && IsIntLike(tb)) return {Family::Int, types::Int64(), types::Int64()};
    auto fits = [](const Type* t) {
        return t->k == TK::Variant || t->k == TK::Bool || IsIntLike(t);
    };
    if (!fits(ta) || !fits(tb)) return {};
    // a Boolean with a variant or an integer: and/or stay logical (and short-circuit)
    if ((ta->k == TK::Bool || tb->k == TK::Bool) && op != Op::Xor)
        return {Family::Logic, types::Boolean(), types::Boolean()};
    return {Family::Variant, types::Variant()};
}

Typing TypeCompare(Op op, const Type* ta, const Type* tb) {
    const Type* b = types::Boolean();
    if (IsIntLike(ta) && IsIntLike(tb)) return {Family::IntCmp, b};
    if (IsNumeric(ta) && IsNumeric(tb) && ta->k != TK::Curr && tb->k != TK::Curr)
        return {Family::FloatCmp, b};
    if (IsStrLike(ta) && IsStrLike(tb)) return {Family::StrCmp, b};
    if (ta->k == TK::Bool && tb->k == TK::Bool) return {Family::BoolCmp, b};
    if (IsObj(ta) && IsObj(tb)) {
        if (op != Op::Eq && op != Op::Ne) return {};
        return {Family::VarCmp, b};
    }
    bool va = ta->k == TK::Variant, vb = tb->k == TK::Variant;
    auto fits = [](const Type* t) {
        return IsNumeric(t) || IsStrLike(t) || t->k == TK::Variant || t->k == TK::Bool ||
               IsIntLike(t);
    };
    bool okA = fits(ta) || (IsObj(ta) && vb), okB = fits(tb) || (IsObj(tb) && va);
    if (!okA || !okB) return {};
    return {Family::VarCmp, b};
}

Typing TypeBinary(Op op, const Type* ta, const Type* tb) {
    if (ta->k == TK::Void || tb->k == TK::Void) return {};
    switch (ClassOf(op)) {
        case OpClass::Arith: return TypeArith(op, ta, tb);
        case OpClass::IntOnly: return TypeIntOnly(ta, tb);
        case OpClass::Logic: return TypeLogic(op, ta, tb);
        case OpClass::Compare: return TypeCompare(op, ta, tb);
    }
    return {};
}

// The generic node of the family for the operator.
ExprP MakeBinaryNode(Op op, const Typing& t, ExprP a, ExprP b) {
    return WithOp(op, [&](auto o) -> ExprP {
        constexpr Op k = decltype(o)::value;
        switch (t.family) {
            case Family::Int:
                if constexpr (IsIntOp(k))
                    return std::make_unique<IntBin<k>>(std::move(a), std::move(b), t.result);
                break;
            case Family::Float:
                if constexpr (IsFloatOp(k))
                    return std::make_unique<FloatBin<k>>(std::move(a), std::move(b), t.result);
                break;
            case Family::Curr:
                if constexpr (IsCurrOp(k))
                    return std::make_unique<CurrBin<k>>(std::move(a), std::move(b), t.result);
                break;
            case Family::Concat: return std::make_unique<ConcatExpr>(std::move(a), std::move(b));
            case Family::Logic:
                if constexpr (k == Op::And)
                    return std::make_unique<AndExpr>(std::move(a), std::move(b));
                else if constexpr (k == Op::Or)
                    return std::make_unique<OrExpr>(std::move(a), std::move(b));
                else if constexpr (k == Op::Xor)
                    return std::make_unique<XorExpr>(std::move(a), std::move(b));
                break;
            case Family::Variant:
                return std::make_unique<VarBin>(k, std::move(a), std::move(b), t.result);
            case Family::IntCmp:
                if constexpr (IsCmpOp(k))
                    return std::make_unique<IntCmp<k>>(std::move(a), std::move(b));
                break;
            case Family::FloatCmp:
                if constexpr (IsCmpOp(k))
                    return std::make_unique<FloatCmp<k>>(std::move(a), std::move(b));
                break;
            case Family::StrCmp:
                if constexpr (IsCmpOp(k))
                    return std::make_unique<StrCmp<k>>(std::move(a), std::move(b));
                break;
            case Family::BoolCmp:
                if constexpr (IsCmpOp(k))
                    return std::make_unique<BoolCmp<k>>(std::move(a), std::move(b));
                break;
            case Family::VarCmp:
                if constexpr (IsCmpOp(k))
                    return std::make_unique<VarCmp<k>>(std::move(a), std::move(b));
                break;
            case Family::None: break;
        }
        return nullptr;
    });
}

}  // namespace

// a op b: the operands are parsed; here the operator is typed, the operands converted, the
// node chosen, folded when constant and, on the fast path, specialised.
ExprP Compiler::Binary(Op op, ExprP a, ExprP b, int l, int c) {
    const Type* ta = a->type;
    const Type* tb = b->type;
    int depth = std::max(a->depth, b->depth) + 1;
    Typing t = TypeBinary(op, ta, tb);
    if (t.family == Family::None)
        FailAt("Tipos incompatíveis no operador " + std::string(TokName(TokenOf(op))) + ": '" +
                   ta->name + "' e '" + tb->name + "'",
               l, c);
    if (t.operands) {
        a = Coerce(std::move(a), t.operands, l, c);
        b = Coerce(std::move(b), t.operands, l, c);
    }
    ExprP r = MakeBinaryNode(op, t, std::move(a), std::move(b));
    r->line = l;
    r->col = c;
    r->depth = depth;
    if (r->depth > kMaxExprDepth) FailAt("Expressão complexa demais", l, c);
    return Fast(Fold(std::move(r)));
}

ExprP Compiler::VarAccess(const Sym& s, int l, int c) {
    ExprP e;
    if (s.level == routine_->level)  // the main block's frame is the global slots
        e = std::make_unique<VarExpr>(Where::Local, s.slot, 0, s.byRef, s.type);
    else if (s.level == 0)
        e = std::make_unique<VarExpr>(Where::Global, s.slot, 0, s.byRef, s.type);
    else
        e = std::make_unique<VarExpr>(Where::Outer, s.slot, routine_->level - s.level, s.byRef,
                                      s.type);
    e->line = l;
    e->col = c;
    return Fast(std::move(e));
}

std::vector<ExprP> Compiler::ParseArgList() {
    std::vector<ExprP> args;
    Expect(Tok::LParen);
    if (tok_.kind != Tok::RParen) {
        do { args.push_back(ParseExpr()); } while (Accept(Tok::Comma));
    }
    Expect(Tok::RParen);
    return args;
}

void Compiler::BindArgs(const Signature& sig, std::vector<ExprP>& args, int l, int c) {
    if (args.size() > sig.params.size() || args.size() < sig.MinArgs())
        FailAt("Número de parâmetros incorreto em '" + sig.name + "'", l, c);
    for (size_t i = 0; i < args.size(); ++i) {
        const ParamDecl& p = sig.params[i];
        int al = args[i]->line ? args[i]->line : l, ac = args[i]->line ? args[i]->col : c;
        if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
            if (!args[i]->Addressable())
                FailAt("O parâmetro '" + p.name + "' de '" + sig.name + "' exige uma variável", al,
                       ac);
            if (p.type && p.type->k != TK::Variant) {
                const Type* at = args[i]->type;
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
    e->hops = routine_->level - (fn->level - 1);
    e->line = l;
    e->col = c;
    return e;
}

namespace {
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
    if ((p.type->k == TK::DArr || p.type->k == TK::SArr) && at->k != p.type->k) return -1;
    if (at->k == TK::Class || at->k == TK::DArr || at->k == TK::SArr) return -1;
    return 0;
}
}  // namespace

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
    std::string key = Lower(name);
    if (const MethodDecl* m = cls->FindMethod(key)) {
        std::vector<ExprP> args = ParseOptArgs();
        if (m->sig.isConstructor)
            FailAt("Construtor chamado sobre um objeto: use " + cls->name + "." + name, l, c);
        std::vector<MethodDecl> one;  // methods are not overloaded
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

ExprP Compiler::Selectors(ExprP e) {
    for (;;) {
        int l = tok_.line, c = tok_.col;
        if (e->depth > kMaxExprDepth) FailAt("Expressão complexa demais", l, c);
        if (tok_.kind == Tok::Dot) {
            Next();
            int ml = tok_.line, mc = tok_.col;
            std::string name = ExpectIdent();
            const Type* t = e->type;
            if (t->k != TK::Class) FailAt("Não é um objeto: '" + name + "'", ml, mc);
            int d = e->depth;
            e = MemberAccess(std::move(e), t->cls, name, ml, mc);
            e->depth = d + 1;
        } else if (tok_.kind == Tok::LBrack) {
            const Type* t = e->type;
            if (t->k == TK::Class) {
                const PropDecl* p = t->cls->DefaultProp();
                if (!p) FailAt("A classe " + t->cls->name + " não tem propriedade padrão", l, c);
                int d = e->depth;
                e = MemberAccess(std::move(e), t->cls, p->name, l, c);
                e->depth = d + 1;
                continue;
            }
            Next();
            do {
                int il = tok_.line, ic = tok_.col;
                ExprP idx = ParseExpr();
                t = e->type;
                if (t->k == TK::SArr || t->k == TK::DArr) {
                    auto ix = std::make_unique<IndexExpr>();
                    if (t->k == TK::SArr && IsStrLike(idx->type)) {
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
                    ix->depth = ix->arr->depth + 1;
                    e = std::move(ix);
                } else if (IsStrLike(t) || t->k == TK::Variant) {
                    auto sx = std::make_unique<StrIndexExpr>();
                    sx->idx = Coerce(std::move(idx), types::Int64(), il, ic);
                    sx->str = t->k == TK::Variant ? Coerce(std::move(e), types::String(), il, ic)
                                                  : std::move(e);
                    sx->type = types::Char();
                    sx->line = il;
                    sx->col = ic;
                    sx->depth = sx->str->depth + 1;
                    e = std::move(sx);
                } else {
                    FailAt("Não é possível indexar '" + t->name + "'", il, ic);
                }
            } while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
        } else if (tok_.kind == Tok::Caret) {
            Fail("Ponteiros não são suportados");
        } else {
            return e;
        }
    }
}

ExprP Compiler::ParseDesignator() { return Selectors(ParseIdentifier()); }

ExprP Compiler::Intrinsic(const std::string& key, int l, int c, bool& handled) {
    handled = true;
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
        if (tok_.kind == Tok::LParen) {
            w->args = ParseArgList();
            for (auto& a : w->args)
                if (a->type->k == TK::Void) FailAt("Tipos incompatíveis em 'Write'", l, c);
        }
        return w;
    }
    if (key == "inc" || key == "dec") {
        std::vector<ExprP> a = ParseArgList();
        if (a.empty() || a.size() > 2)
            FailAt("Número de parâmetros incorreto em '" + key + "'", l, c);
        needVar(a[0], "Inc");
        if (!a[0]->type->IsOrdinal() && a[0]->type->k != TK::Variant)
            FailAt("'Inc'/'Dec' exigem uma variável ordinal", l, c);
        auto e = std::make_unique<IncExpr>();
        e->dec = key == "dec";
        e->target = std::move(a[0]);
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

ExprP Compiler::ParseIdentifier() {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::Ident) Fail("Esperado identificador mas encontrado " + Shown());
    std::string name = tok_.text;
    std::string key = tok_.lower;
    Next();
    // members of the objects of enclosing with statements
    for (size_t i = withs_.size(); i-- > 0;) {
        const WithEntry& w = withs_[i];
        if (w.cls->FindMethod(key) || w.cls->FindProp(key)) {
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
            case Sym::Func: return CallScript(s->fn, ParseOptArgs(), l, c);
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
    if (tok_.kind == Tok::LParen || key == "write" || key == "writeln") {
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
    if (key == "true" || key == "false")
        return std::make_unique<ConstExpr>(Value::Bool(key == "true"), types::Boolean());
    if (!handled && tok_.kind != Tok::LParen) {
        ExprP e = Intrinsic(key, l, c, handled);  // reports its own missing '('
        if (handled) return e;
    }
    FailAt("Identificador não declarado: '" + name + "'", l, c);
}

}  // namespace

Signature ParseSignature(const std::string& declaration,
                         const std::function<const Type*(const std::string&)>& findType) {
    Unit empty;
    Compiler comp(declaration, empty, nullptr);
    comp.typeFinder = findType;
    return comp.ParseHeading(false);
}

bool FastPathByDefault() {
    static const bool on = [] {
        const char* v = std::getenv("QV_SCRIPT_FAST_PATH");
        return !(v && std::string(v) == "0");
    }();
    return on;
}

std::unique_ptr<Program> CompileProgram(const std::string& source, const Unit& unit,
                                        const HostScope& host, const CompileOptions& options) {
    Compiler comp(source, unit, &host, options);
    try {
        return comp.Run();
    } catch (const std::exception& e) {
        // a constant the run-time rules reject (a number too large for any integer, say) is
        // an error in the source, reported where the compiler stood
        auto [line, col] = comp.Position();
        throw CompileError{e.what(), line, col};
    }
}

}  // namespace qv::script
