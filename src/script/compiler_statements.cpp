// Statements and assignment.
#include "script/compiler_impl.h"
#include "script/for_in_nodes.h"
#include "script/record_nodes.h"
#include "script/text_file.h"

namespace qv::script::compiling {

// Parses statements until the current token is one of `ends`, and leaves that token unconsumed for
// the caller to Expect. Stray semicolons are skipped as empty statements. A ';' is required
// between statements, but not just before an end token. EnterStatementList and LeaveStatementList
// bracket the list, so labels placed here belong to this block.
std::unique_ptr<BlockStmt> Compiler::ParseStmtList(std::initializer_list<Tok> ends) {
    auto b = std::make_unique<BlockStmt>();
    b->line = tok_.line;
    b->col = tok_.col;
    int block = EnterStatementList();
    auto atEnd = [&] {
        for (Tok t : ends)
            if (tok_.kind == t) return true;
        return false;
    };
    for (;;) {
        if (atEnd()) break;
        // If the tokens run out before any end token, the error always reports a missing 'end',
        // whatever `ends` holds.
        if (tok_.kind == Tok::End) Fail("Esperado 'end' mas encontrado fim do texto");
        if (tok_.kind == Tok::Semi) {
            Next();
            continue;
        }
        // A label takes no slot in the body. PlaceLabel records b->body.size(), which is the index
        // the next statement will get, so a jump to the label lands just before that statement.
        if (AtLabel()) {
            PlaceLabel(block, b->body.size());
            continue;
        }
        StmtP s = ParseStatement();
        // A null result is not stored, so the body holds only non-null statements.
        if (s) b->body.push_back(std::move(s));
        // Checking for an end token again after each statement lets the last statement before it
        // omit its ';'.
        if (atEnd()) break;
        if (tok_.kind != Tok::Semi) Fail("Esperado ';' mas encontrado " + Shown());
        Next();
    }
    return LeaveStatementList(std::move(b), block);
}

// Dispatches on the leading keyword. Any other token starts a labeled statement or a simple
// statement (an assignment or a call). The Depth guard is held for the whole call, so nested
// statements count against it.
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
            // loops_ counts the loop bodies currently being parsed. Zero means there is no
            // enclosing loop for break or continue to act on.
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
            // Exit, Exit() and Exit(value) are all accepted. Only a non-empty argument needs an
            // enclosing function with a result type; the value is coerced to that type and written
            // to the function's result slot.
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
            // A raise with no object is recognised when the next token ends the statement in one
            // of these contexts. Otherwise an object expression must follow, and it must be a
            // class instance or a Variant.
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
        case Tok::KwGoto: return ParseGoto();
        default: return AtLabel() ? ParseLabeledStatement() : ParseSimpleStatement();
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
    // An empty then branch (then followed directly by else, ';' or end) leaves s->then null. An
    // empty else branch leaves s->els null in the same way.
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
    // loops_ is raised only while the body is parsed. Each loop parser pairs ++ with --, so the
    // count returns to the outer nesting for the statements that follow.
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
    // The body of repeat is a statement list that ends at 'until', so it needs no begin/end.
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
    // If 'in' follows the identifier, the loop is a for-in. The variable already parsed, the
    // position of 'for' and the position of the variable are handed to ParseForIn, which starts at
    // the 'in' token.
    if (tok_.kind == Tok::KwIn) return ParseForIn(std::move(s->var), s->line, s->col, l, c);
    // The control variable must be storage of an ordinal type, such as an integer, Char, Boolean
    // or enum variable.
    if (!s->var->Addressable() || !(s->var->type->IsOrdinal()))
        FailAt("A variável de controle do 'for' deve ser uma variável ordinal", l, c);
    s->charVar = s->var->type->k == TK::Char;
    s->localSlot = LocalIntSlot(s->var.get());
    Expect(Tok::Assign);
    int fl = tok_.line, fc = tok_.col;
    s->from = ParseExpr();
    // Char loops keep their bounds uncoerced; bounds for every other ordinal type are coerced to
    // Int64.
    if (!s->charVar) s->from = Coerce(std::move(s->from), types::Int64(), fl, fc);
    // down selects downto. Either keyword is consumed by the Next() below, and any other token
    // fails.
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

// Called with tok_ on 'in'. line/col locate the 'for' and vl/vc locate the control variable, for
// error messages.
StmtP Compiler::ParseForIn(ExprP var, int line, int col, int vl, int vc) {
    auto s = std::make_unique<ForInStmt>();
    s->line = line;
    s->col = col;
    Next();
    int cl = tok_.line, cc = tok_.col;
    s->collection = ParseExpr();
    const Type* ct = s->collection->type;
    const Type* elem = nullptr;
    // Static and dynamic arrays yield their element type. String-like values yield Char and set
    // overString.
    if (ct->k == TK::SArr || ct->k == TK::DArr)
        elem = ct->elem;
    else if (IsStrLike(ct)) {
        elem = types::Char();
        s->overString = true;
    } else
        FailAt("'for ... in' percorre um array ou uma string", cl, cc);
    // The variable fits when its type is the element type itself, or has the same kind (for
    // example two Int types of different widths), or when both types are string-like.
    bool fits =
        var->type == elem || var->type->k == elem->k || (IsStrLike(var->type) && IsStrLike(elem));
    if (!var->Addressable() || !fits)
        FailAt("A variável de controle do 'for ... in' deve ser do tipo dos elementos", vl, vc);
    s->var = std::move(var);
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
    // Branches are read until else or end. Each branch has one or more comma-separated labels, and
    // each label is a constant or a lo..hi range.
    while (tok_.kind != Tok::KwElse && tok_.kind != Tok::KwEnd) {
        CaseStmt::Branch br;
        do {
            int l = tok_.line, c = tok_.col;
            CaseStmt::Label lab;
            // Both ends of a range report errors at the position of the range's start.
            lab.lo = ConstValue(ParseSimple(), l, c);
            lab.range = false;
            if (Accept(Tok::DotDot)) {
                lab.hi = ConstValue(ParseSimple(), l, c);
                lab.range = true;
            }
            // With a Boolean selector, every label is normalised through AsBool, so a constant 1
            // becomes True and compares as a Boolean.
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
        // A branch with no ';' after it must be the last one, so the ';' before else or end is
        // optional.
        if (!Accept(Tok::Semi)) break;
    }
    // The else part of case is a whole statement list up to end, not a single statement.
    if (Accept(Tok::KwElse)) s->els = ParseStmtList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    return s;
}

StmtP Compiler::ParseTry() {
    int l = tok_.line, c = tok_.col;
    Next();
    // The body runs until either except or finally. A try...finally has no handler part.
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
    // 'on' is an ordinary identifier, checked with IsWord, not a keyword token. An except part
    // that does not start with 'on' is stored whole in els, with bare set.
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
        // The handler variable's storage is global at level 0 and local inside a routine.
        h.where = routine_->level == 0 ? Where::Global : Where::Local;
        std::string var;
        int vl = tok_.line, vc = tok_.col;
        // Both 'on Var: Class do' and 'on Class do' begin with an identifier. A following ':'
        // turns the first identifier into the variable name, and the next identifier is the class.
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
        // A scope on the C++ stack holds only the handler variable, so the variable is visible in
        // this handler's body alone. scope_ is restored before the next handler is parsed. h.slot
        // stays -1 when there is no variable.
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
        // As with case branches, a missing ';' ends the handler list.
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
    // pushed counts the entries this statement adds to withs_, from records and objects alike, so
    // exactly that many are removed after the body.
    size_t pushed = 0;
    do {
        int el = tok_.line, ec = tok_.col;
        ExprP e = ParseExpr();
        if (WithRecord(e, *block, el, ec)) {
            ++pushed;
            continue;
        }
        // For an object, the expression is evaluated once into a new slot by an assignment at the
        // start of the block. Member lookups in the body then go through that slot by way of the
        // WithEntry.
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
    // binds is the number of binding statements emitted before the body. Indexes below it hold
    // those statements, and the body, if any, sits at index binds.
    size_t binds = block->body.size();
    if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd) block->body.push_back(ParseStatement());
    // For each record binding that pinned a dynamic array element, an UnpinStmt referring to that
    // pin is appended after the body.
    for (size_t i = 0; i < binds; ++i)
        if (auto* b = As<BindRefStmt>(block->body[i].get()); b && b->pin) {
            auto u = std::make_unique<UnpinStmt>();
            u->pin = b->pin.get();
            block->body.push_back(std::move(u));
        }
    // The entries leave withs_ once the body is parsed, so names after the statement no longer
    // resolve through them.
    withs_.resize(withs_.size() - pushed);
    // If any binding refers to an array element, the whole block is wrapped in a PinScopeStmt. The
    // loop returns at the first such binding.
    for (size_t i = 0; i < binds; ++i)
        if (auto* b = As<BindRefStmt>(block->body[i].get()); b && b->elem) {
            auto scope = std::make_unique<PinScopeStmt>();
            scope->line = l;
            scope->col = c;
            scope->body = std::move(block);
            return scope;
        }
    return block;
}

// s := s + a + b...: the pieces after the target, when the value is a chain of joins that
// starts with the target itself (read as the same storage), so the statement can append.
bool AppendPieces(Expr* target, ExprP& value, std::vector<ExprP>& pieces) {
    auto* tv = As<VarExpr>(target);
    if (!tv) return false;
    std::vector<ConcatExpr*> chain;
    Expr* e = value.get();
    // Joins nest to the left, so following `a` collects them from outermost to innermost, and e
    // ends on the leftmost operand. For s := s + x + y, chain is [(s+x)+y, s+x] and e is s.
    while (auto* cat = As<ConcatExpr>(e)) {
        chain.push_back(cat);
        e = cat->a.get();
    }
    auto* first = As<VarExpr>(e);
    // Returns false without moving anything when the value is not a join or does not begin with
    // the target's own storage. The value is then left for an ordinary assignment.
    if (chain.empty() || !first || !first->SameStorage(*tv)) return false;
    // Taking the right operands from the innermost join outward gives them in source order, x then
    // y. value is reset because its pieces have been moved out.
    for (size_t i = chain.size(); i-- > 0;) pieces.push_back(std::move(chain[i]->b));
    value.reset();
    return true;
}

// Chooses the statement node from the target: a property write, a single-character string write,
// an in-place string append, an integer store, a float/date store, or a generic assignment. In
// each case the value is coerced to the target's type.
StmtP Compiler::MakeAssign(ExprP target, ExprP value, int l, int c) {
    // A value line of 0 means the value has no recorded position, so coercion errors fall back to
    // the statement's l/c.
    int vl = value->line ? value->line : l, vc = value->line ? value->col : c;
    auto at = [&](StmtP s) {
        s->line = l;
        s->col = c;
        return Fast(std::move(s));
    };
    // A property read on the left becomes a property write. Its object and index are moved out of
    // the getter node.
    if (auto* pg = As<PropGetExpr>(target.get())) {
        auto s = std::make_unique<PropSetStmt>();
        s->self = std::move(pg->self);
        s->prop = pg->prop;
        s->index = std::move(pg->index);
        s->value = Coerce(std::move(value), pg->prop->type, vl, vc);
        return at(std::move(s));
    }
    // s[i] := ch needs the string itself to be in storage. The value is coerced to Char.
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
    if (IsTextFileType(t)) FailAt("Uma variável de arquivo não pode ser atribuída", l, c);
    // For a string target, s := s + ... becomes an append to s. When the pattern does not match,
    // AppendPieces leaves value untouched and the code falls through to a plain assignment.
    if (t->k == TK::Str) {
        auto s = std::make_unique<AppendStmt>();
        if (AppendPieces(target.get(), value, s->pieces)) {
            s->target = std::move(target);
            return at(std::move(s));
        }
    }
    value = Coerce(std::move(value), t, vl, vc);
    // Int and Enum targets carry their bit width and signedness into the statement, for example 8
    // bits unsigned for a 0..255 subrange.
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

// A simple statement is either an assignment or a designator used on its own, such as a call.
StmtP Compiler::ParseSimpleStatement() {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::Ident && tok_.kind != Tok::LParen && tok_.kind != Tok::KwNil)
        Fail("Comando esperado mas encontrado " + Shown());
    // assignment to the function's own name sets its result
    if (tok_.kind == Tok::Ident && Peek().kind == Tok::Assign) {
        // Walks outward through the enclosing function routines, so an inner routine can set an
        // outer function's result. The name must still resolve in the current scopes to that very
        // function, so a local that shadows it makes the line an ordinary assignment.
        for (Routine* r = routine_; r && r->fn; r = r->parent) {
            if (r->lname == tok_.lower && r->fn->sig.result) {
                const Sym* s = LookupScopes(tok_.lower);
                if (s && s->k == Sym::Func && SameRoutine(*s, r->fn)) {
                    // The two Next calls skip the name and the ':='.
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
    // A procedure-typed designator used as a statement is called with no arguments.
    if (e->type->k == TK::Proc) e = CallThrough(std::move(e), {}, l, c);  // P; through a variable
    auto s = std::make_unique<ExprStmt>();
    s->line = l;
    s->col = c;
    s->e = std::move(e);
    return s;
}

// ---- expressions -----------------------------------------------------------------------------

}  // namespace qv::script::compiling
