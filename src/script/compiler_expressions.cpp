// Expressions: folding, coercion, operators and their typing.
#include "script/compiler_impl.h"

namespace qv::script::compiling {

// Pre-evaluates a foldable, non-constant node once at compile time. It replaces the node with a
// ConstExpr of the same type and position. Constants, and nodes that do not report themselves
// foldable, are returned unchanged.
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

// Returns e converted to `to`, reporting any refused conversion at (l, c). Each case does one of
// three things: hands e back as it is, retypes it in place, or wraps it in a conversion node.
// Wrapped nodes are positioned and folded at the end.
ExprP Compiler::Coerce(ExprP e, const Type* to, int l, int c) {
    // A set constructor such as [1, 2] aimed at anything but a set type is rebuilt as an array
    // literal first.
    if (e->kind == ExprKind::SetCtor && to->k != TK::Set) e = SetLiteralAsArray(std::move(e), l, c);
    const Type* from = e->type;
    if (from == to) return e;
    auto mismatch = [&]() -> ExprP {
        FailAt("Tipos incompatíveis: '" +
                   (from->name.empty() ? std::string("procedimento") : from->name) + "' e '" +
                   to->name + "'",
               l, c);
    };
    if (to->k == TK::Proc) return CoerceProc(std::move(e), to, l, c);
    // A routine value meeting a target that is neither a routine nor a variant is treated as a
    // call with no arguments. If the result is still a routine, the types do not match.
    if (from->k == TK::Proc && to->k != TK::Variant) {
        e = CalledIfProc(std::move(e), l, c);
        from = e->type;
        if (from == to) return e;
        if (from->k == TK::Proc) mismatch();
    }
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
            // An integer-like source passes unchanged when the target is Int, or when the source
            // is itself Int or Enum. So an integer flows into an enumeration without a node. Two
            // enum types are refused only when they are distinct and differently named.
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
            // Booleans and characters become integers through ToIntExpr, but never enumerations.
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
            // Float to Float and Date to Date pass unchanged. Float to DateTime, or the reverse,
            // still gets a ToFloatExpr typed as the target.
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
            // A Char is accepted where a string is expected, without any conversion node.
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
            // nil takes the class type in place. Two classes match when either inherits from the
            // other, so both upcasts and downcasts compile. A variant is converted by ToObjExpr.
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
            // Arrays of the same kind match when their elements are the same type or merely the
            // same kind. Static arrays must also have identical bounds. Example: array[1..3] of
            // Integer does not match array[0..2] of Integer.
            if (from->k == to->k && from->elem && to->elem &&
                (from->elem == to->elem || from->elem->k == to->elem->k) &&
                (to->k == TK::DArr || (from->lo == to->lo && from->hi == to->hi)))
                return e;
            if (to == ArrayOfConst() && from->k == TK::DArr) return e;
            if (to->k == TK::DArr && from->k == TK::DArr && from->elem == types::Variant())
                return e;
            if (from->k == TK::Variant) return e;
            // nil becomes an empty Value() constant typed as the dynamic array.
            if (to->k == TK::DArr && from == types::Nil())  // nil: the empty dynamic array
                return std::make_unique<ConstExpr>(Value(), to);
            return mismatch();
        case TK::Set:
            if (from->k != TK::Set) return mismatch();
            if (!from->elem) {  // []
                e->type = to;
                return e;
            }
            // Two non-empty sets match in two cases: both element types are string-like or neither
            // is, and both are enums of the same name or neither is an enum. Only a set
            // constructor is retyped; any other set expression keeps its own type.
            if (IsStrLike(from->elem) == IsStrLike(to->elem) &&
                (from->elem->k == TK::Enum) == (to->elem->k == TK::Enum) &&
                (from->elem->k != TK::Enum || from->elem->name == to->elem->name)) {
                if (e->kind == ExprKind::SetCtor) e->type = to;
                return e;
            }
            return mismatch();
        default: return mismatch();
    }
    // Only conversion nodes reach this point. They take the position of the conversion site and
    // are folded, so converting a constant gives a constant whenever the node is foldable.
    out->line = l;
    out->col = c;
    return Fold(std::move(out));
}

// Top of the precedence ladder. ParseExpr takes relational operators, in and is; ParseSimple takes
// adding operators; ParseTerm takes multiplying operators and as; ParseFactor takes single
// operands. Each level loops left to right, so `a < b = c` parses as `(a < b) = c`.
ExprP Compiler::ParseExpr() {
    Depth d(*this);
    Chain chain(*this);
    ExprP a = ParseSimple();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Relational) {
            Next();
            chain.Link(l, c);
            a = Binary(o, std::move(a), ParseSimple(), l, c);
        } else if (op == Tok::KwIn) {
            Next();
            chain.Link(l, c);
            a = ParseIn(std::move(a));
        } else if (op == Tok::KwIs) {
            Next();
            chain.Link(l, c);
            // `x is T` requires T to be a declared class; its node is always Boolean.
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

// Two forms. Without '[', the right side is a set-valued expression handled by SetIn. With a
// literal list, each item is a value or a lo..hi range tested directly. Text and variant elements
// are compared as they are; otherwise the element and every bound are coerced to Int64, with
// errors placed at the '['.
ExprP Compiler::ParseIn(ExprP elem) {
    int l = tok_.line, c = tok_.col;
    if (tok_.kind != Tok::LBrack) return SetIn(std::move(elem), l, c);
    Next();
    auto e = std::make_unique<InSetExpr>();
    e->type = types::Boolean();
    e->textual = IsStrLike(elem->type) || elem->type->k == TK::Variant;
    if (!e->textual) elem = Coerce(std::move(elem), types::Int64(), l, c);
    e->elem = std::move(elem);
    // An empty list such as `x in []` leaves items empty.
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
    Chain chain(*this);
    ExprP a = ParseTerm();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Adding) {
            Next();
            chain.Link(l, c);
            a = Binary(o, std::move(a), ParseTerm(), l, c);
        } else {
            return a;
        }
    }
}

ExprP Compiler::ParseTerm() {
    Chain chain(*this);
    ExprP a = ParseFactor();
    for (;;) {
        Tok op = tok_.kind;
        int l = tok_.line, c = tok_.col;
        Op o;
        if (OpOfToken(op, o) && PrecOf(o) == Prec::Multiplying) {
            Next();
            chain.Link(l, c);
            a = Binary(o, std::move(a), ParseFactor(), l, c);
        } else if (op == Tok::KwAs) {
            Next();
            chain.Link(l, c);
            // `as` sits at the multiplying level, and its node takes the class's type. Selectors
            // run on the cast node, so a following member access or index applies to the cast
            // result.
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

// Parses one operand: a literal, nil, a parenthesised expression, not, a unary sign, a bracketed
// literal, '@' or a designator.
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
            // An empty string literal becomes the default Value(). A literal of exactly one UTF-8
            // code point becomes a Char constant built from that code point. So a one-character
            // literal is typed Char, and longer ones are typed String.
            Value v = tok_.text.empty() ? Value() : Value::Str(tok_.text);
            bool one = Utf8Length(tok_.text) == 1;
            if (one)
                v = CharValue([&] {
                    size_t p = 0;
                    return NextCodePoint(tok_.text, p);
                }());
            e = std::make_unique<ConstExpr>(std::move(v), one ? types::Char() : types::String());
            Next();
            // A string or char literal may be indexed right away, as in 'abc'[2].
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
            // 'not' is logical on Booleans, bitwise on integer-like operands and handled by a
            // variant node on variants. The result is folded, so `not True` becomes a constant.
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
            // Unary plus only checks that the operand is numeric or a variant, then returns it
            // unchanged.
            if (!neg) return a;
            if (auto* k = As<ConstExpr>(a.get())) {
                if (k->v.kind() == VK::Int) {
                    // Integer constants are negated in place. Going through uint64_t wraps instead
                    // of overflowing, so 5 becomes -5 and INT64_MIN stays INT64_MIN.
                    k->v.i() = static_cast<int64_t>(0 - static_cast<uint64_t>(k->v.i()));
                    return a;
                }
            }
            // Other operands, including float constants, get a NegExpr, which folds to a constant
            // when possible.
            e = Fold(std::make_unique<NegExpr>(std::move(a)));
            break;
        }
        case Tok::LBrack: e = ParseSetOrArray(); break;
        case Tok::At: e = ParseAddressOf(); break;
        case Tok::Ident: e = ParseDesignator(); break;
        default: Fail("Expressão esperada mas encontrado " + Shown());
    }
    // The position is set only when the inner parse left none, so nodes that record their own
    // operator position keep it.
    if (!e->line) {
        e->line = l;
        e->col = c;
    }
    return e;
}

ExprP Compiler::ParseSetOrArray() { return ParseBracketed(); }

// ---- binary operators: typing, then the node ------------------------------------------------

namespace {

// IsObj counts nil as an object, so nil can be compared with class values.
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
    // Null means each operand keeps its own type and the node works on it as it is.
    const Type* operands = nullptr;
};

// Types arithmetic operators, and the order of tests matters. String concatenation is checked
// before numbers, '/' is settled entirely before integer arithmetic, and integer-like pairs come
// before general numeric ones. Example: Integer / Integer gives Float, while Integer * Integer
// gives Int64 with both operands converted to Int64.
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
        // Currency wins only when no Float or Date is involved, so Currency * Float is Float. A
        // DateTime result needs exactly one Date operand and an operator other than '*'. So Date +
        // Integer is DateTime, Date - Date is Float, and Date * 2 is Float.
        if ((ta->k == TK::Curr || tb->k == TK::Curr) && !floats)
            return {Family::Curr, types::Currency()};
        // a date plus or minus a number is a date
        bool date = (ta->k == TK::Date) != (tb->k == TK::Date) && op != Op::Mul;
        return {Family::Float, date ? types::DateTime() : types::Float()};
    }
    auto mixes = [](const Type* t) {
        return IsNumeric(t) || IsStrLike(t) || t->k == TK::Variant || t->k == TK::Bool;
    };
    // Other mixes of numbers, strings, Booleans and variants are computed at run time as variants,
    // such as String + Integer. Two Booleans are refused.
    if (!mixes(ta) || !mixes(tb) || (ta->k == TK::Bool && tb->k == TK::Bool)) return {};
    return {Family::Variant, types::Variant()};
}

// The operators classed IntOnly accept integers, strings and variants alike. Both operands are
// coerced to Int64 before the node is built, so a string operand goes through ToIntExpr.
Typing TypeIntOnly(const Type* ta, const Type* tb) {
    auto fits = [](const Type* t) { return IsIntLike(t) || t->k == TK::Variant || IsStrLike(t); };
    if (!fits(ta) || !fits(tb)) return {};
    return {Family::Int, types::Int64(), types::Int64()};
}

// Two Booleans give logical operators, and two integer-like operands give bitwise Int ones. A
// Boolean paired with an integer or variant works as follows: and/or coerce both sides to Boolean,
// while xor falls back to a variant node, as do pairs without any Boolean.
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

// Every accepted comparison yields Boolean; the family decides how operands are compared.
// Integer-like pairs compare as integers, other numeric pairs without Currency as floats, then
// strings, then Booleans. Routines against routines or nil, and objects against objects or nil,
// allow only = and <>. Anything else, Currency included, uses VarCmp when each side qualifies.
Typing TypeCompare(Op op, const Type* ta, const Type* tb) {
    const Type* b = types::Boolean();
    if (IsIntLike(ta) && IsIntLike(tb)) return {Family::IntCmp, b};
    if (IsNumeric(ta) && IsNumeric(tb) && ta->k != TK::Curr && tb->k != TK::Curr)
        return {Family::FloatCmp, b};
    if (IsStrLike(ta) && IsStrLike(tb)) return {Family::StrCmp, b};
    if (ta->k == TK::Bool && tb->k == TK::Bool) return {Family::BoolCmp, b};
    bool pa = ta->k == TK::Proc, pb = tb->k == TK::Proc;
    if ((pa || pb) && (pa || ta->k == TK::Nil) && (pb || tb->k == TK::Nil)) {
        if (op != Op::Eq && op != Op::Ne) return {};
        return {Family::VarCmp, b};
    }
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

// Void operands are refused before dispatching on the operator's class.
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
    // WithOp passes the lambda an object whose type carries the operator as a compile-time
    // constant. So each family instantiates, through if constexpr, only the templates its
    // operators support. When the family does not support the operator, or is None, control leaves
    // the switch and the lambda returns nullptr.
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
    // a function without arguments reached through a procedural value, beside a non-routine
    if ((a->type->k == TK::Proc) != (b->type->k == TK::Proc)) {
        // When only one side is a routine value, it is called with no arguments unless the other
        // side is nil. So `f = nil` compares the routine value itself, while `f + 1` uses its
        // result.
        if (a->type->k == TK::Proc && b->type->k != TK::Nil) a = CalledIfProc(std::move(a), l, c);
        if (b->type->k == TK::Proc && a->type->k != TK::Nil) b = CalledIfProc(std::move(b), l, c);
    }
    // Shift32 is tried first, and when it returns a node that node is the result. Sets then go to
    // SetBinary before typing, because TypeBinary has no rules for sets.
    if (ExprP s = Shift32(op, a, b, l, c)) return s;
    const Type* ta = a->type;
    const Type* tb = b->type;
    if (ta->k == TK::Set || tb->k == TK::Set)
        return SetBinary(op, std::move(a), std::move(b), l, c);
    Typing t = TypeBinary(op, ta, tb);
    if (t.family == Family::None)
        FailAt("Tipos incompatíveis no operador " + std::string(TokName(TokenOf(op))) + ": '" +
                   ta->name + "' e '" + tb->name + "'",
               l, c);
    // Operands are converted only when the typing names a common type, such as Int64 for the Int
    // family.
    if (t.operands) {
        a = Coerce(std::move(a), t.operands, l, c);
        b = Coerce(std::move(b), t.operands, l, c);
    }
    ExprP r = MakeBinaryNode(op, t, std::move(a), std::move(b));
    r->line = l;
    r->col = c;
    // The node is folded first and only then passed to Fast.
    return Fast(Fold(std::move(r)));
}

// Chooses where a variable lives. A symbol at the current routine's level is a local slot, one at
// level 0 is a global slot, and any other is in an outer frame reached by the level difference.
// Example: a symbol declared at level 1 and read in a routine at level 3 becomes Outer with
// distance 2. The current level is tested before level 0.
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

}  // namespace qv::script::compiling
