// Intrinsics of the console and of checking: Write's field widths, Str, ReadLn, Assert.
#include "script/compiler_impl.h"
#include "script/language_nodes.h"
#include "script/text_file.h"
#include "script/val_nodes.h"
#include "script/write_format.h"

namespace qv::script::compiling {

// x, x:width or x:width:decimals, as Write and Str take them.
ExprP Compiler::ParseWriteField() {
    // The position is taken before the expression is parsed, so an error about the field points at
    // its start rather than at the token after it.
    int l = tok_.line, c = tok_.col;
    auto f = std::make_unique<WriteFieldExpr>();
    // CalledIfProc calls a parameterless function named here, and refuses a function that still
    // needs arguments, so a routine is never written as a procedural value.
    f->e = CalledIfProc(ParseExpr(), l, c);
    // A procedure call yields Void, which has no text to write.
    if (f->e->type->k == TK::Void) FailAt("Tipos incompatíveis em 'Write'", l, c);
    if (Accept(Tok::Colon)) {
        int wl = tok_.line, wc = tok_.col;
        f->width = Coerce(ParseExpr(), types::Int64(), wl, wc);
        if (Accept(Tok::Colon)) {
            int dl = tok_.line, dc = tok_.col;
            // Decimals need a Real or a Variant: in Write(5:8:2), the integer 5 fails here at the
            // second colon.
            if (!f->e->type->IsReal() && f->e->type->k != TK::Variant)
                FailAt("Casas decimais só se aplicam a números reais", dl, dc);
            f->decimals = Coerce(ParseExpr(), types::Int64(), dl, dc);
        }
    }
    // The field is formatted text; Str keeps the same node but turns it into a Void statement.
    f->type = types::String();
    f->line = l;
    f->col = c;
    return f;
}

std::vector<ExprP> Compiler::ParseWriteArgs() {
    std::vector<ExprP> args;
    // Without parentheses, as in a bare Writeln, there are no fields.
    if (!Accept(Tok::LParen)) return args;
    // Once the standard file is skipped, a comma must follow unless the list ends: Write(Output)
    // is accepted, and so is Write(Output, x).
    if (SkipStandardFile("output") && tok_.kind != Tok::RParen) Expect(Tok::Comma);
    if (tok_.kind != Tok::RParen) {
        do { args.push_back(ParseWriteField()); } while (Accept(Tok::Comma));
    }
    Expect(Tok::RParen);
    return args;
}

ExprP Compiler::LanguageIntrinsic(const std::string& key, int l, int c) {
    if (key == "str") {
        Expect(Tok::LParen);
        // Str takes the same x:width:decimals form as Write, then adds the target variable to that
        // node.
        auto f = ExprP(ParseWriteField());
        // ParseWriteField returns only a WriteFieldExpr, so this cast matches what it built.
        auto* field = static_cast<WriteFieldExpr*>(f.get());
        Expect(Tok::Comma);
        int tl = tok_.line, tc = tok_.col;
        field->target = ParseExpr();
        // The target must be a text variable that can be assigned, because Str stores its result
        // there.
        if (!field->target->Addressable() || !IsStrLike(field->target->type))
            FailAt("O segundo parâmetro de 'Str' exige uma variável de texto", tl, tc);
        Expect(Tok::RParen);
        f->type = types::Void();
        return f;
    }
    if (key == "val") {
        Expect(Tok::LParen);
        auto v = std::make_unique<ValExpr>();
        int sl = tok_.line, sc = tok_.col;
        v->text = Coerce(ParseExpr(), types::String(), sl, sc);
        Expect(Tok::Comma);
        int tl = tok_.line, tc = tok_.col;
        v->target = ParseExpr();
        const Type* tt = v->target->type;
        // Val stores into its second argument, so that argument must be an assignable integer-like
        // or real variable.
        if (!v->target->Addressable() || !(IsIntLike(tt) || tt->IsReal()))
            FailAt("O segundo parâmetro de 'Val' exige uma variável numérica", tl, tc);
        Expect(Tok::Comma);
        int cl = tok_.line, cc = tok_.col;
        v->code = ParseExpr();
        // The third argument receives the result code, so it must be an integer variable.
        if (!v->code->Addressable() || !IsIntLike(v->code->type))
            FailAt("O terceiro parâmetro de 'Val' exige uma variável inteira", cl, cc);
        Expect(Tok::RParen);
        v->type = types::Void();
        v->line = l;
        v->col = c;
        return v;
    }
    if (key == "readln" || key == "read") {
        auto r = std::make_unique<ReadLnExpr>();
        r->newline = key == "readln";
        r->type = types::Void();
        if (Accept(Tok::LParen)) {
            if (tok_.kind != Tok::RParen) {
                do {
                    // Input is skipped only before the first target. Inside do-while, continue
                    // jumps to the comma test, so ReadLn(Input, x) moves on to x.
                    if (r->targets.empty() && SkipStandardFile("input")) continue;
                    int al = tok_.line, ac = tok_.col;
                    ExprP t = ParseExpr();
                    // A text-file expression in first place is the file to read from. The
                    // I/O-check setting is captured at this point of the source.
                    if (r->targets.empty() && !r->file && IsTextFileType(t->type)) {
                        r->file = FileArgument(std::move(t), key, al, ac);
                        r->check = lex_.IoChecks();
                        continue;
                    }
                    TK k = t->type->k;
                    // Boolean is refused even though it is ordinal.
                    if (!t->Addressable() ||
                        !(t->type->IsOrdinal() || t->type->IsReal() || k == TK::Str ||
                          k == TK::Variant) ||
                        k == TK::Bool)
                        FailAt(std::string(r->newline ? "'ReadLn'" : "'Read'") +
                                   " exige variáveis de texto ou número",
                               al, ac);
                    r->targets.push_back(std::move(t));
                } while (Accept(Tok::Comma));
            }
            Expect(Tok::RParen);
        }
        return r;
    }
    if (key == "assert") {
        std::vector<ExprP> a = ParseArgList();
        // Assert takes a condition and at most one message.
        if (a.empty() || a.size() > 2) FailAt("Número de parâmetros incorreto em 'Assert'", l, c);
        auto e = std::make_unique<AssertExpr>();
        e->cond = Coerce(std::move(a[0]), types::Boolean(), l, c);
        if (a.size() == 2) e->message = Coerce(std::move(a[1]), types::String(), l, c);
        // Reports name the file after the program, or programa.pas when the program has no name.
        e->file = (programName_.empty() ? std::string("programa") : programName_) + ".pas";
        e->type = types::Void();
        return e;
    }
    // nullptr tells the caller the key is none of these intrinsics.
    return nullptr;
}

// a shl n, a shr n when `a` is an integer of 32 bits or fewer (a variable of such a type, or
// a constant in Integer's range shifted by a variable): the shift is done in 32 bits, as
// compiled Pascal does. nullptr: the 64-bit shift applies (and the operands are untouched).
ExprP Compiler::Shift32(Op op, ExprP& a, ExprP& b, int l, int c) {
    if ((op != Op::Shl && op != Op::Shr) || !IsIntLike(a->type) || !IsIntLike(b->type))
        return nullptr;
    // With two constants the 32-bit form is not used, and the 64-bit shift applies.
    if (a->IsConst() && b->IsConst()) return nullptr;
    bool narrow = a->type->intBits <= 32;
    // A 64-bit constant still counts as narrow when it fits Integer, so 1 shl n shifts in 32 bits.
    if (!narrow && a->IsConst()) {
        int64_t v = static_cast<ConstExpr*>(a.get())->v.AsInt();
        narrow = v >= INT32_MIN && v <= INT32_MAX;
    }
    if (!narrow) return nullptr;
    auto s = std::make_unique<Shift32Expr>();
    s->left = op == Op::Shl;
    s->isUnsigned = a->type->intUnsigned;
    s->a = std::move(a);
    s->b = std::move(b);
    // the result stays a 32-bit integer, so a shift of it shifts in 32 bits again
    const Type* t = s->a->type;
    // A narrower operand widens to the 32-bit type of its signedness: a Byte becomes Integer, and
    // an unsigned Word becomes Cardinal.
    if (t->intBits != 32) t = types::Find(s->isUnsigned ? "cardinal" : "integer");
    s->type = t;
    s->line = l;
    s->col = c;
    return s;
}

}  // namespace qv::script::compiling
