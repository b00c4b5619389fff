#pragma once
// The compiler's own declarations, shared by its units: declarations and types
// (compiler_declarations.cpp), statements (compiler_statements.cpp), expressions and operator
// typing (compiler_expressions.cpp), calls, members and identifiers (compiler_calls.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "script/call_nodes.h"
#include "script/compiler.h"
#include "script/fast_nodes.h"
#include "script/label_table.h"

namespace qv::script::compiling {

// Bounds on what the compiler reads and on the trees it builds, so that neither reading a
// hostile text nor running what it compiles can exhaust the native stack: every function that
// recurses (statements, expressions, types, routines, typed constants) counts one level of
// nesting; every link of a chain read in a loop (a + b + c..., x.a.b[1]..., o as T as T...)
// makes the tree one node higher without recursing. The tree's height, which is how deep its
// evaluation recurses, grows by a few nodes at most for each level of either kind, so bounding
// the sum of both bounds the height. On a thread with a small stack the height is bounded by
// the stack the compiler may use as well: the tree is evaluated and freed on that thread. A
// type's own depth (array of array of...; a record of a record...) is bounded the same way,
// types declared in a chain of names included.
inline constexpr int kMaxNesting = 200;     // recursion of the compiler
inline constexpr int kMaxTreeHeight = 400;  // nesting plus chain links
inline constexpr int kMaxTypeDepth = 64;
// Native stack one level of height may take to evaluate and to free; builds that are not
// optimised, or instrumented by a sanitizer, take several times what a release build does.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr size_t kStackPerLevel = 4096;
#else
inline constexpr size_t kStackPerLevel = 1024;
#endif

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
    // Routines declared `overload` under this name in this scope (compiler_overloads.cpp);
    // nullptr while the name has a single routine.
    std::vector<ScriptFunc*>* overloads = nullptr;
};

// One version of an overloaded name: a routine of the program or of the library.
struct OverloadVersion {
    ScriptFunc* fn;
    const MethodDecl* native;
    const Signature& Sig() const { return fn ? fn->sig : native->sig; }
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
    const ClassDecl* cls;  // nullptr for a record (compiler_types.cpp)
    int level, slot;
    const Type* type;
    bool byRef = false;  // the slot refers to the record's storage
};

inline const Type* ArrayOfConst() {
    static const Type t = [] {
        Type a{TK::DArr, "array of const"};
        a.elem = types::Variant();
        return a;
    }();
    return &t;
}

// The operator a token spells, if any (node_list.h).
inline bool OpOfToken(Tok t, Op& op) {
    switch (t) {
#define QV_TOKEN_OP(name, tok, cls, prec) \
    case Tok::tok: op = Op::name; return true;
        QV_BINARY_OPS(QV_TOKEN_OP)
#undef QV_TOKEN_OP
        default: return false;
    }
}
inline Tok TokenOf(Op op) {
    switch (op) {
#define QV_OP_TOKEN(name, tok, cls, prec) \
    case Op::name: return Tok::tok;
        QV_BINARY_OPS(QV_OP_TOKEN)
#undef QV_OP_TOKEN
    }
    return Tok::End;
}

// A block of one statement runs as that statement (a block marks no position of its own).
inline StmtP Unwrap(std::unique_ptr<BlockStmt> b) {
    if (b->body.size() == 1) return std::move(b->body[0]);
    return b;
}

// A procedural type written in place (`procedure(X: Integer)`), not yet named by a type section.
bool IsAnonymousProcType(const Type* t);
// The same type as Delphi counts it for headings (routine types: the same heading).
bool SameProcType(const Type* a, const Type* b);

inline bool IsStrLike(const Type* t) { return t->k == TK::Str || t->k == TK::Char; }
inline bool IsIntLike(const Type* t) { return t->k == TK::Int || t->k == TK::Enum; }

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
    // Where types made outside a program's compile go (a heading parsed alone).
    std::deque<std::unique_ptr<Type>>* typeSink = nullptr;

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
        if (recordInProgress_.second && key == recordInProgress_.first)
            return recordInProgress_.second;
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
        MeasureDepth(t);
        auto& owner = prog_ ? prog_->types : *typeSink;
        owner.push_back(std::make_unique<Type>(std::move(t)));
        return owner.back().get();
    }

    // ---- declarations
    void ParseDecls();
    void ParseConstSection();
    void ParseVarSection();
    void ParseTypeSection();
    const Type* ParseType();
    void ParseRoutine();
    std::vector<ParamDecl> ParseParams();

    // ---- labels and goto (compiler_goto.cpp)
    void ParseLabelSection();
    bool AtLabel();
    int EnterStatementList();
    void PlaceLabel(int block, size_t index);
    std::unique_ptr<BlockStmt> LeaveStatementList(std::unique_ptr<BlockStmt> b, int block);
    StmtP ParseLabeledStatement();
    StmtP ParseGoto();
    void CheckGotos();

    // ---- statements
    StmtP ParseStatement();
    StmtP ParseCompound();
    std::unique_ptr<BlockStmt> ParseStmtList(std::initializer_list<Tok> ends);
    StmtP ParseIf();
    StmtP ParseWhile();
    StmtP ParseRepeat();
    StmtP ParseFor();
    StmtP ParseForIn(ExprP var, int line, int col, int vl, int vc);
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
    // Write's fields, Str, ReadLn, Assert (compiler_language.cpp); nullptr: not one of them.
    ExprP LanguageIntrinsic(const std::string& key, int l, int c);
    // Text files (compiler_text_files.cpp): AssignFile, Reset, Eof..., and Write(F, ...).
    ExprP TextFileIntrinsic(const std::string& key, int l, int c);
    ExprP TextFileWrite(std::vector<ExprP>& args, bool newline, const std::string& key, int l,
                        int c);
    ExprP FileArgument(ExprP e, const std::string& routine, int l, int c);
    // Input or Output written as the first argument (ReadLn(Input, s), WriteLn(Output)): the
    // console's own text files. Skips the name when it is there and names nothing else.
    bool SkipStandardFile(const char* lowerName);
    // Eof, Eoln, SeekEof, SeekEoln and IOResult, which are called without parentheses too.
    static bool IsConsoleQuery(const std::string& key) {
        return key == "eof" || key == "eoln" || key == "seekeof" || key == "seekeoln" ||
               key == "ioresult";
    }
    ExprP ParseWriteField();
    std::vector<ExprP> ParseWriteArgs();
    ExprP Shift32(Op op, ExprP& a, ExprP& b, int l, int c);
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

    // ---- records, sets, subranges and the intrinsics on types (compiler_types.cpp)
    const Type* ParseRecordType();
    const Type* ParseSetType();
    const Type* ParseSubrange();
    bool StartsSubrange();
    bool OrdinalRange(const Type* t, int64_t& lo, int64_t& hi);
    ExprP ParseTypedConst(const Type* t);
    ExprP FieldOf(ExprP rec, const std::string& name, int l, int c);
    ExprP WithRecordField(const WithEntry& w, const std::string& key, int l, int c);
    bool WithRecord(ExprP& e, BlockStmt& block, int l, int c);
    ExprP SetBinary(Op op, ExprP a, ExprP b, int l, int c);
    ExprP SetLiteralAsArray(ExprP e, int l, int c);
    ExprP ParseBracketed();
    ExprP SetIn(ExprP elem, int l, int c);
    ExprP TypeIntrinsic(const std::string& key, int l, int c);
    void ParseRecordMethod(const Type* rec);
    ScriptFunc* RecordMethod(const Type* rec, const std::string& key);
    ExprP CallRecordMethod(ScriptFunc* fn, ExprP self, int l, int c);

    // ---- procedural types (compiler_procedural.cpp)
    const Type* ParseProcType();
    ExprP RoutineValue(ScriptFunc* fn, int l, int c);
    ExprP ParseAddressOf();
    ExprP CoerceProc(ExprP e, const Type* to, int l, int c);
    ExprP CallThrough(ExprP callee, std::vector<ExprP> args, int l, int c);
    // A procedural value where another value is expected: the call of a function that takes
    // no arguments, as Pascal reads it; anything else unchanged.
    ExprP CalledIfProc(ExprP e, int l, int c);

    // ---- overloaded routines of the program (compiler_overloads.cpp)
    // The routine a heading declares or gives its body to: a new one, the forward declaration
    // it completes, or a new version of an overloaded name.
    ScriptFunc* RoutineToDefine(const Signature& sig, bool forward, bool overload, int l, int c,
                                int nl, int nc);
    std::vector<ScriptFunc*>* WithOuterVersions(ScriptFunc* fn, const std::string& key);
    // The call of an overloaded name (the program's versions and the library's routines of
    // that name); nullptr when the name has a single routine.
    ExprP CallOverloaded(const Sym& s, const std::string& name, int l, int c);
    const OverloadVersion* PickOverload(const std::vector<OverloadVersion>& versions,
                                        const std::vector<ExprP>& args, const std::string& name,
                                        int l, int c);
    // The version of an overloaded routine whose procedural type is `to`, as a value.
    ExprP OverloadValue(ScriptFunc* fn, const Type* to, int l, int c);
    bool SameRoutine(const Sym& s, const ScriptFunc* fn) const;

    // One level of the compiler's recursion; also refused when the native stack it may use
    // is spent, as on a thread with a small stack.
    struct Depth {
        Compiler& c;
        explicit Depth(Compiler& comp) : c(comp) {
            ++c.nesting_;
            ++c.height_;
            if (c.nesting_ > kMaxNesting || c.stack_.Exhausted())
                c.Fail("Expressão ou comando aninhado demais");
            // a tree too high: named after what grew most, chain links or nesting
            if (c.height_ > c.maxHeight_)
                c.Fail(c.height_ - c.nesting_ > c.nesting_
                           ? "Expressão complexa demais"
                           : "Expressão ou comando aninhado demais");
        }
        ~Depth() {
            --c.nesting_;
            --c.height_;
        }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    };
    // The links of a chain that one parsing function reads in a loop, each a node over the
    // expression read so far; they count until the function returns.
    struct Chain {
        Compiler& c;
        int links = 0;
        explicit Chain(Compiler& comp) : c(comp) {}
        void Link(int l, int col) {
            ++links;
            if (++c.height_ > c.maxHeight_) c.FailAt("Expressão complexa demais", l, col);
        }
        ~Chain() { c.height_ -= links; }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
    };
    // Sets a composite type's depth (its deepest part's, plus one); refused past the bound.
    void MeasureDepth(Type& t) {
        int d = 0;
        auto part = [&d](const Type* p) {
            if (p) d = std::max(d, p->depth);
        };
        part(t.elem);
        for (const RecordField& f : t.fields) part(f.type);
        if (t.proc) {
            part(t.proc->result);
            for (const ParamDecl& p : t.proc->params) part(p.type);
        }
        t.depth = d + 1;
        if (t.depth > kMaxTypeDepth) Fail("Tipo aninhado demais");
    }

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
    int height_ = 0;
    StackBound stack_ = StackBound::Here();
    int maxHeight_ =
        static_cast<int>(std::min<size_t>(kMaxTreeHeight, stack_.budget / kStackPerLevel));
    Frame dummyFrame_{nullptr, nullptr, nullptr};
    std::vector<StmtP> globalInits_;
    std::string programName_;             // from the program heading, when there is one
    std::unique_ptr<LabelTable> labels_;  // of the routine being read, when it has labels
    std::unordered_map<const ScriptFunc*, const Type*> routineTypes_;  // routines as values
    std::map<std::pair<const Type*, std::string>, ScriptFunc*> recordMethods_;
    std::deque<std::vector<ScriptFunc*>> overloadSets_;  // owned here, named by Sym::overloads
    std::unordered_map<const ScriptFunc*, const std::vector<ScriptFunc*>*> overloadOf_;
    std::unordered_set<const ScriptFunc*> markedOverload_;  // declared with `overload`
    // The record type being declared, found by its name inside its own declaration (its
    // methods take and return it): the name the type section gives it, then the type.
    std::string pendingRecordName_;
    std::pair<std::string, const Type*> recordInProgress_;
    void ParseRecordFields(Type& r, std::vector<std::string>& seen, bool variant);
    void ParseVariantPart(Type& r, std::vector<std::string>& seen);
};

}  // namespace qv::script::compiling
