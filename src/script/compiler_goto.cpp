// Labels and goto: the label section, labels placed on statements, goto, and the check that
// every goto can reach its label.
#include "script/compiler_impl.h"
#include "script/goto_nodes.h"

namespace qv::script::compiling {

namespace {
std::string LabelName(const Token& t) {
    return t.kind == Tok::IntLit ? std::to_string(t.ival) : t.lower;
}
}  // namespace

// label 10, fim;
void Compiler::ParseLabelSection() {
    Expect(Tok::KwLabel);
    if (!labels_) {
        labels_ = std::make_unique<LabelTable>();
        labels_->slot = NewSlot(types::Int64());
    }
    do {
        if (tok_.kind != Tok::IntLit && tok_.kind != Tok::Ident)
            Fail("Esperado rótulo mas encontrado " + Shown());
        std::string name = LabelName(tok_);
        if (labels_->Find(name) >= 0) Fail("Rótulo redeclarado: '" + tok_.text + "'");
        labels_->labels.push_back({name, tok_.kind == Tok::IntLit ? name : tok_.text, -1, 0});
        Next();
    } while (Accept(Tok::Comma));
    Expect(Tok::Semi);
}

bool Compiler::AtLabel() {
    return (tok_.kind == Tok::IntLit || tok_.kind == Tok::Ident) && Peek().kind == Tok::Colon;
}

int Compiler::EnterStatementList() {
    if (!labels_) return -1;
    int id = static_cast<int>(labels_->parents.size());
    labels_->parents.push_back(labels_->open.empty() ? -1 : labels_->open.back());
    labels_->open.push_back(id);
    return id;
}

// L: before the statement at `index` of list `block`.
void Compiler::PlaceLabel(int block, size_t index) {
    std::string shown = tok_.kind == Tok::IntLit ? std::to_string(tok_.ival) : tok_.text;
    int i = labels_ ? labels_->Find(LabelName(tok_)) : -1;
    if (i < 0) Fail("Rótulo não declarado: '" + shown + "'");
    LabelTable::Label& lab = labels_->labels[static_cast<size_t>(i)];
    if (lab.block >= 0) Fail("Rótulo colocado duas vezes: '" + shown + "'");
    lab.block = block;
    lab.index = index;
    Next();
    Expect(Tok::Colon);
}

// The list read, made a labelled list when labels were placed in it.
std::unique_ptr<BlockStmt> Compiler::LeaveStatementList(std::unique_ptr<BlockStmt> b, int block) {
    if (block < 0) return b;
    labels_->open.pop_back();
    std::unique_ptr<LabeledBlockStmt> lb;
    for (size_t i = 0; i < labels_->labels.size(); ++i) {
        if (labels_->labels[i].block != block) continue;
        if (!lb) lb = std::make_unique<LabeledBlockStmt>();
        lb->labels.push_back({static_cast<int64_t>(i) + 1, labels_->labels[i].index});
    }
    if (!lb) return b;
    lb->slot = labels_->slot;
    lb->line = b->line;
    lb->col = b->col;
    lb->body = std::move(b->body);
    b->body.clear();
    b->body.push_back(std::move(lb));
    return b;
}

// A labelled statement where a single statement stands (after then, do, else...): a list of
// its own.
StmtP Compiler::ParseLabeledStatement() {
    int block = EnterStatementList();
    auto b = std::make_unique<BlockStmt>();
    b->line = tok_.line;
    b->col = tok_.col;
    while (AtLabel()) PlaceLabel(block, 0);
    if (tok_.kind != Tok::Semi && tok_.kind != Tok::KwEnd && tok_.kind != Tok::KwElse &&
        tok_.kind != Tok::KwUntil)
        b->body.push_back(ParseStatement());
    return Unwrap(LeaveStatementList(std::move(b), block));
}

StmtP Compiler::ParseGoto() {
    int l = tok_.line, c = tok_.col;
    Expect(Tok::KwGoto);
    if (tok_.kind != Tok::IntLit && tok_.kind != Tok::Ident)
        Fail("Esperado rótulo mas encontrado " + Shown());
    std::string shown = tok_.kind == Tok::IntLit ? std::to_string(tok_.ival) : tok_.text;
    int i = labels_ ? labels_->Find(LabelName(tok_)) : -1;
    if (i < 0) Fail("Rótulo não declarado: '" + shown + "'");
    Next();
    labels_->jumps.push_back({static_cast<size_t>(i), labels_->open.back(), l, c});
    auto s = std::make_unique<GotoStmt>();
    s->label = i + 1;
    s->slot = labels_->slot;
    s->line = l;
    s->col = c;
    return s;
}

// At the end of a routine: every goto's label is placed, in the goto's list or around it.
void Compiler::CheckGotos() {
    if (!labels_) return;
    for (auto& j : labels_->jumps) {
        const LabelTable::Label& lab = labels_->labels[j.label];
        if (lab.block < 0)
            FailAt("Rótulo '" + lab.shown + "' não marca nenhum comando", j.line, j.col);
        if (!labels_->Encloses(lab.block, j.block))
            FailAt("'goto' para dentro de um bloco: rótulo '" + lab.shown + "'", j.line, j.col);
    }
}

}  // namespace qv::script::compiling
