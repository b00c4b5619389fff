// Evaluation of the generic nodes that are not templates (node_impl.h).
#include "script/node_impl.h"

namespace qv::script {

const char* NameOf(ExprKind k) {
    switch (k) {
#define QV_KIND_NAME(name) \
    case ExprKind::name: return #name;
        QV_EXPR_NODES(QV_KIND_NAME)
    }
    return "?";
}
#undef QV_KIND_NAME
const char* NameOf(StmtKind k) {
    switch (k) {
#define QV_KIND_NAME(name) \
    case StmtKind::name: return #name;
        QV_STMT_NODES(QV_KIND_NAME)
#undef QV_KIND_NAME
    }
    return "?";
}
const char* NameOf(Op op) {
    switch (op) {
#define QV_OP_NAME(name, tok, cls, prec) \
    case Op::name: return #name;
        QV_BINARY_OPS(QV_OP_NAME)
#undef QV_OP_NAME
    }
    return "?";
}

// ---- constants and variables ---------------------------------------------------------------

Value ConstExpr::Eval(Frame&) { return v; }
int64_t ConstExpr::EvalInt(Frame&) { return v.kind() == VK::Int ? v.i() : v.AsInt(); }
double ConstExpr::EvalFloat(Frame&) { return v.kind() == VK::Float ? v.d() : v.AsFloat(); }
bool ConstExpr::EvalBool(Frame&) { return v.kind() == VK::Bool ? v.b() : v.AsBool(); }

VarExpr::VarExpr(Where w, int s, int h, bool ref, const Type* t)
    : where(w), byRef(ref), slot(s), hops(h) {
    type = t;
    intFast = t->k == TK::Int || t->k == TK::Enum;
    floatFast = t->k == TK::Float || t->k == TK::Date;
    boolFast = t->k == TK::Bool;
}

Value* VarExpr::Ref(Frame& f) {
    Value* p;
    if (where == Where::Local) {
        assert(f.Holds(slot) && "a local slot within its frame");
        p = &f.v[slot];
    } else if (where == Where::Global) {
        assert(slot >= 0 && static_cast<size_t>(slot) < f.x->globalCount && "a global slot");
        p = &f.x->globals[slot];
    } else {
        Frame* fr = &f;
        for (int i = 0; i < hops; ++i) fr = fr->up;
        assert(fr && fr->Holds(slot) && "an outer routine's slot within its frame");
        p = &fr->v[slot];
    }
    assert((!byRef || p->kind() == VK::Ref) && "a var parameter's slot holds a reference");
    return byRef ? p->p() : p;
}
Value VarExpr::Eval(Frame& f) { return *Ref(f); }
int64_t VarExpr::EvalInt(Frame& f) {
    Value* p = Ref(f);
    return intFast ? p->i() : p->AsInt();
}
double VarExpr::EvalFloat(Frame& f) {
    Value* p = Ref(f);
    if (floatFast) return p->d();
    if (intFast) return static_cast<double>(p->i());
    return p->AsFloat();
}
bool VarExpr::EvalBool(Frame& f) {
    Value* p = Ref(f);
    return boolFast ? p->b() : p->AsBool();
}

// ---- conversions ---------------------------------------------------------------------------

Value ToIntExpr::Eval(Frame& f) { return Value::Int(EvalInt(f)); }
int64_t ToIntExpr::EvalInt(Frame& f) {
    if (e->type->k == TK::Float || e->type->k == TK::Date) {
        double d = std::nearbyint(e->EvalFloat(f));
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw EInvalidCast("Valor fora do intervalo de inteiros");
        return static_cast<int64_t>(d);
    }
    return e->EvalInt(f);
}
double ToIntExpr::EvalFloat(Frame& f) { return static_cast<double>(EvalInt(f)); }

Value ToFloatExpr::Eval(Frame& f) {
    double d = e->EvalFloat(f);
    return type->k == TK::Date ? Value::Date(d) : Value::Float(d);
}
double ToFloatExpr::EvalFloat(Frame& f) { return e->EvalFloat(f); }

Value ToCurrExpr::Eval(Frame& f) { return Value::CurrScaled(e->Eval(f).AsCurrScaled()); }

Value ToBoolExpr::Eval(Frame& f) { return Value::Bool(e->EvalBool(f)); }
bool ToBoolExpr::EvalBool(Frame& f) { return e->EvalBool(f); }

Value ToStrExpr::Eval(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Str || v.kind() == VK::Empty) return v;
    if (v.kind() == VK::Int && e->type->k == TK::Char)
        return CharValue(static_cast<char32_t>(v.i()));
    return Value::Str(v.AsString());
}

Value ToCharExpr::Eval(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Int) return CharValue(static_cast<char32_t>(v.i()));
    if (v.kind() == VK::Str) {
        if (v.s()->Length() == 1) return v;
        if (v.s()->Length() == 0) return CharValue(0);
        return CharValue(v.s()->At(1));
    }
    std::string s = v.AsString();
    size_t p = 0;
    return CharValue(s.empty() ? 0 : NextCodePoint(s, p));
}

Value ToVariantExpr::Eval(Frame& f) { return e->Eval(f); }

Value ToObjExpr::Eval(Frame& f) { return ConvertTo(e->Eval(f), type, *f.x); }

// ---- operators -----------------------------------------------------------------------------

int64_t CurrMul(int64_t x, int64_t y) {
    __int128 p = static_cast<__int128>(x) * y;
    __int128 q = p / 10000, r = p % 10000;
    if (r * 2 > 10000 || (r * 2 == 10000 && (q & 1)))
        ++q;
    else if (r * 2 < -10000 || (r * 2 == -10000 && (q & 1)))
        --q;
    return static_cast<int64_t>(q);
}

bool AndExpr::EvalBool(Frame& f) { return a->EvalBool(f) && b->EvalBool(f); }
Value AndExpr::Eval(Frame& f) { return Value::Bool(EvalBool(f)); }
bool OrExpr::EvalBool(Frame& f) { return a->EvalBool(f) || b->EvalBool(f); }
Value OrExpr::Eval(Frame& f) { return Value::Bool(EvalBool(f)); }
bool XorExpr::EvalBool(Frame& f) { return a->EvalBool(f) != b->EvalBool(f); }
Value XorExpr::Eval(Frame& f) { return Value::Bool(EvalBool(f)); }

Value ConcatExpr::Eval(Frame& f) {
    Value x = a->Eval(f);
    Value y = b->Eval(f);
    if (y.kind() != VK::Str) return x.kind() == VK::Str ? x : Value();
    if (x.kind() != VK::Str) return y;
    CheckTextSize(x.s()->s.size() + y.s()->s.size());
    std::string s;
    s.reserve(x.s()->s.size() + y.s()->s.size());
    s += x.s()->s;
    s += y.s()->s;
    Value r = Value::Str(std::move(s));
    if (x.s()->ascii == 1 && y.s()->ascii == 1) r.s()->ascii = 1;
    return r;
}

Value VarBin::Eval(Frame& f) {
    if (binop == Op::And || binop == Op::Or) {
        Value x = a->Eval(f);
        if (x.kind() == VK::Bool) {
            if (binop == Op::And && !x.b()) return x;
            if (binop == Op::Or && x.b()) return x;
            Value y = b->Eval(f);
            if (y.kind() == VK::Bool || y.kind() == VK::Str) return Value::Bool(y.AsBool());
            return VariantArith(binop, x, y);
        }
        return VariantArith(binop, x, b->Eval(f));
    }
    Value x = a->Eval(f);
    return VariantArith(binop, x, b->Eval(f));
}

bool NotBoolExpr::EvalBool(Frame& f) { return !a->EvalBool(f); }
Value NotBoolExpr::Eval(Frame& f) { return Value::Bool(EvalBool(f)); }
int64_t NotIntExpr::EvalInt(Frame& f) { return ~a->EvalInt(f); }
Value NotIntExpr::Eval(Frame& f) { return Value::Int(EvalInt(f)); }

Value NotVarExpr::Eval(Frame& f) {
    Value v = a->Eval(f);
    if (v.kind() == VK::Bool) return Value::Bool(!v.b());
    if (v.kind() == VK::Str) {
        int64_t i;
        if (!ParseIntText(v.StrView(), i)) return Value::Bool(!v.AsBool());
        return Value::Int(~i);
    }
    return Value::Int(~v.AsInt());
}

int64_t NegExpr::EvalInt(Frame& f) {
    return static_cast<int64_t>(0 - static_cast<uint64_t>(a->EvalInt(f)));
}
double NegExpr::EvalFloat(Frame& f) {
    if (type->k == TK::Int) return static_cast<double>(EvalInt(f));
    return -a->EvalFloat(f);
}
Value NegExpr::Eval(Frame& f) {
    if (type->k == TK::Int) return Value::Int(EvalInt(f));
    Value v = a->Eval(f);
    switch (v.kind()) {
        case VK::Int: return Value::Int(static_cast<int64_t>(0 - static_cast<uint64_t>(v.i())));
        case VK::Curr: return Value::CurrScaled(-v.i());
        case VK::Float: return Value::Float(-v.d());
        case VK::Date: return Value::Date(-v.d());
        case VK::Null: return v;
        default: {
            double d = v.AsFloat();
            if (d == std::trunc(d) && std::fabs(d) < 9e18)
                return Value::Int(-static_cast<int64_t>(d));
            return Value::Float(-d);
        }
    }
}

// ---- statements ----------------------------------------------------------------------------

void PlaceError(Exec& x, const Stmt* s) {
    if (x.errorPlaced) return;
    x.errorPlaced = true;
    x.line = s->line;
    x.col = s->col;
}

Flow ExprStmt::Run(Frame& f) {
    Mark(this, *f.x);
    e->Eval(f);
    return Flow::Normal;
}

Flow AssignStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Value v = value->Eval(f);
    *target->Ref(f) = std::move(v);
    return Flow::Normal;
}

Flow AssignIntStmt::Run(Frame& f) {
    Mark(this, *f.x);
    int64_t v = value->EvalInt(f);
    target->Ref(f)->i() = bits < 64 ? NarrowInt(v, bits, isUnsigned) : v;
    return Flow::Normal;
}

Flow AssignFloatStmt::Run(Frame& f) {
    Mark(this, *f.x);
    double v = value->EvalFloat(f);
    *target->Ref(f) = date ? Value::Date(v) : Value::Float(v);
    return Flow::Normal;
}

namespace {
void AppendTo(Value* p, const Value* vals, size_t n, size_t add, bool ascii) {
    StrRep* r = p->MutableStr();
    CheckTextSize(r->s.size() + add);
    ascii = ascii && r->IsAscii();
    for (size_t i = 0; i < n; ++i)
        if (vals[i].kind() == VK::Str) r->s += vals[i].s()->s;
    delete r->wide;
    r->wide = nullptr;
    r->ascii = ascii ? 1 : 0;
}
}  // namespace

Flow AppendStmt::Run(Frame& f) {
    Mark(this, *f.x);
    if (pieces.size() == 1) {
        Value v = pieces[0]->Eval(f);
        if (v.kind() != VK::Str) return Flow::Normal;
        StrRep* r = target->Ref(f)->MutableStr();
        CheckTextSize(r->s.size() + v.s()->s.size());
        bool ascii = r->IsAscii() && v.s()->IsAscii();
        r->s += v.s()->s;
        delete r->wide;
        r->wide = nullptr;
        r->ascii = ascii ? 1 : 0;
        return Flow::Normal;
    }
    // every piece is read before the target changes, as the joined value would be
    std::vector<Value> vals(pieces.size());
    size_t add = 0;
    bool ascii = true;
    for (size_t i = 0; i < pieces.size(); ++i) {
        vals[i] = pieces[i]->Eval(f);
        if (vals[i].kind() != VK::Str) continue;
        add += vals[i].s()->s.size();
        ascii = ascii && vals[i].s()->IsAscii();
    }
    if (add) AppendTo(target->Ref(f), vals.data(), vals.size(), add, ascii);
    return Flow::Normal;
}

Flow BlockStmt::Run(Frame& f) {
    for (auto& s : body) {
        Flow fl = RunChild(s.get(), f);
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

Flow IfStmt::Run(Frame& f) {
    return RunTested(f, [&] { return cond->EvalBool(f); });
}

Flow WhileStmt::Run(Frame& f) {
    return RunTested(f, [&] { return cond->EvalBool(f); });
}

Flow RepeatStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Exec& x = *f.x;
    do {
        if (x.steps >= 0) x.Step();
        Flow fl = RunChild(body.get(), f);
        if (fl == Flow::Break) break;
        if (fl == Flow::Exit) return fl;
    } while (!cond->EvalBool(f));
    return Flow::Normal;
}

namespace {
int64_t OrdinalOf(const Value& v) {
    if (v.kind() == VK::Str) return v.s()->Length() ? v.s()->At(1) : 0;
    return v.AsInt();
}
}  // namespace

Flow ForStmt::Run(Frame& f) {
    Mark(this, *f.x);
    int64_t a, b;
    if (charVar) {
        a = OrdinalOf(from->Eval(f));
        b = OrdinalOf(to->Eval(f));
    } else {
        a = from->EvalInt(f);
        b = to->EvalInt(f);
    }
    if (down ? a < b : a > b) return Flow::Normal;
    Exec& x = *f.x;
    if (localSlot >= 0) {
        Value* p = &f.v[localSlot];
        for (int64_t i = a;; down ? --i : ++i) {
            if (x.steps >= 0) x.Step();
            p->i() = i;
            if (body) {
                Flow fl = RunChild(body.get(), f);
                if (fl == Flow::Break) break;
                if (fl == Flow::Exit) return fl;
            }
            if (i == b) break;
        }
        return Flow::Normal;
    }
    for (int64_t i = a;; down ? --i : ++i) {
        if (x.steps >= 0) x.Step();
        Value* p = var->Ref(f);
        if (charVar)
            *p = CharValue(static_cast<char32_t>(i));
        else if (p->kind() == VK::Int)
            p->i() = i;
        else
            *p = Value::Int(i);
        if (body) {
            Flow fl = RunChild(body.get(), f);
            if (fl == Flow::Break) break;
            if (fl == Flow::Exit) return fl;
        }
        if (i == b) break;
    }
    return Flow::Normal;
}

Flow CaseStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Value v = sel->Eval(f);
    for (auto& br : branches)
        for (auto& l : br.labels) {
            bool hit = l.range ? CompareValues(v, l.lo) >= 0 && CompareValues(v, l.hi) <= 0
                               : CompareValues(v, l.lo) == 0;
            if (hit) return br.body ? RunChild(br.body.get(), f) : Flow::Normal;
        }
    return els ? RunChild(els.get(), f) : Flow::Normal;
}

Flow FlowStmt::Run(Frame& f) {
    Mark(this, *f.x);
    return flow;
}

}  // namespace qv::script
