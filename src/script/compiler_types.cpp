// Records, sets, subranges, typed constants of arrays and records, and the intrinsics that
// take a type (High, Low, SizeOf, Succ, Pred, Include, Exclude).
#include <limits>

#include "script/compiler_impl.h"
#include "script/record_nodes.h"
#include "script/set_nodes.h"

namespace qv::script::compiling {

namespace {
// Decides whether two element types can share a set. Null, the element of an empty set, matches
// anything. String-like types match each other, and enums match only an enum of the same name. Any
// other pair must agree on being integer-like and on being Boolean.
bool SameFamily(const Type* a, const Type* b) {
    if (!a || !b) return true;  // the empty set fits any set
    if (IsStrLike(a) && IsStrLike(b)) return true;
    if (a->k == TK::Enum || b->k == TK::Enum) return a->k == b->k && a->name == b->name;
    return IsIntLike(a) == IsIntLike(b) && (a->k == TK::Bool) == (b->k == TK::Bool);
}

// Byte sizes reported by SizeOf. Kinds not listed give 0.
int64_t SizeOfType(const Type* t) {
    switch (t->k) {
        // A subrange takes 1 byte when hi - lo < 256 and 4 bytes otherwise, so 0..255 gives 1 and
        // 0..256 gives 4. Plain integers take intBits/8.
        case TK::Int: return t->IsSubrange() ? (t->hi - t->lo < 256 ? 1 : 4) : t->intBits / 8;
        case TK::Bool: return 1;
        case TK::Char: return 2;
        case TK::Enum: return 4;
        case TK::Variant: return 24;
        case TK::Float:
        case TK::Curr:
        case TK::Date:
        case TK::Str:
        case TK::Class:
        case TK::ClassRef:
        case TK::DArr: return 8;
        // A static array's size is its element count times the element size, so array[1..10] of
        // Char gives 10 * 2 = 20.
        case TK::SArr: return (t->hi - t->lo + 1) * SizeOfType(t->elem);
        case TK::Set: return 32;
        case TK::Record: {
            // fields at their natural alignment, the whole rounded to the largest one
            int64_t size = 0, align = 1;
            for (const RecordField& f : t->fields) {
                int64_t s = SizeOfType(f.type);
                // A field's alignment is its own size capped at 8. Nested records align at 8, and
                // static arrays align at their element size capped at 8.
                int64_t a = f.type->k == TK::Record || f.type->k == TK::SArr
                                ? 8
                                : std::min<int64_t>(std::max<int64_t>(s, 1), 8);
                if (f.type->k == TK::SArr) a = std::min<int64_t>(SizeOfType(f.type->elem), 8);
                if (a < 1) a = 1;
                // Each field starts at the next multiple of its alignment. For example, a 1-byte
                // field followed by a 4-byte field gives 1, rounded up to 4, plus 4, which is 8.
                size = (size + a - 1) / a * a + s;
                align = std::max(align, a);
            }
            // An empty record has size 0. Otherwise the total rounds up to the largest alignment,
            // so a 4-byte field followed by a 1-byte field gives 5, rounded up to 8.
            return size == 0 ? 0 : (size + align - 1) / align * align;
        }
        default: return 0;
    }
}
}  // namespace

const Type* Compiler::ParseRecordType() {
    Next();  // record
    // made first: its methods take it as their Self parameter
    auto* rt = const_cast<Type*>(NewType(Type{TK::Record, "record"}));
    auto outer = recordInProgress_;
    // When pendingRecordName_ is set, the record takes that name and becomes recordInProgress_.
    // The name is cleared at once, so a record nested inside does not take it too. The outer
    // recordInProgress_ is restored at the end.
    if (!pendingRecordName_.empty()) {
        rt->name = pendingRecordName_;
        recordInProgress_ = {Lower(pendingRecordName_), rt};
        pendingRecordName_.clear();
    }
    std::vector<std::string> seen;
    ParseRecordFields(*rt, seen, false);
    MeasureDepth(*rt);
    Expect(Tok::KwEnd);
    recordInProgress_ = outer;
    return rt;
}

namespace {
// Types whose values the run-time library finalizes: not allowed where variants overlay.
bool NeedsFinalization(const Type* t) {
    switch (t->k) {
        case TK::Str:
        case TK::Variant:
        case TK::DArr: return true;
        // Arrays and records need finalization when any element or field does, checked
        // recursively.
        case TK::SArr: return NeedsFinalization(t->elem);
        case TK::Record:
            for (const RecordField& f : t->fields)
                if (NeedsFinalization(f.type)) return true;
            return false;
        default: return false;
    }
}
}  // namespace

// Fields up to the record's `end` (or a variant's `)`), methods outside variants, and the
// variant part, which closes the list.
void Compiler::ParseRecordFields(Type& r, std::vector<std::string>& seen, bool variant) {
    while (tok_.kind != Tok::KwEnd && tok_.kind != Tok::RParen) {
        // The variant part closes the list: after it, no further fields or methods are parsed at
        // this level.
        if (tok_.kind == Tok::KwCase) {
            ParseVariantPart(r, seen);
            return;
        }
        // Methods are allowed only in the fixed part of a record, not inside variants.
        if (!variant && (tok_.kind == Tok::KwProcedure || tok_.kind == Tok::KwFunction)) {
            ParseRecordMethod(&r);
            continue;
        }
        std::vector<std::pair<std::string, std::pair<int, int>>> names;
        do {
            int l = tok_.line, c = tok_.col;
            names.push_back({ExpectIdent(), {l, c}});
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        int tl = tok_.line, tc = tok_.col;
        const Type* ft = ParseType();
        // A field whose type is the record being declared is rejected.
        if (ft == &r) FailAt("O registro '" + r.name + "' não pode conter a si mesmo", tl, tc);
        if (variant && NeedsFinalization(ft))
            FailAt("O tipo '" + ft->name +
                       "' precisa de finalização e não é permitido na parte variante de um "
                       "registro",
                   tl, tc);
        for (auto& [n, pos] : names) {
            std::string key = Lower(n);
            for (const std::string& s : seen)
                if (s == key)
                    FailAt("Identificador redeclarado: '" + n + "'", pos.first, pos.second);
            seen.push_back(key);
            r.fields.push_back(RecordField{n, ft});
        }
        // A ';' separates field groups, and the last group may omit it.
        if (!Accept(Tok::Semi)) break;
    }
}

// `case [Tag:] Tipo of 1: (A: Integer); 2, 3: (B, C: Double);`. Each variant's fields are
// fields of their own: the variants do not share storage, so a field reads back the last
// value written to it, whichever variant was written since.
void Compiler::ParseVariantPart(Type& r, std::vector<std::string>& seen) {
    Next();  // case
    int l = tok_.line, c = tok_.col;
    const Type* tag;
    // 'Name: Type' declares a tag field. Its name is checked against seen, and it is added as an
    // ordinary field before the variant fields. A bare type adds no field.
    if (tok_.kind == Tok::Ident && Peek().kind == Tok::Colon) {
        std::string name = ExpectIdent();
        Next();  // :
        std::string key = Lower(name);
        for (const std::string& s : seen)
            if (s == key) FailAt("Identificador redeclarado: '" + name + "'", l, c);
        l = tok_.line;
        c = tok_.col;
        tag = ParseType();
        seen.push_back(key);
        r.fields.push_back(RecordField{name, tag});
    } else {
        tag = ParseType();
    }
    int64_t lo, hi;
    // The tag type must be ordinal: a subrange, enum, Boolean, Char or Int.
    if (!OrdinalRange(tag, lo, hi))
        FailAt("O seletor de um registro variante deve ser de tipo ordinal", l, c);
    Expect(Tok::KwOf);
    while (tok_.kind != Tok::KwEnd && tok_.kind != Tok::RParen) {
        do {
            int el = tok_.line, ec = tok_.col;
            // Variant labels are parsed and checked for being constant; their values are not kept.
            if (!ParseExpr()->IsConst()) FailAt("Esperada uma constante", el, ec);
            if (Accept(Tok::DotDot)) {
                el = tok_.line;
                ec = tok_.col;
                if (!ParseExpr()->IsConst()) FailAt("Esperada uma constante", el, ec);
            }
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        Expect(Tok::LParen);
        // The fields inside the parentheses are parsed with variant = true, which bans methods and
        // types that need finalization. A nested case there opens a nested variant part.
        ParseRecordFields(r, seen, true);
        Expect(Tok::RParen);
        if (!Accept(Tok::Semi)) break;
    }
}

// A method declared in a record: a routine whose first parameter, Self, is the record (by
// reference); its body comes later as `procedure TRec.Nome(...)`.
void Compiler::ParseRecordMethod(const Type* rec) {
    // Builds the signature with Self first as a var parameter. The name is then checked against
    // the record's fields and its other methods, and a ScriptFunc is registered under (record,
    // lower-case name) for RecordMethod to find.
    bool isFunc = tok_.kind == Tok::KwFunction;
    Next();
    int nl = tok_.line, nc = tok_.col;
    std::string name = ExpectIdent();
    std::string key = Lower(name);
    Signature sig;
    sig.name = name;
    sig.params.push_back(ParamDecl{"Self", rec, ParamMode::Var, false, Value()});
    for (ParamDecl& p : ParseParams()) sig.params.push_back(std::move(p));
    if (isFunc) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    }
    Expect(Tok::Semi);
    for (const RecordField& f : rec->fields)
        if (Lower(f.name) == key) FailAt("Identificador redeclarado: '" + name + "'", nl, nc);
    if (recordMethods_.count({rec, key}))
        FailAt("Identificador redeclarado: '" + name + "'", nl, nc);
    prog_->funcs.push_back(std::make_unique<ScriptFunc>());
    ScriptFunc* fn = prog_->funcs.back().get();
    fn->sig = std::move(sig);
    // The method's level is one deeper than the routine in which the record is declared.
    fn->level = routine_->level + 1;
    fn->declLine = nl;
    fn->declCol = nc;
    recordMethods_[{rec, key}] = fn;
}

ScriptFunc* Compiler::RecordMethod(const Type* rec, const std::string& key) {
    auto it = recordMethods_.find({rec, key});
    return it == recordMethods_.end() ? nullptr : it->second;
}

// Self is the first argument. A Self that is not in storage, such as a function result, is first
// stored in a new temporary slot through TempRecordExpr, so that the var parameter has storage to
// refer to.
ExprP Compiler::CallRecordMethod(ScriptFunc* fn, ExprP self, int l, int c) {
    std::vector<ExprP> args;
    args.push_back(std::move(self));
    for (ExprP& a : ParseOptArgs()) args.push_back(std::move(a));
    if (!args[0]->Addressable()) {
        Sym tmp{Sym::Var};
        tmp.type = args[0]->type;
        tmp.level = routine_->level;
        tmp.slot = NewSlot(tmp.type);
        auto t = std::make_unique<TempRecordExpr>();
        t->type = args[0]->type;
        t->line = l;
        t->col = c;
        t->slot = VarAccess(tmp, l, c);
        t->value = std::move(args[0]);
        args[0] = std::move(t);
    }
    return CallScript(fn, std::move(args), l, c);
}

const Type* Compiler::ParseSetType() {
    Next();  // set
    Expect(Tok::KwOf);
    int l = tok_.line, c = tok_.col;
    const Type* elem = ParseType();
    int64_t lo, hi;
    bool fits = OrdinalRange(elem, lo, hi);
    // Char elements are accepted over their whole range. Other ordinal types must lie within
    // 0..255, so set of 0..300 or a 64-bit integer element type fails.
    if (fits && elem->k != TK::Char) fits = lo >= 0 && hi <= 255;
    if (!fits) FailAt("Conjuntos aceitam só ordinais de 0 a 255", l, c);
    Type s{TK::Set, "set of " + elem->name};
    s.elem = elem;
    return NewType(std::move(s));
}

// A subrange type starts with a constant: a literal, a sign, or a constant's name before '..'.
bool Compiler::StartsSubrange() {
    switch (tok_.kind) {
        case Tok::IntLit:
        case Tok::StrLit:
        case Tok::Minus:
        case Tok::Plus: return true;
        // An identifier starts a subrange only when '..' follows it directly, so a plain type name
        // is not taken for one.
        case Tok::Ident: return Peek().kind == Tok::DotDot;
        default: return false;
    }
}

// Both bounds must be constant. A string bound counts as the code of its first character, or 0
// when empty, so 'a'..'z' gives a Char subrange.
const Type* Compiler::ParseSubrange() {
    int l = tok_.line, c = tok_.col;
    ExprP a = ParseSimple();
    Expect(Tok::DotDot);
    ExprP b = ParseSimple();
    const Type* base = a->type;
    auto ord = [](const Value& v) {
        if (v.kind() == VK::Str) return static_cast<int64_t>(v.s()->Length() ? v.s()->At(1) : 0);
        return v.AsInt();
    };
    int64_t lo = ord(ConstValue(std::move(a), l, c)), hi = ord(ConstValue(std::move(b), l, c));
    if (hi < lo) FailAt("Limites do intervalo inválidos", l, c);
    // An enum base gives an enum subrange that keeps the enum's names. A string-like base gives a
    // Char subrange, and any other base an Int subrange.
    Type t{base->k == TK::Enum ? TK::Enum
           : IsStrLike(base)   ? TK::Char
                               : TK::Int,
           std::to_string(lo) + ".." + std::to_string(hi)};
    if (base->k == TK::Enum) {
        t.enumNames = base->enumNames;
        t.writtenByName = base->writtenByName;
        t.name = base->name;
    }
    if (t.k == TK::Int) {
        // stored in the smallest integer type that holds the range, as compiled Pascal does
        t.intBits = 64;
        // For example, 1..200 fits 8 bits unsigned. -1..200 fits neither 8-bit form nor 16 bits
        // unsigned, so it takes 16 bits signed. Ranges beyond 32 bits keep 64.
        if (lo >= 0 && hi <= 255)
            t.intBits = 8, t.intUnsigned = true;
        else if (lo >= -128 && hi <= 127)
            t.intBits = 8;
        else if (lo >= 0 && hi <= 65535)
            t.intBits = 16, t.intUnsigned = true;
        else if (lo >= -32768 && hi <= 32767)
            t.intBits = 16;
        else if (lo >= INT32_MIN && hi <= INT32_MAX)
            t.intBits = 32;
    }
    t.lo = lo;
    t.hi = hi;
    return NewType(std::move(t));
}

// Fills lo/hi with the whole range of an ordinal type and returns true. For other types it returns
// false and leaves lo/hi unset. A subrange's own bounds take precedence over its kind.
bool Compiler::OrdinalRange(const Type* t, int64_t& lo, int64_t& hi) {
    if (t->IsSubrange()) {
        lo = t->lo;
        hi = t->hi;
        return true;
    }
    switch (t->k) {
        case TK::Enum:
            lo = 0;
            hi = static_cast<int64_t>(t->enumNames.size()) - 1;
            return true;
        case TK::Bool:
            lo = 0;
            hi = 1;
            return true;
        case TK::Char:
            lo = 0;
            hi = 65535;
            return true;
        case TK::Int:
            if (t->intBits >= 64) {
                lo = std::numeric_limits<int64_t>::min();
                hi = std::numeric_limits<int64_t>::max();
            } else if (t->intUnsigned) {
                lo = 0;
                // For example, 8 unsigned bits give 0..255, and 16 signed bits give -32768..32767.
                hi = (int64_t{1} << t->intBits) - 1;
            } else {
                lo = -(int64_t{1} << (t->intBits - 1));
                hi = (int64_t{1} << (t->intBits - 1)) - 1;
            }
            return true;
        default: return false;
    }
}

ExprP Compiler::ParseTypedConst(const Type* t) {
    int l = tok_.line, c = tok_.col;
    bool aggregate = t->k == TK::SArr || t->k == TK::DArr || t->k == TK::Record;
    // Scalars, and aggregates not opened by '(', are read as a plain expression coerced to t.
    // Parenthesised aggregates are parsed item by item, recursing on the item type.
    if (!aggregate || tok_.kind != Tok::LParen) return Coerce(ParseExpr(), t, l, c);
    Depth d(*this);
    Next();
    auto a = std::make_unique<AggregateExpr>();
    a->type = t;
    a->line = l;
    a->col = c;
    if (t->k == TK::SArr) {
        a->low = t->lo;
        do { a->items.push_back(ParseTypedConst(t->elem)); } while (Accept(Tok::Comma));
        // A static array constant must list exactly hi - lo + 1 items, so array[0..2] needs three.
        if (static_cast<int64_t>(a->items.size()) != t->hi - t->lo + 1)
            FailAt("Número de elementos diferente do tamanho do array", l, c);
    } else if (t->k == TK::DArr) {
        // an initialised dynamic array takes as many elements as are listed
        do { a->items.push_back(ParseTypedConst(t->elem)); } while (Accept(Tok::Comma));
    } else {
        // A record constant starts with every field at its zero value, so fields left out stay
        // zero.
        for (const RecordField& f : t->fields)
            a->items.push_back(std::make_unique<ConstExpr>(ZeroValue(f.type), f.type));
        size_t next = 0;
        while (tok_.kind == Tok::Ident) {
            int fl = tok_.line, fc = tok_.col;
            std::string name = ExpectIdent();
            std::string key = Lower(name);
            // The search starts just after the previously named field, so fields must appear in
            // declaration order. Fields may be skipped, but naming an earlier field again, or
            // repeating one, fails as undeclared.
            size_t i = next;
            while (i < t->fields.size() && Lower(t->fields[i].name) != key) ++i;
            if (i == t->fields.size())
                FailAt("Campo não declarado: '" + name + "' em " + t->name, fl, fc);
            Expect(Tok::Colon);
            a->items[i] = ParseTypedConst(t->fields[i].type);
            next = i + 1;
            if (!Accept(Tok::Semi)) break;
        }
    }
    Expect(Tok::RParen);
    return a;
}

// A field is read as an IndexExpr on the record whose constant index is the field's position, with
// valueArray set; the third field is index 2.
ExprP Compiler::FieldOf(ExprP rec, const std::string& name, int l, int c) {
    const Type* t = rec->type;
    std::string key = Lower(name);
    for (size_t i = 0; i < t->fields.size(); ++i) {
        if (Lower(t->fields[i].name) != key) continue;
        auto ix = std::make_unique<IndexExpr>();
        ix->idx = std::make_unique<ConstExpr>(Value::Int(static_cast<int64_t>(i)), types::Int64());
        ix->valueArray = true;
        ix->type = t->fields[i].type;
        ix->arr = std::move(rec);
        ix->line = l;
        ix->col = c;
        return ix;
    }
    FailAt("Campo não declarado: '" + name + "' em " + t->name, l, c);
}

// Resolves a name inside a record with. A method of the record is called with the with slot as
// Self, and a field is read through that slot. Methods are checked before fields, and null means
// the name is not a member.
ExprP Compiler::WithRecordField(const WithEntry& w, const std::string& key, int l, int c) {
    auto record = [&] {  // the record the with names, through its slot
        Sym tmp{Sym::Var};
        tmp.type = w.type;
        tmp.level = w.level;
        tmp.slot = w.slot;
        // byRef makes the slot refer to the record itself rather than hold a copy.
        tmp.byRef = w.byRef;
        return VarAccess(tmp, l, c);
    };
    if (ScriptFunc* fn = RecordMethod(w.type, key)) return CallRecordMethod(fn, record(), l, c);
    for (const RecordField& f : w.type->fields)
        if (Lower(f.name) == key) return FieldOf(record(), f.name, l, c);
    return nullptr;
}

// `with` on a record: when the record is in storage, the with slot refers to it so changes
// reach the record itself; a record value (a function's result) is kept in the slot.
bool Compiler::WithRecord(ExprP& e, BlockStmt& block, int l, int c) {
    // Returning false for a non-record lets ParseWith treat the expression as an object.
    if (e->type->k != TK::Record) return false;
    WithEntry w{nullptr, routine_->level, 0, e->type};
    w.byRef = e->Addressable();
    // A by-reference slot is Variant-typed and holds the reference; a by-value slot has the record
    // type.
    w.slot = NewSlot(w.byRef ? types::Variant() : e->type);
    Sym tmp{Sym::Var};
    tmp.type = w.byRef ? types::Variant() : e->type;
    tmp.level = w.level;
    tmp.slot = w.slot;
    if (w.byRef) {
        auto s = std::make_unique<BindRefStmt>();
        auto* ix = As<IndexExpr>(e.get());
        // elem marks an array element. When the array is dynamic, an extra slot holds a pin, which
        // ParseWith releases with an UnpinStmt after the body.
        s->elem = ix != nullptr;
        if (ix && ix->InDynamicArray()) {
            Sym pin{Sym::Var};
            pin.type = types::Variant();
            pin.level = w.level;
            pin.slot = NewSlot(pin.type);
            s->pin = VarAccess(pin, l, c);
        }
        s->target = std::move(e);
        s->holder = VarAccess(tmp, l, c);
        s->line = l;
        s->col = c;
        block.body.push_back(std::move(s));
    } else {
        auto a = std::make_unique<AssignStmt>();
        a->target = VarAccess(tmp, l, c);
        a->value = std::move(e);
        a->line = l;
        a->col = c;
        block.body.push_back(std::move(a));
    }
    // The entry is pushed here and removed by ParseWith through its pushed count.
    withs_.push_back(w);
    return true;
}

// +, - and * become union, difference and intersection. =, <>, <= and >= become comparisons, with
// <= meaning subset and >= meaning superset. Both sets must have elements of the same family. The
// result takes the type of the operand whose element is known, so [] + s has the type of s.
ExprP Compiler::SetBinary(Op op, ExprP a, ExprP b, int l, int c) {
    const Type* ta = a->type;
    const Type* tb = b->type;
    if (ta->k != TK::Set || tb->k != TK::Set || !SameFamily(ta->elem, tb->elem))
        FailAt("Tipos incompatíveis no operador " + std::string(TokName(TokenOf(op))) + ": '" +
                   ta->name + "' e '" + tb->name + "'",
               l, c);
    const Type* result = ta->elem ? ta : tb;
    ExprP r;
    if (op == Op::Add || op == Op::Sub || op == Op::Mul) {
        auto s = std::make_unique<SetOpExpr>();
        s->op = op == Op::Add   ? SetOpKind::Union
                : op == Op::Sub ? SetOpKind::Difference
                                : SetOpKind::Intersection;
        s->a = std::move(a);
        s->b = std::move(b);
        s->type = result;
        r = std::move(s);
    } else if (op == Op::Eq || op == Op::Ne || op == Op::Le || op == Op::Ge) {
        auto s = std::make_unique<SetCmpExpr>();
        s->op = op == Op::Eq   ? SetCmpKind::Eq
                : op == Op::Ne ? SetCmpKind::Ne
                : op == Op::Le ? SetCmpKind::Subset
                               : SetCmpKind::Superset;
        s->a = std::move(a);
        s->b = std::move(b);
        s->type = types::Boolean();
        r = std::move(s);
    } else {
        FailAt("Operador " + std::string(TokName(TokenOf(op))) + " não se aplica a conjuntos", l,
               c);
    }
    r->line = l;
    r->col = c;
    return r;
}

// [a, b..c]: a set when every element is an ordinal, else an open array of its values.
ExprP Compiler::ParseBracketed() {
    int l = tok_.line, c = tok_.col;
    Expect(Tok::LBrack);
    auto s = std::make_unique<SetCtorExpr>();
    bool ordinal = true, ranges = false;
    const Type* elem = nullptr;
    if (tok_.kind != Tok::RBrack) {
        do {
            SetCtorExpr::Item it;
            it.lo = ParseExpr();
            if (Accept(Tok::DotDot)) {
                it.hi = ParseExpr();
                ranges = true;
            }
            // elem is the type of the first item, and ordinal becomes false as soon as any item is
            // not ordinal.
            for (Expr* e : {it.lo.get(), it.hi.get()}) {
                if (!e) continue;
                if (!e->type->IsOrdinal()) ordinal = false;
                if (!elem) elem = e->type;
            }
            s->items.push_back(std::move(it));
        } while (Accept(Tok::Comma));
    }
    Expect(Tok::RBrack);
    if (!ordinal) {
        // A non-ordinal list that contains ranges fails. Without ranges it becomes an array of
        // Variant items, as in [1.5, 2.5].
        if (ranges) FailAt("Conjuntos só são aceitos depois de 'in'", l, c);
        auto a = std::make_unique<ArrayCtorExpr>();
        a->type = ArrayOfConst();
        for (auto& it : s->items) {
            int il = it.lo->line ? it.lo->line : l, ic = it.lo->line ? it.lo->col : c;
            a->items.push_back(Coerce(std::move(it.lo), types::Variant(), il, ic));
        }
        return a;
    }
    // A textual set keeps its string-like items as they are; items of any other set are coerced to
    // Int64.
    s->textual = elem && IsStrLike(elem);
    for (auto& it : s->items) {
        for (ExprP* e : {&it.lo, &it.hi}) {
            if (!*e) continue;
            if (!SameFamily((*e)->type, elem))
                FailAt("Tipos incompatíveis: '" + (*e)->type->name + "' e '" + elem->name + "'", l,
                       c);
            if (!s->textual) *e = Coerce(std::move(*e), types::Int64(), l, c);
        }
    }
    // An empty [] has no element type and is named plain 'set'; SameFamily lets it fit any set.
    Type t{TK::Set, elem ? "set of " + elem->name : "set"};
    t.elem = elem;
    s->type = NewType(std::move(t));
    s->line = l;
    s->col = c;
    return s;
}

// A constructor in brackets read where an array is expected (an open array argument, a
// dynamic array): the array of its elements, as before sets existed.
ExprP Compiler::SetLiteralAsArray(ExprP e, int l, int c) {
    // Expressions that are not set constructors pass through unchanged. A range item fails,
    // because the array has no form for it.
    auto* s = As<SetCtorExpr>(e.get());
    if (!s) return e;
    auto a = std::make_unique<ArrayCtorExpr>();
    a->type = ArrayOfConst();
    a->line = e->line;
    a->col = e->col;
    for (auto& it : s->items) {
        if (it.hi) FailAt("Conjuntos só são aceitos depois de 'in'", l, c);
        a->items.push_back(Coerce(std::move(it.lo), types::Variant(), l, c));
    }
    return a;
}

ExprP Compiler::SetIn(ExprP elem, int l, int c) {
    // Called after 'in', with the left operand already parsed. A Variant element skips the family
    // check and, like a string-like element, is tested as it is; other elements are coerced to
    // Int64.
    ExprP set = ParseSimple();
    if (set->type->k != TK::Set)
        FailAt("Esperado um conjunto depois de 'in' mas encontrado '" + set->type->name + "'", l,
               c);
    if (set->type->elem && !SameFamily(elem->type, set->type->elem) && elem->type->k != TK::Variant)
        FailAt("Tipos incompatíveis: '" + elem->type->name + "' e '" + set->type->name + "'", l, c);
    auto e = std::make_unique<SetInExpr>();
    e->textual = IsStrLike(elem->type) || elem->type->k == TK::Variant;
    if (!e->textual) elem = Coerce(std::move(elem), types::Int64(), l, c);
    e->elem = std::move(elem);
    e->set = std::move(set);
    e->type = types::Boolean();
    e->line = l;
    e->col = c;
    return e;
}

ExprP Compiler::TypeIntrinsic(const std::string& key, int l, int c) {
    bool highLow = key == "high" || key == "low";
    bool succPred = key == "succ" || key == "pred";
    bool include = key == "include" || key == "exclude";
    // Returns null unless key names one of these intrinsics. High, Low and SizeOf also accept a
    // lone type name as their argument.
    if (!highLow && !succPred && !include && key != "sizeof") return nullptr;
    Expect(Tok::LParen);
    const Type* t = nullptr;
    ExprP arg;
    if (tok_.kind == Tok::Ident && Peek().kind == Tok::RParen && !succPred && !include) {
        const Sym* s = LookupScopes(tok_.lower);
        // The identifier is taken as a type when no symbol has that name or the symbol is a type.
        // Otherwise the argument is parsed as an expression.
        if (!s || s->k == Sym::TypeS) t = FindType(tok_.lower);
        if (t) Next();
    }
    if (!t) arg = ParseExpr();
    if (include) {
        Expect(Tok::Comma);
        int el = tok_.line, ec = tok_.col;
        ExprP elem = ParseExpr();
        Expect(Tok::RParen);
        // Include and Exclude need a set variable and an element of the set's family, as in
        // Include(S, 3).
        if (!arg->Addressable() || arg->type->k != TK::Set)
            FailAt("'" + std::string(key == "include" ? "Include" : "Exclude") +
                       "' exige uma variável de conjunto",
                   l, c);
        if (!SameFamily(elem->type, arg->type->elem))
            FailAt("Tipos incompatíveis: '" + elem->type->name + "' e '" + arg->type->name + "'",
                   el, ec);
        auto e = std::make_unique<SetIncludeExpr>();
        e->exclude = key == "exclude";
        e->textual = IsStrLike(elem->type);
        if (!e->textual) elem = Coerce(std::move(elem), types::Int64(), el, ec);
        e->elem = std::move(elem);
        e->target = std::move(arg);
        e->type = types::Void();
        e->line = l;
        e->col = c;
        return e;
    }
    Expect(Tok::RParen);
    if (key == "sizeof") {
        const Type* of = t ? t : arg->type;
        // SizeOf always becomes a constant computed by SizeOfType.
        return std::make_unique<ConstExpr>(Value::Int(SizeOfType(of)), types::Integer());
    }
    if (succPred) {
        if (!arg->type->IsOrdinal())
            FailAt("'" + std::string(key == "succ" ? "Succ" : "Pred") + "' exige um ordinal", l, c);
        auto e = std::make_unique<SuccPredExpr>();
        e->delta = key == "succ" ? 1 : -1;
        e->type = arg->type;
        // Char and Boolean arguments keep their own type, and other ordinals are widened to Int64.
        // The result keeps the argument's type, and Fold may reduce a constant argument.
        e->e = arg->type->k == TK::Char || arg->type->k == TK::Bool
                   ? std::move(arg)
                   : Coerce(std::move(arg), types::Int64(), l, c);
        e->line = l;
        e->col = c;
        return Fold(std::move(e));
    }
    // High and Low
    const Type* of = t ? t : arg->type;
    bool high = key == "high";
    // High and Low of a static array are its declared bounds, so array[1..5] gives 5 and 1.
    if (of->k == TK::SArr) {
        return std::make_unique<ConstExpr>(Value::Int(high ? of->hi : of->lo), types::Integer());
    }
    int64_t lo, hi;
    // Ordinal types, with strings excluded, become the end of their range in their own type: 255
    // for 8 bits unsigned, character 65535 for Char, True for High of Boolean.
    if (of->k != TK::Str && OrdinalRange(of, lo, hi)) {
        int64_t v = high ? hi : lo;
        Value cv = of->k == TK::Char   ? CharValue(static_cast<char32_t>(v))
                   : of->k == TK::Bool ? Value::Bool(v != 0)
                                       : Value::Int(v);
        return std::make_unique<ConstExpr>(std::move(cv), of);
    }
    // Any other type needs a value, such as a string or a dynamic array, whose bound is left to
    // HighLowExpr.
    if (!arg) FailAt("'High'/'Low' não se aplicam ao tipo '" + of->name + "'", l, c);
    auto e = std::make_unique<HighLowExpr>();
    e->e = std::move(arg);
    e->high = high;
    e->type = types::Integer();
    return e;
}

}  // namespace qv::script::compiling
