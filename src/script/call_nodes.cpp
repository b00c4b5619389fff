/*
 * Runs the script interpreter's nodes for calls, object access, array and string indexing,
 * exceptions and intrinsics, all against the shared `Exec` state reached through each `Frame`. A
 * script call takes `nslots` slots on the `Exec` stack, puts its arguments and the routine's zero
 * values there, and runs the body in a new frame; a guard clears those slots and undoes the depth
 * and pin counts on every exit. Var arguments that point into arrays are pinned, so a block they
 * address outlives any resize made while the call runs. Indexes are read before an address is
 * taken, and an address is never held across script code. The try statements save and restore the
 * stack pointer, the depth, the stack of errors being handled and the error-position flag, and a
 * stop request always passes through them.
 */
#include "script/call_nodes.h"

#include <algorithm>

namespace qv::script {

namespace {

// One shared single-character string for each code point below 128; the destructor drops the
// table's own reference and deletes a rep only when no value still shares it.
struct CharTable {
    StrRep* reps[128];
    CharTable() {
        for (int i = 0; i < 128; ++i) {
            reps[i] = new StrRep(std::string(1, static_cast<char>(i)));
            reps[i]->ascii = 1;
        }
    }
    ~CharTable() {
        for (auto* r : reps)
            if (--r->rc == 0) delete r;
    }
};

// Follows one reference and returns the object, or throws through `CheckObject`; a value that is
// not an object is reported as nil.
ObjRef* ObjectOf(const Value& v, const std::string& member) {
    const Value& r = v.kind() == VK::Ref ? *v.p() : v;
    ObjRef* o = r.kind() == VK::Obj ? r.o() : nullptr;
    CheckObject(o, member);
    return o;
}

// Evaluates the arguments into `vals` (var arguments as references).
struct ArgBuffer {
    // Up to 6 arguments fit in `small` with no heap allocation; more go to `big`, and `data`
    // points at whichever one is in use.
    Value small[6];
    std::vector<Value> big;
    Value* data;
    ArgBuffer(std::vector<ExprP>& args, Frame& f) : scope(*f.x) {
        size_t n = args.size();
        if (n > 6) {
            big.resize(n);
            data = big.data();
        } else
            data = small;
        for (size_t i = 0; i < n; ++i) {
            auto* r = As<RefArgExpr>(args[i].get());
            // Element or field var arguments get a pinned reference, and `holds` keeps a dynamic
            // array they point into; plain var arguments take the variable's own address.
            if (r && r->elem) {
                holds.emplace_back();
                data[i] = r->EvalPinned(f, holds.back());
            } else {
                data[i] = args[i]->Eval(f);
            }
        }
    }
    // Var arguments into arrays and records stay valid while the later arguments run.
    PinScope scope;
    std::vector<Value> holds;
};

}  // namespace

// Code points below 128 share the per-thread table's reps, so Chr(65) does not allocate a new
// string, and the table's reference counts are used by one thread only; other code points become a
// `Char` value.
Value CharValue(char32_t c) {
    if (c < 128) {
        thread_local CharTable table;
        return Value::Str(table.reps[c]);
    }
    return Value::Char(c);
}

// Nil and already-freed objects raise different access-violation messages, each naming the member
// being accessed.
void CheckObject(ObjRef* o, const std::string& member) {
    if (!o) throw EAccessViolation("Objeto não atribuído (nil) ao acessar '" + member + "'");
    if (o->freed) throw EAccessViolation("Objeto já liberado ao acessar '" + member + "'");
}

// ---- calls ---------------------------------------------------------------------------------

RefArgExpr::RefArgExpr(ExprP inner) : e(std::move(inner)) {
    // Any index expression counts as an element; `pins` is set only when the element lies in a
    // dynamic array, as `InDynamicArray` decides.
    type = e->type;
    auto* ix = As<IndexExpr>(e.get());
    elem = ix != nullptr;
    pins = ix && ix->InDynamicArray();
}

Value RefArgExpr::Eval(Frame& f) { return Value::Ref(e->Ref(f)); }

// Valid only when `elem` is set, because `e` is cast to `IndexExpr` without a check.
Value RefArgExpr::EvalPinned(Frame& f, Value& pin) {
    return Value::Ref(static_cast<IndexExpr*>(e.get())->PinnedRef(f, pin));
}

// Stores the routine's result, when `Exit` has one, before the `Exit` flow unwinds to the call.
Flow ExitStmt::Run(Frame& f) {
    Mark(this, *f.x);
    if (value) f.v[resultSlot] = value->Eval(f);
    return Flow::Exit;
}

// One mode per argument: var arguments are pinned when they lie in a dynamic array and are element
// references otherwise; value arguments of static type Int or Enum, Float or Date skip the generic
// `Value` path.
void ScriptCallExpr::PrepareArgs() {
    argModes.clear();
    for (auto& a : args) {
        ArgMode m = ArgMode::Value;
        if (auto* r = As<RefArgExpr>(a.get())) {
            if (r->pins)
                m = ArgMode::PinnedRef;
            else if (r->elem)
                m = ArgMode::ElemRef;
        } else {
            TK k = a->type->k;
            if (k == TK::Int || k == TK::Enum)
                m = ArgMode::Int;
            else if (k == TK::Float)
                m = ArgMode::Float;
            else if (k == TK::Date)
                m = ArgMode::Date;
        }
        argModes.push_back(m);
    }
}

[[noreturn, gnu::cold]] static void NilRoutineCalled() {
    throw EAccessViolation("Violação de acesso: chamada de rotina não atribuída (nil)");
}

// Reads the callee in place when `Ref` gives an address, or evaluates it into `v` otherwise; it
// follows one reference, and a nil or non-routine value raises an access violation.
ScriptFunc* ScriptCallExpr::CalleeOf(Frame& f) {
    const Value* p = callee->Ref(f);  // a field or element is read in place
    Value v;
    if (!p) {
        v = callee->Eval(f);
        p = &v;
    }
    if (p->kind() == VK::Ref) p = p->p();
    if (p->kind() != VK::Proc || !p->fn()) NilRoutineCalled();
    return p->fn();
}

// A callee held in a plain local or global slot is read straight from that slot, with the same nil
// check.
inline ScriptFunc* ScriptCallExpr::Callee(Frame& f) {
    if (calleeSlot >= 0) {  // a plain variable
        const Value& v = calleeGlobal ? f.x->globals[calleeSlot] : f.v[calleeSlot];
        if (v.kind() == VK::Proc && v.fn()) return v.fn();
        NilRoutineCalled();
    }
    return CalleeOf(f);
}

// Slots above the stack pointer hold no counted references (the guard clears them on the way
// out), so a frame is set up with plain stores.
template <class Take>
auto ScriptCallExpr::Call(Frame& f, Take take) {
    // Steps in order: resolve the routine, check the call depth and the native stack, count a step
    // when counting is on, reserve the routine's slots, evaluate the arguments into them, zero the
    // rest, run the body, and let `take` read the result before the guard clears the slots.
    Exec& x = *f.x;
    ScriptFunc* fn = callee ? Callee(f) : this->fn;
    if (x.depth >= Exec::kMaxDepth || x.StackExhausted())
        throw EScriptRuntime(
            "Estouro de pilha: chamadas aninhadas demais (recursão sem fim?) em '" + fn->sig.name +
            "'");
    if (x.steps >= 0) x.Step();
    // `nslots` covers the arguments, the locals and the result slot, as the assert below requires.
    size_t n = static_cast<size_t>(fn->nslots);
    if (x.sp + n > Exec::kStackSlots)
        throw EScriptRuntime("Estouro de pilha: variáveis locais demais em '" + fn->sig.name + "'");
    // `argModes` is filled on the first call, when its size still differs from the argument count.
    if (argModes.size() != args.size()) PrepareArgs();
    assert(args.size() <= n && fn->resultSlot < static_cast<int>(n) &&
           "the arguments and the result are slots of the callee's frame");
    Value* base = x.stack + x.sp;
    // the dynamic arrays that var arguments point into, held until the callee's slots are gone
    std::vector<Value> pins;
    // The stack pointer moves before the arguments are evaluated, so calls made inside an argument
    // take slots above `base + n` and cannot overwrite this frame.
    x.sp += n;
    x.depth++;
    // The guard is built after `sp` and `depth` go up, so a throw while arguments are evaluated or
    // while the body runs still undoes them. `pins` was declared first and is destroyed after the
    // guard, so the pinned arrays outlive the cleared slots.
    struct Guard {
        Exec& x;
        Value* base;
        size_t n;
        // The size of `x.pinned` at entry; records and static arrays pinned during the call are
        // released back to this mark.
        size_t pinMark;
        ~Guard() {
            assert(x.sp == static_cast<size_t>(base - x.stack) + n && x.depth > 0 &&
                   "the callee left the stack as it found it");
            // Keeps the rule that slots above the stack pointer hold no counted references, which
            // lets the plain `Init*` stores below skip releasing old contents.
            for (size_t i = 0; i < n; ++i) base[i].Clear();
            x.sp -= n;
            x.depth--;
            if (x.pinned.size() > pinMark) x.UnpinTo(pinMark);
        }
    } guard{x, base, n, x.pinned.size()};
    size_t nargs = args.size();
    for (size_t i = 0; i < nargs; ++i) {
        Expr* a = args[i].get();
        switch (argModes[i]) {
            case ArgMode::Int: base[i].InitInt(a->EvalInt(f)); break;
            case ArgMode::Float: base[i].InitFloat(a->EvalFloat(f), VK::Float); break;
            case ArgMode::Date: base[i].InitFloat(a->EvalFloat(f), VK::Date); break;
            case ArgMode::PinnedRef:
                pins.emplace_back();
                base[i] = static_cast<RefArgExpr*>(a)->EvalPinned(f, pins.back());
                break;
            case ArgMode::ElemRef: {
                // The element is in no dynamic array, so `none` stays empty; the static arrays and
                // records on the way are pinned in `x.pinned` by `Element`.
                Value none;  // no dynamic array on the way
                base[i] = static_cast<RefArgExpr*>(a)->EvalPinned(f, none);
                break;
            }
            default: base[i] = a->Eval(f); break;
        }
    }
    // Locals and the result slot start from the routine's template of zero values.
    const Value* zeros = fn->zeros.data();
    for (size_t i = nargs; i < n; ++i) base[i].InitFrom(zeros[i]);
    Frame* up = &f;
    // Nested routines reach their enclosing frame by following `hops` static links from the
    // caller's frame.
    for (int i = 0; i < hops; ++i) up = up->up;
    // Only routines above the outer level (`level > 1`) get a static link.
    Frame nf{base, fn->level > 1 ? up : nullptr, &x};
#ifndef NDEBUG
    nf.slots = static_cast<int>(n);
#endif
    RunChild(fn->body.get(), nf);
    return take(base, fn);
}

// Moves the result out of its slot before the guard clears it; a routine with no result slot gives
// an empty `Value`.
Value ScriptCallExpr::Eval(Frame& f) {
    return Call(f, [](Value* base, ScriptFunc* fn) {
        return fn->resultSlot < 0 ? Value() : std::move(base[fn->resultSlot]);
    });
}

// Reads an `Int` result directly and converts any other kind; a routine with no result gives 0.
int64_t ScriptCallExpr::EvalInt(Frame& f) {
    return Call(f, [](Value* base, ScriptFunc* fn) -> int64_t {
        if (fn->resultSlot < 0) return 0;
        Value& v = base[fn->resultSlot];
        return v.kind() == VK::Int ? v.i() : v.AsInt();
    });
}

double ScriptCallExpr::EvalFloat(Frame& f) {
    return Call(f, [](Value* base, ScriptFunc* fn) -> double {
        if (fn->resultSlot < 0) return 0;
        Value& v = base[fn->resultSlot];
        return v.kind() == VK::Float ? v.d() : v.AsFloat();
    });
}

// A result of a class type from a stand-alone routine that is not already an object is taken as a
// handle: 0 gives nil, any other value is wrapped by `FromHandle`. Routines without a result type
// give an empty `Value`, and other results are converted to the declared type.
Value CallNativeWith(const MethodDecl& m, ObjRef* self, const ClassDecl* cls, Value* args, size_t n,
                     Exec& x) {
    CallContext ctx{x, self, cls, m.sig.name};
    Value r = m.fn(ctx, args, static_cast<int>(n));
    if (!m.sig.result) return Value();
    if (!self && m.sig.result->k == TK::Class && r.kind() != VK::Obj) {
        // an object a routine returns belongs to the script
        uint64_t h = r.AsHandle();
        return h ? Value::Obj(x.FromHandle(m.sig.result->cls, h, true)) : Value::Nil();
    }
    return ConvertTo(r, m.sig.result, x);
}

Value NativeCallExpr::Eval(Frame& f) {
    ObjRef* o = nullptr;
    const ClassDecl* cls = nullptr;
    // The receiver is evaluated before the arguments; for `Free` on a nil object the call returns
    // at once and the arguments are not evaluated.
    if (self) {
        Value sv = self->Eval(f);
        const Value& r = sv.kind() == VK::Ref ? *sv.p() : sv;
        // Free of nil does nothing, as in Pascal (X := nil; try ... finally X.Free end)
        if (r.kind() == VK::Obj && !r.o() && m->sig.name == "Free") return Value();
        o = ObjectOf(r, m->sig.name);
        cls = o->cls;
    }
    ArgBuffer buf(args, f);
    return CallNativeWith(*m, o, cls, buf.data, args.size(), *f.x);
}

// The arguments are evaluated before the object exists.
Value ConstructExpr::Eval(Frame& f) {
    Exec& x = *f.x;
    ArgBuffer buf(args, f);
    // A host class needs a native constructor, which returns a handle; a zero handle yields nil.
    if (cls->host) {
        // a class of the host: its constructor returns the new object's handle
        if (!ctor || !ctor->fn)
            throw EScriptRuntime("A classe '" + cls->name + "' não pode ser criada pelo script");
        CallContext ctx{x, nullptr, cls, ctor->sig.name};
        Value r = ctor->fn(ctx, buf.data, static_cast<int>(args.size()));
        uint64_t h = r.AsHandle();
        if (!h) return Value::Nil();
        return Value::Obj(x.FromHandle(cls, h, true));
    }
    // Other classes get a new object first, and the constructor then runs with it as self; its
    // return value is ignored.
    ObjRef* o = x.NewNative(cls);
    if (ctor && ctor->fn) {
        CallContext ctx{x, o, cls, ctor->sig.name};
        ctor->fn(ctx, buf.data, static_cast<int>(args.size()));
    }
    return Value::Obj(o);
}

// The receiver is checked before the getter exists and before the index arguments are evaluated;
// the getter's value is converted to the property's type.
Value PropGetExpr::Eval(Frame& f) {
    ObjRef* o = ObjectOf(self->Eval(f), prop->name);
    if (!prop->get) throw EScriptRuntime("A propriedade '" + prop->name + "' é somente escrita");
    ArgBuffer buf(index, f);
    CallContext ctx{*f.x, o, o->cls, prop->name};
    return ConvertTo(prop->get(ctx, buf.data, static_cast<int>(index.size())), prop->type, *f.x);
}

Flow PropSetStmt::Run(Frame& f) {
    Mark(this, *f.x);
    ObjRef* o = ObjectOf(self->Eval(f), prop->name);
    if (!prop->set) throw EScriptRuntime("A propriedade '" + prop->name + "' é somente leitura");
    std::vector<Value> vals;
    vals.reserve(index.size() + 1);
    // The setter gets the index values and then the assigned value last: for `Obj.Items[2] := X`
    // it gets [2, X] with a count of 2.
    for (auto& e : index) vals.push_back(e->Eval(f));
    vals.push_back(value->Eval(f));
    CallContext ctx{*f.x, o, o->cls, prop->name};
    prop->set(ctx, vals.data(), static_cast<int>(vals.size()));
    return Flow::Normal;
}

// ---- arrays and strings --------------------------------------------------------------------

namespace {
[[noreturn]] void OutOfRange(int64_t i) {
    throw ERangeError("Índice fora dos limites: " + std::to_string(i));
}
}  // namespace

// The element of the array in `a` (made unique first for value arrays); `pin`, when given,
// takes the array if it is a dynamic one.
Value* IndexExpr::Element(Frame& f, Value* a, int64_t i, Value* pin) {
    // A non-array is reported as an index out of range.
    if (a->kind() == VK::Ref) a = a->p();
    if (a->kind() != VK::Arr) OutOfRange(i);
    // Value arrays are made unique before an address into them is handed out, so a write through
    // it cannot change another copy.
    ArrRep* r = valueArray ? a->MutableArr() : a->a();
    // the innermost dynamic array is the one whose block holds the reference's target; a
    // record or static array inside it lives in a block of its own that the element keeps
    if (pin) {
        // Value arrays are pinned in the run's list; a dynamic array is held by taking a counted
        // copy of its value in `pin`.
        if (valueArray)
            f.x->Pin(r);
        else
            *pin = *a;
    }
    // Indexes are rebased by `low`: for `low = 1` and 5 items, index 3 gives slot 2 and index 6
    // gives slot 5, which is out of range.
    int64_t k = i - r->low;
    if (k < 0 || k >= static_cast<int64_t>(r->items.size())) OutOfRange(i);
    return &r->items[static_cast<size_t>(k)];
}

// The index is read before the array is reached: reading it may run script code that
// replaces the array, and no address into it may be held across that.
Value* IndexExpr::Ref(Frame& f) {
    int64_t i = idx->EvalInt(f);
    return Element(f, arr->Ref(f), i, nullptr);
}

// This level's index is read first, then the outer levels' from the inside out. Each dynamic level
// overwrites `pin`, so it ends up holding the innermost dynamic array.
Value* IndexExpr::PinnedRef(Frame& f, Value& pin) {
    int64_t i = idx->EvalInt(f);
    auto* outer = As<IndexExpr>(arr.get());
    return Element(f, outer ? outer->PinnedRef(f, pin) : arr->Ref(f), i, &pin);
}

// Follows only a direct chain of index expressions: a static array inside an element of a dynamic
// array counts as dynamic.
bool IndexExpr::InDynamicArray() const {
    if (!valueArray) return true;
    auto* outer = As<IndexExpr>(arr.get());
    return outer && outer->InDynamicArray();
}

// An addressable array is read through `Ref` and the element is copied; any other array value is
// evaluated before the index.
Value IndexExpr::Eval(Frame& f) {
    if (arr->Addressable()) return *Ref(f);
    Value a = arr->Eval(f);
    int64_t i = idx->EvalInt(f);
    if (a.kind() != VK::Arr) OutOfRange(i);
    int64_t k = i - a.a()->low;
    if (k < 0 || k >= static_cast<int64_t>(a.a()->items.size())) OutOfRange(i);
    return a.a()->items[static_cast<size_t>(k)];
}

// Only dynamic arrays use the in-place path, because `Ref` on a value array would make a unique
// copy just to read it.
int64_t IndexExpr::EvalInt(Frame& f) {
    if (arr->Addressable() && !valueArray) {
        Value* v = Ref(f);
        return v->kind() == VK::Int ? v->i() : v->AsInt();
    }
    return Eval(f).AsInt();
}

double IndexExpr::EvalFloat(Frame& f) {
    if (arr->Addressable() && !valueArray) {
        Value* v = Ref(f);
        return v->kind() == VK::Float ? v->d() : v->AsFloat();
    }
    return Eval(f).AsFloat();
}

// The string is evaluated before the index. Text positions run from 1 to `Length`.
Value StrIndexExpr::Eval(Frame& f) {
    Value s = str->Eval(f);
    int64_t i = idx->EvalInt(f);
    // A Variant holding an array is indexed from the array's `low`; any other Variant is converted
    // to text first.
    if (variant) {
        if (s.kind() == VK::Ref) s = *s.p();
        if (s.kind() == VK::Arr) {
            const ArrRep& a = *s.a();
            if (i < a.low || i - a.low >= static_cast<int64_t>(a.items.size()))
                throw ERangeError("Índice fora dos limites: " + std::to_string(i));
            return a.items[static_cast<size_t>(i - a.low)];
        }
        if (s.kind() != VK::Str) s = Value::Str(s.AsString());
    }
    if (s.kind() != VK::Str || i < 1 || i > s.s()->Length())
        throw ERangeError("Índice fora dos limites do texto: " + std::to_string(i));
    return CharValue(s.s()->At(i));
}

// The new character and the index are evaluated before the address is taken, and the text is made
// unique before the write.
Flow StrCharSetStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Value c = value->Eval(f);
    int64_t i = idx->EvalInt(f);
    Value* p = str->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    if (p->kind() != VK::Str || i < 1 || i > p->s()->Length())
        throw ERangeError("Índice fora dos limites do texto: " + std::to_string(i));
    StrRep* r = p->MutableStr();
    std::string_view cs = c.StrView();
    // Fast path: an ASCII text and a single ASCII byte are replaced in place, with no re-encoding.
    if (r->IsAscii() && cs.size() == 1 && static_cast<unsigned char>(cs[0]) < 0x80) {
        r->s[static_cast<size_t>(i - 1)] = cs[0];
        return Flow::Normal;
    }
    // Otherwise the text is decoded to code points, one code point is replaced (an empty value
    // puts U+0000), and the text is encoded again as UTF-8.
    std::u32string w = r->Wide();
    size_t pos = 0;
    w[static_cast<size_t>(i - 1)] = cs.empty() ? U'\0' : NextCodePoint(cs, pos);
    std::string out;
    for (char32_t ch : w) AppendUtf8(out, ch);
    r->s = std::move(out);
    r->Changed();
    return Flow::Normal;
}

Value ArrayCtorExpr::Eval(Frame& f) {
    auto* r = new ArrRep;
    r->items.reserve(items.size());
    for (auto& e : items) r->items.push_back(e->Eval(f));
    return Value::Arr(r);
}

// In textual sets a string counts as its first code point and an empty string as 0. The upper
// bound of a range is evaluated only when the lower one matches: 'c' (99) lies in 'a'..'z'
// (97..122).
bool InSetExpr::EvalBool(Frame& f) {
    auto ord = [&](Expr* e) -> int64_t {
        if (!textual) return e->EvalInt(f);
        Value v = e->Eval(f);
        if (v.kind() == VK::Str) return v.s()->Length() ? v.s()->At(1) : 0;
        return v.AsInt();
    };
    int64_t v = ord(elem.get());
    for (auto& it : items) {
        int64_t lo = ord(it.lo.get());
        if (!it.hi) {
            if (v == lo) return true;
            continue;
        }
        if (v >= lo && v <= ord(it.hi.get())) return true;
    }
    return false;
}

// Nil, freed and non-object values are never instances of any class.
bool IsExpr::EvalBool(Frame& f) {
    Value v = obj->Eval(f);
    if (v.kind() != VK::Obj || !v.o() || v.o()->freed) return false;
    return v.o()->cls->InheritsFrom(cls);
}

// A nil or non-object value passes through as nil without a class check.
Value AsExpr::Eval(Frame& f) {
    Value v = obj->Eval(f);
    if (v.kind() != VK::Obj || !v.o()) return Value::Nil();
    if (!v.o()->cls->InheritsFrom(cls))
        throw EInvalidCast("Conversão de tipo inválida: " + v.o()->cls->name + " não é " +
                           cls->name);
    return v;
}

// ---- exceptions ----------------------------------------------------------------------------

Flow TryExceptStmt::Run(Frame& f) {
    // The stack pointer, the depth and the size of the handled-error stack at entry are restored
    // once an error is caught, so the handlers run as the body began.
    Exec& x = *f.x;
    size_t sp = x.sp;
    int depth = x.depth;
    size_t handling = x.handling.size();
    std::exception_ptr err;
    ObjRef* obj = nullptr;
    try {
        return RunChild(body.get(), f);
    } catch (ScriptError& e) {
        // A script error keeps its own object, or gets a new exception object that carries the
        // error.
        err = std::current_exception();
        obj = e.object();
        if (!obj) obj = x.NewException(e.ClassName(), e.what(), err);
    } catch (EScriptStopped&) {
        // This catch comes before the `std::exception` one, so a stop is never turned into a
        // script exception.
        throw;  // the host's stop request is not the script's to handle
    } catch (std::exception& e) {
        err = std::current_exception();
        obj = x.ExceptionFor(e, err);
    }
    x.sp = sp;
    x.depth = depth;
    x.handling.resize(handling);
    struct Pop {
        Exec& x;
        ~Pop() { x.handling.pop_back(); }
    };
    // While a handler runs, its error is on top of `handling`, which a bare `raise` re-raises;
    // `Pop` removes it on every exit, throws included.
    x.handling.push_back(err);
    Pop pop{x};
    // handled: a later error is placed anew; unhandled, it leaves with its position
    if (bare) {
        x.errorPlaced = false;
        return els ? RunChild(els.get(), f) : Flow::Normal;
    }
    for (auto& h : handlers) {
        if (!obj->cls->InheritsFrom(h.cls)) continue;
        x.errorPlaced = false;
        if (h.slot >= 0) {
            Value* p = h.where == Where::Global ? &x.globals[h.slot] : &f.v[h.slot];
            *p = Value::Obj(obj);
        }
        return h.body ? RunChild(h.body.get(), f) : Flow::Normal;
    }
    if (els) {
        x.errorPlaced = false;
        return RunChild(els.get(), f);
    }
    // With no matching handler and no `else`, the original error leaves unchanged, and
    // `errorPlaced` keeps its position.
    std::rethrow_exception(err);
}

namespace {
// A finally block reached while a stop is in force: its statements run to let go of what the
// script holds; the stop is raised again after it.
struct StopGrace {
    // Counts the finally blocks that are running under a stop; `on` records whether this one
    // counted, so the destructor undoes only its own increment.
    Exec& x;
    bool on;
    explicit StopGrace(Exec& exec) : x(exec), on(exec.StopRequested()) {
        if (on) x.stopGrace++;
    }
    ~StopGrace() {
        if (on) x.stopGrace--;
    }
    StopGrace(const StopGrace&) = delete;
    StopGrace& operator=(const StopGrace&) = delete;
};
}  // namespace

Flow TryFinallyStmt::Run(Frame& f) {
    Exec& x = *f.x;
    Flow fl;
    try {
        fl = RunChild(body.get(), f);
    } catch (...) {
        // the finally block runs with no error placed; the error then leaves where it was
        bool placed = x.errorPlaced;
        // The position of the error is saved, because statements in the finally block move `line`
        // and `col`.
        int line = x.line, col = x.col;
        x.errorPlaced = false;
        {
            StopGrace grace(x);
            RunChild(fin.get(), f);
        }
        x.errorPlaced = placed;
        x.line = line;
        x.col = col;
        throw;
    }
    // A stop seen after a normal body, and not already inside a grace, runs the finally block
    // under a grace and then raises the stop.
    if (x.StopRequested() && !x.stopGrace) [[unlikely]] {
        {
            StopGrace grace(x);
            RunChild(fin.get(), f);
        }
        throw EScriptStopped(kStopMessage);
    }
    // A non-normal flow from the finally block replaces the body's: `Exit` in the finally block
    // wins over a normal end of the body.
    Flow ff = RunChild(fin.get(), f);
    return ff != Flow::Normal ? ff : fl;
}

Flow RaiseStmt::Run(Frame& f) {
    Exec& x = *f.x;
    Mark(this, x);
    // A bare `raise` re-raises the error being handled and fails outside a handler.
    if (!obj) {
        if (x.handling.empty()) throw EScriptRuntime("'raise' sem exceção fora de um bloco except");
        std::rethrow_exception(x.handling.back());
    }
    Value v = obj->Eval(f);
    ObjRef* o = v.kind() == VK::Obj ? v.o() : nullptr;
    CheckObject(o, "raise");
    auto* data = dynamic_cast<ExceptionData*>(o->native);
    if (!data) throw EInvalidCast("Só objetos de exceção podem ser levantados");
    // An exception object made from a caught error re-raises the original error, which keeps its
    // type.
    if (data->origin) std::rethrow_exception(data->origin);
    // Any other exception object is raised as a script error at this statement's position.
    ScriptError err(o, data->message, o->cls->name, nullptr);
    err.line = line;
    err.col = col;
    throw err;
}

// ---- intrinsics ----------------------------------------------------------------------------

Value IncExpr::Eval(Frame& f) {
    int64_t d = delta ? delta->EvalInt(f) : 1;  // before the target's address is taken
    Value* p = target->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    // Written to match the target's kind: an `Int` is changed in place, a `Float` is rebuilt, a
    // string becomes the character `d` away from its first code point ('a' becomes 'b'), and
    // anything else goes through `AsInt`.
    if (dec) d = -d;
    switch (p->kind()) {
        case VK::Int: p->i() += d; break;
        case VK::Float: *p = Value::Float(p->d() + static_cast<double>(d)); break;
        case VK::Str: {
            char32_t c = p->s()->Length() ? p->s()->At(1) : 0;
            *p = CharValue(static_cast<char32_t>(static_cast<int64_t>(c) + d));
            break;
        }
        default: *p = Value::Int(p->AsInt() + d); break;
    }
    return Value();
}

namespace {
// Negative sizes become 0, and more than 50,000,000 raises an error. New slots get the element
// type's zero value. When the element type is a dynamic array, each item, old or new, is resized
// with the next size: SetLength(a, 3, 2) gives 3 items of 2.
void Resize(Value* p, const Type* t, const std::vector<int64_t>& sizes, size_t level) {
    int64_t n = sizes[level];
    if (n < 0) n = 0;
    if (n > 50000000) throw ERangeError("Tamanho de array grande demais: " + std::to_string(n));
    // A target that holds no array gets a new one, and `MutableArr` makes the array unique before
    // it is resized.
    if (p->kind() != VK::Arr) *p = Value::Arr(new ArrRep);
    ArrRep* r = p->MutableArr();
    size_t old = r->items.size();
    r->items.resize(static_cast<size_t>(n));
    for (size_t i = old; i < r->items.size(); ++i) r->items[i] = ZeroValue(t->elem);
    if (level + 1 < sizes.size() && t->elem && t->elem->k == TK::DArr)
        for (auto& item : r->items) Resize(&item, t->elem, sizes, level + 1);
}
}  // namespace

Value SetLengthExpr::Eval(Frame& f) {
    std::vector<int64_t> n;  // before the target's address is taken
    for (auto& e : sizes) n.push_back(e->EvalInt(f));
    Value* p = target->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    if (target->type->k == TK::DArr) {
        Resize(p, target->type, n, 0);
        return Value();
    }
    // strings
    int64_t len = n[0] < 0 ? 0 : n[0];
    // For strings only the first size is used, and a negative one becomes 0.
    CheckTextSize(static_cast<size_t>(len));
    if (p->kind() != VK::Str) *p = Value::Str(std::string());
    StrRep* r = p->MutableStr();
    // ASCII text is padded or cut by bytes and stays ASCII, because the padding is spaces; other
    // text is padded or cut by code points.
    if (r->IsAscii()) {
        r->s.resize(static_cast<size_t>(len), ' ');
        r->ascii = 1;
    } else {
        std::u32string w = r->Wide();
        w.resize(static_cast<size_t>(len), U' ');
        std::string out;
        for (char32_t c : w) AppendUtf8(out, c);
        r->s = std::move(out);
        r->Changed();
    }
    return Value();
}

Value WriteExpr::Eval(Frame& f) {
    std::string out;
    for (auto& a : args) {
        Value v = a->Eval(f);
        // An `Int` of static type Char prints as its character, and objects print as "(ClassName)"
        // or "nil".
        if (v.kind() == VK::Int && a->type->k == TK::Char)
            out += CharValue(static_cast<char32_t>(v.i())).AsString();
        else if (v.kind() == VK::Obj)
            out += v.o() ? "(" + v.o()->cls->name + ")" : "nil";
        else
            out += v.AsString();
    }
    if (newline) out += '\n';
    // With no `write` callback set, the text is discarded.
    if (f.x->write) f.x->write(out);
    return Value();
}

Value FreeAndNilExpr::Eval(Frame& f) {
    Value* p = target->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    // Only a non-nil object is freed, but the target becomes nil whatever it held.
    if (p->kind() == VK::Obj && p->o()) f.x->Free(p->o());
    *p = Value::Nil();
    return Value();
}

int64_t LengthExpr::EvalInt(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Ref) v = *v.p();
    if (v.kind() == VK::Str) return v.s()->Length();
    if (v.kind() == VK::Arr) return static_cast<int64_t>(v.a()->items.size());
    // An empty value has length 0; other non-text values count the characters of their text form.
    if (v.kind() == VK::Empty) return 0;
    Value s = Value::Str(v.AsString());
    return s.s()->Length();
}

// Strings give their first code point or 0, and Booleans 1 or 0; unlike `Length`, a reference is
// not followed here.
int64_t OrdExpr::EvalInt(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Str) return v.s()->Length() ? v.s()->At(1) : 0;
    if (v.kind() == VK::Bool) return v.b() ? 1 : 0;
    return v.AsInt();
}

Value ChrExpr::Eval(Frame& f) {
    int64_t c = e->EvalInt(f);
    // Negative values, values above U+10FFFF and surrogates become U+FFFD, so Chr(0xD800) gives
    // U+FFFD.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    return CharValue(static_cast<char32_t>(c));
}

int64_t HighLowExpr::EvalInt(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Ref) v = *v.p();
    // Static arrays give their declared bounds, dynamic arrays 0..count-1 (High of an empty array
    // is -1), and strings 1..Length.
    if (e->type->k == TK::SArr) return high ? e->type->hi : e->type->lo;
    if (v.kind() == VK::Arr) return high ? static_cast<int64_t>(v.a()->items.size()) - 1 : 0;
    if (v.kind() == VK::Str) return high ? v.s()->Length() : 1;
    // A string-typed expression without a string value gives High 0 and Low 1; all other cases
    // give -1 and 0.
    if (e->type->k == TK::Str) return high ? 0 : 1;
    return high ? -1 : 0;
}

// Objects and routines are assigned when non-nil and arrays when non-empty; anything else needs to
// be neither empty nor null and to have a nonzero handle.
bool AssignedExpr::EvalBool(Frame& f) {
    Value v = e->Eval(f);
    if (v.kind() == VK::Ref) v = *v.p();
    if (v.kind() == VK::Obj) return v.o() != nullptr;
    if (v.kind() == VK::Proc) return v.fn() != nullptr;
    if (v.kind() == VK::Arr) return !v.a()->items.empty();
    return !(v.IsEmpty() || v.IsNull()) && v.AsHandle() != 0;
}

}  // namespace qv::script
