/*
 * Compiler::Run turns source into a Program: it parses an optional program heading and uses
 * clause, then the declarations, then the main begin..end block, and puts the global initialisers
 * in front of that block. Host globals get their slot types first. ParseSignature runs the same
 * compiler on a lone routine heading, against an empty unit. CompileProgram reports any
 * std::exception thrown during Run as a CompileError at the compiler's current position.
 */
#include "script/compiler.h"

#include "script/compiler_impl.h"

namespace qv::script {
namespace compiling {

std::unique_ptr<Program> Compiler::Run() {
    prog_ = std::make_unique<Program>();
    Scope global;
    scope_ = &global;
    Routine main;
    main.level = 0;
    main.slots = &prog_->globalTypes;
    routine_ = &main;
    // Every host slot starts as Variant; each host variable that owns a slot then sets that slot's
    // declared type.
    if (host_) prog_->globalTypes.resize(static_cast<size_t>(host_->nslots), types::Variant());
    if (host_) {
        for (auto& [k, v] : host_->vars) {
            if (v.slot >= 0) prog_->globalTypes[static_cast<size_t>(v.slot)] = v.type;
        }
    }
    if (tok_.kind == Tok::KwProgram) {
        Next();
        programName_ = ExpectIdent();
        if (Accept(Tok::LParen)) {  // program Nome(input, output): the files are the console
            do { ExpectIdent(); } while (Accept(Tok::Comma));
            Expect(Tok::RParen);
        }
        Expect(Tok::Semi);
    }
    if (tok_.kind == Tok::KwUses) {
        Next();
        // The unit names are read and ignored; nothing is looked up from them.
        do { ExpectIdent(); } while (Accept(Tok::Comma));
        Expect(Tok::Semi);
    }
    ParseDecls();
    auto block = std::make_unique<BlockStmt>();
    // Global initialisers run before the main block's statements.
    for (auto& s : globalInits_) block->body.push_back(std::move(s));
    if (tok_.kind == Tok::KwBegin) {
        int l = tok_.line, c = tok_.col;
        Next();
        auto body = ParseStmtList({Tok::KwEnd});
        // Runs once the whole main body is parsed, so labels that appear after their goto are
        // already known.
        CheckGotos();
        body->line = l;
        body->col = c;
        Expect(Tok::KwEnd);
        Expect(Tok::Dot);
        block->body.push_back(std::move(body));
    } else if (tok_.kind != Tok::End) {
        Fail("Esperado 'begin' mas encontrado " + Shown());
    }
    // A forward declaration that never gets a body stops compilation at the place it was declared.
    for (auto& f : prog_->funcs)
        if (!f->defined)
            FailAt("Declaração forward não resolvida: '" + f->sig.name + "'", f->declLine,
                   f->declCol);
    prog_->main = std::move(block);
    return std::move(prog_);
}

}  // namespace compiling

using compiling::Compiler;

Signature ParseSignature(const std::string& declaration, std::deque<std::unique_ptr<Type>>& keep,
                         const std::function<const Type*(const std::string&)>& findType) {
    Unit empty;
    // No host scope: the heading can name only types that findType resolves, and any type it
    // creates goes into keep.
    Compiler comp(declaration, empty, nullptr);
    comp.typeFinder = findType;
    comp.typeSink = &keep;
    return comp.ParseHeading(false);
}

bool FastPathByDefault() {
    static const bool on = [] {
        const char* v = std::getenv("QV_SCRIPT_FAST_PATH");
        // Only the exact value "0" turns the fast path off; an unset variable or any other value
        // leaves it on.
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
