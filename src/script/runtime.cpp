/*
 * Provides the built-in type table, value conversions and Variant arithmetic, the per-run Exec
 * context, and the global Unit registry. Exec owns every ObjRef it creates in objects_ and indexes
 * the live ones by handle in byHandle_. Free marks an object freed and drops it from that index,
 * while ReleaseAll, called from the destructor, releases whatever is still live. Unit's Add
 * methods parse text signatures into declarations and keep every created Type in ownedTypes_, so
 * the pointers handed out stay valid. GlobalUnit builds one such unit on first use, and lookups
 * expect lower-case names.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "script/exec.h"
#include "script/lexer.h"
#include "script/node_impl.h"
#include "script/text_file.h"
#include "script/unit.h"

namespace qv::script {

// ---- built-in types ------------------------------------------------------------------------

namespace types {
namespace {
// Several aliases share one Type: longint and int32 are Integer; int64, uint64, nativeint,
// nativeuint and pointer are the one 64-bit Int64; single, extended and real are all Double.
struct Builtins {
    Type integer{TK::Int, "Integer"}, int64{TK::Int, "Int64"}, cardinal{TK::Int, "Cardinal"},
        word{TK::Int, "Word"}, byte{TK::Int, "Byte"}, smallint{TK::Int, "SmallInt"},
        shortint{TK::Int, "ShortInt"}, longword{TK::Int, "LongWord"};
    Type dbl{TK::Float, "Double"}, curr{TK::Curr, "Currency"}, boolean{TK::Bool, "Boolean"},
        chr{TK::Char, "Char"}, str{TK::Str, "string"}, variant{TK::Variant, "Variant"},
        date{TK::Date, "TDateTime"}, vd{TK::Void, ""}, nil{TK::Nil, "nil"};
    std::unordered_map<std::string, const Type*> byName;
    // Every Type defaults to 64 signed bits, and only the narrow kinds are changed here. For
    // example, Byte is 8 bits unsigned and ShortInt is 8 bits signed.
    Builtins() {
        integer.intBits = 32;
        cardinal.intBits = 32;
        cardinal.intUnsigned = true;
        longword.intBits = 32;
        longword.intUnsigned = true;
        word.intBits = 16;
        word.intUnsigned = true;
        byte.intBits = 8;
        byte.intUnsigned = true;
        smallint.intBits = 16;
        shortint.intBits = 8;
        byName = {
            {"integer", &integer},   {"longint", &integer},   {"int64", &int64},
            {"cardinal", &cardinal}, {"longword", &longword}, {"word", &word},
            {"byte", &byte},         {"smallint", &smallint}, {"shortint", &shortint},
            {"nativeint", &int64},   {"uint64", &int64},      {"double", &dbl},
            {"extended", &dbl},      {"single", &dbl},        {"real", &dbl},
            {"currency", &curr},     {"boolean", &boolean},   {"char", &chr},
            {"ansichar", &chr},      {"widechar", &chr},      {"string", &str},
            {"ansistring", &str},    {"widestring", &str},    {"unicodestring", &str},
            {"shortstring", &str},   {"variant", &variant},   {"olevariant", &variant},
            {"tdatetime", &date},    {"tdate", &date},        {"ttime", &date},
            {"pointer", &int64},     {"int32", &integer},     {"uint32", &cardinal},
            {"nativeuint", &int64},
        };
    }
};
// A function-local static is built once on first use, so every pointer returned below stays valid
// for the whole process.
const Builtins& B() {
    static const Builtins b;
    return b;
}
}  // namespace
const Type* Integer() { return &B().integer; }
const Type* Int64() { return &B().int64; }
const Type* Float() { return &B().dbl; }
const Type* Currency() { return &B().curr; }
const Type* Boolean() { return &B().boolean; }
const Type* Char() { return &B().chr; }
const Type* String() { return &B().str; }
const Type* Variant() { return &B().variant; }
const Type* DateTime() { return &B().date; }
const Type* Void() { return &B().vd; }
const Type* Nil() { return &B().nil; }
// The name must already be lower-case: "integer" is found, "Integer" is not.
const Type* Find(const std::string& lowerName) {
    auto it = B().byName.find(lowerName);
    return it == B().byName.end() ? nullptr : it->second;
}
}  // namespace types

// Only single bytes are lowered. The unsigned char cast keeps tolower's argument in range for
// UTF-8 bytes above 127.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- conversions ---------------------------------------------------------------------------

Value ZeroValue(const Type* t) {
    // Str, Variant, DArr and the other unlisted kinds fall to the empty value; classes, class
    // references and procedures start as nil.
    switch (t->k) {
        case TK::Int:
        case TK::Enum: return Value::Int(0);
        case TK::Float: return Value::Float(0);
        case TK::Date: return Value::Date(0);
        case TK::Curr: return Value::CurrScaled(0);
        case TK::Bool: return Value::Bool(false);
        case TK::Char: return Value::Char(0);  // #0, a string of one character
        case TK::Class:
        case TK::ClassRef:
        case TK::Proc: return Value::Nil();
        case TK::SArr: {
            auto* r = new ArrRep;
            r->low = t->lo;
            // Builds hi - lo + 1 element zeros and keeps the low bound. For example, array[1..3]
            // of Integer gives low 1 and three zeros.
            int64_t n = t->hi - t->lo + 1;
            r->items.reserve(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) r->items.push_back(ZeroValue(t->elem));
            return Value::Arr(r);
        }
        case TK::Record:
        case TK::Set: return AggregateZero(t);
        default: return Value();
    }
}

Value ConvertTo(const Value& in, const Type* t, Exec& x) {
    // A reference is followed once, so the conversion sees the referred value.
    const Value& v = in.kind() == VK::Ref ? *in.p() : in;
    switch (t->k) {
        case TK::Int:
        case TK::Enum:
            if (v.kind() == VK::Int) return v;
            // Bool is mapped explicitly to 1 or 0; every other kind goes through AsInt.
            if (v.kind() == VK::Bool) return Value::Int(v.b() ? 1 : 0);
            return Value::Int(v.AsInt());
        case TK::Float:
            if (v.kind() == VK::Float) return v;
            return Value::Float(v.AsFloat());
        case TK::Date:
            if (v.kind() == VK::Date) return v;
            return Value::Date(v.AsFloat());
        case TK::Curr:
            if (v.kind() == VK::Curr) return v;
            return Value::CurrScaled(v.AsCurrScaled());
        case TK::Bool:
            if (v.kind() == VK::Bool) return v;
            return Value::Bool(v.AsBool());
        case TK::Str:
            // Empty passes through as the empty string, and Null becomes the empty value, not the
            // text of Null.
            if (v.kind() == VK::Str || v.kind() == VK::Empty) return v;
            if (v.kind() == VK::Null) return Value();
            return Value::Str(v.AsString());
        case TK::Char: {
            // An integer is taken as a code point. Text gives its first code point, or #0 when
            // empty.
            if (v.kind() == VK::Int) return CharValue(static_cast<char32_t>(v.i()));
            std::string s = v.AsString();
            size_t p = 0;
            return CharValue(s.empty() ? 0 : NextCodePoint(s, p));
        }
        case TK::Class: {
            if (v.kind() == VK::Obj) return v;
            uint64_t h = v.AsHandle();
            // A zero handle, or a class type without a ClassDecl, gives nil. Any other handle is
            // looked up or registered as a borrowed (not owned) object.
            if (!h || !t->cls) return Value::Nil();
            return Value::Obj(x.FromHandle(t->cls, h, false));
        }
        default: return v;
    }
}

// The cases are tried in order: Null in either operand gives Null, then string join, text plus
// number, logical operators, integer operators, Currency, and finally double arithmetic.
Value VariantArith(Op op, const Value& a, const Value& b) {
    VK ka = a.kind(), kb = b.kind();
    if (ka == VK::Null || kb == VK::Null) return Value::Null();
    bool sa = ka == VK::Str || ka == VK::Empty, sb = kb == VK::Str || kb == VK::Empty;
    // The combined length goes through CheckTextSize before the joined string is built.
    if (op == Op::Add && sa && sb) {
        CheckTextSize(a.StrView().size() + b.StrView().size());
        std::string s(a.StrView());
        s += b.StrView();
        return Value::Str(std::move(s));
    }
    if (op == Op::Add && (sa || sb)) {
        // text and a number: a sum when the text is a number, otherwise the texts joined
        double d;
        // If the text parses as a number, the code falls through to arithmetic: '5' + 2 is handled
        // below as a number. If not, 'a' + 2 yields 'a2'.
        if (!ParseFloatText((sa ? a : b).StrView(), d))
            return Value::Str(a.AsString() + b.AsString());
    }
    if (op == Op::And || op == Op::Or || op == Op::Xor) {
        // When both sides are Bool or text, And/Or/Xor are logical. Otherwise they are bitwise on
        // integers, e.g. 6 and 3 gives 2.
        if ((ka == VK::Bool || sa) && (kb == VK::Bool || sb)) {
            bool x = a.AsBool(), y = b.AsBool();
            return Value::Bool(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
        }
        int64_t x = a.AsInt(), y = b.AsInt();
        return Value::Int(op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y));
    }
    // Counts as integer: Int, Bool, Empty, or text that parses as an integer ('12' does, '1.5'
    // does not).
    auto isInt = [](const Value& v, bool s) {
        if (v.kind() == VK::Int || v.kind() == VK::Bool || v.kind() == VK::Empty) return true;
        int64_t i;
        return s && v.kind() == VK::Str && ParseIntText(v.StrView(), i);
    };
    // Div, Mod, Shl and Shr always take the integer path. Other operators take it only when both
    // sides are integer-like and the operator is not '/'.
    if (op == Op::IDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr ||
        (op != Op::FDiv && isInt(a, sa) && isInt(b, sb))) {
        int64_t x = a.AsInt(), y = b.AsInt();
        switch (op) {
            case Op::Add:
                // Add, Sub and Mul wrap modulo 2^64 through unsigned arithmetic, since signed
                // overflow is undefined in C++.
                return Value::Int(
                    static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y)));
            case Op::Sub:
                return Value::Int(
                    static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y)));
            case Op::Mul:
                return Value::Int(
                    static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y)));
            case Op::IDiv:
                DivCheck(y);
                // Division by -1 is done as negation, so the lowest Int64 divided by -1 wraps to
                // itself rather than trapping; mod -1 is always 0.
                return Value::Int(y == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(x))
                                          : x / y);
            case Op::Mod: DivCheck(y); return Value::Int(y == -1 ? 0 : x % y);
            case Op::Shl:
                // Shift counts outside 0..63 give 0 rather than undefined behaviour. Shr is a
                // logical shift: -1 shr 60 gives 15.
                return Value::Int(
                    y >= 64 || y < 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y));
            case Op::Shr:
                return Value::Int(
                    y >= 64 || y < 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) >> y));
            default: break;
        }
    }
    // Currency arithmetic applies only when neither side is Float or Date and the operator is not
    // '/'. Mul unscales both operands: 1.5 * 2 is 15000/10000 * 20000/10000 = 3.0. Operators not
    // handled here fall through to double.
    if ((ka == VK::Curr || kb == VK::Curr) && ka != VK::Float && kb != VK::Float &&
        op != Op::FDiv && ka != VK::Date && kb != VK::Date) {
        int64_t x = a.AsCurrScaled(), y = b.AsCurrScaled();
        if (op == Op::Add) return Value::CurrScaled(x + y);
        if (op == Op::Sub) return Value::CurrScaled(x - y);
        if (op == Op::Mul)
            return Value::Curr(static_cast<double>(x) / 10000.0 * static_cast<double>(y) / 10000.0);
    }
    // Everything left, including '/' and any Float or Date operand, is computed in double.
    double x = a.AsFloat(), y = b.AsFloat();
    double r = 0;
    switch (op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        case Op::FDiv:
            // 0/0 and NaN/0 raise EInvalidOp; any other x/0, such as 1/0, raises EZeroDivide.
            if (y == 0.0) {
                if (x == 0.0 || std::isnan(x)) throw EInvalidOp(kInvalidOpMessage);
                throw EZeroDivide(kZeroDivideMessage);
            }
            r = x / y;
            break;
        default: break;
    }
    // A Date plus or minus a number stays a Date, while Date minus Date is a plain Float.
    if ((ka == VK::Date || kb == VK::Date) && (op == Op::Add || op == Op::Sub) &&
        !(ka == VK::Date && kb == VK::Date))
        return Value::Date(r);
    return Value::Float(r);
}

// ---- the run ---------------------------------------------------------------------------------

// An empty value is all zero bytes, so the value stack comes from calloc: its pages stay
// untouched (and out of the resident set) until a run reaches that depth.
static_assert(static_cast<int>(VK::Empty) == 0);

const std::atomic<bool> Exec::kNeverRaised{false};
const std::atomic<bool> Exec::kAlwaysRaised{true};

void Exec::Attend(int line, int col) {
    // A pending stop request throws EScriptStopped unless stopGrace is set; the position is
    // reported to onRunLine only while tracing.
    if (StopRequested() && !stopGrace) throw EScriptStopped(kStopMessage);
    if (traceLines) onRunLine(line, col);
}

Exec::Exec() {
    // calloc zero-fills the memory, so every slot starts as an empty value without being
    // constructed, as the static_assert above requires.
    void* mem = std::calloc(kStackSlots, sizeof(Value));
    if (!mem) throw std::bad_alloc();
    stackMem_.reset(static_cast<Value*>(mem));
    stack = stackMem_.get();
}

Exec::~Exec() {
    // Only the slots below sp hold values; they are cleared before ReleaseAll releases the
    // objects.
    for (size_t i = 0; i < sp; ++i) stack[i].Clear();
    ReleaseAll();
}

ObjRef* Exec::Adopt(const ClassDecl* cls, std::unique_ptr<NativeObject> native) {
    auto o = std::make_unique<ObjRef>();
    o->cls = cls;
    o->kept = std::move(native);
    o->native = o->kept.get();
    // A library object's handle is its own address, and the object is registered as owned in both
    // objects_ and byHandle_.
    o->handle = reinterpret_cast<uint64_t>(o->native);
    o->owned = true;
    ObjRef* raw = o.get();
    objects_.push_back(std::move(o));
    byHandle_[raw->handle] = raw;
    return raw;
}

ObjRef* Exec::NewNative(const ClassDecl* cls) {
    // Climbs the ancestors to the nearest factory, but the object keeps cls, the class asked for.
    // With no factory anywhere it gets a plain NativeObject.
    for (auto* c = cls; c; c = c->parent)
        if (c->factory) return Adopt(cls, c->factory());
    return Adopt(cls, std::make_unique<NativeObject>());
}

ObjRef* Exec::FromHandle(const ClassDecl* cls, uint64_t handle, bool owned) {
    auto it = byHandle_.find(handle);
    // A live entry is reused. When it now arrives owned, ownership is taken once, and kept adopts
    // the native object unless it already holds it.
    if (it != byHandle_.end() && !it->second->freed) {
        ObjRef* o = it->second;
        if (owned && !o->owned) {
            o->owned = true;
            if (o->native && !o->kept) o->kept.reset(o->native);
        }
        return o;
    }
    auto o = std::make_unique<ObjRef>();
    o->cls = cls;
    o->handle = handle;
    o->owned = owned;
    // For host classes native stays null; owned ones are passed to releaseHostObject when freed.
    if (cls && !cls->host) {
        // a library class object the host hands over: the handle is the object's address; the
        // script owns it when it came from a routine, otherwise it only borrows it
        o->native = reinterpret_cast<NativeObject*>(handle);
        if (owned) o->kept.reset(o->native);
    }
    ObjRef* raw = o.get();
    objects_.push_back(std::move(o));
    byHandle_[handle] = raw;
    return raw;
}

// A second Free of the same object returns early. The ObjRef stays in objects_, marked freed, so
// pointers to it remain valid until ReleaseAll.
void Exec::Free(ObjRef* o) {
    if (!o || o->freed) return;
    o->freed = true;
    byHandle_.erase(o->handle);
    if (o->kept)
        o->kept.reset();
    else if (!o->native && o->owned && releaseHostObject)
        releaseHostObject(o);
}

// Releases each still-live object in creation order, then destroys every ObjRef, so any ObjRef
// pointer still held dangles after this.
void Exec::ReleaseAll() {
    for (auto& o : objects_)
        if (!o->freed) {
            if (o->kept)
                o->kept.reset();
            else if (!o->native && o->owned && releaseHostObject)
                releaseHostObject(o.get());
            o->freed = true;
        }
    objects_.clear();
    byHandle_.clear();
}

const ClassDecl* Exec::FindClass(const std::string& lowerName) const {
    // A class lookup set for this run replaces the global unit's lookup.
    if (classLookup) return classLookup(lowerName);
    return GlobalUnit().FindClass(lowerName);
}

ObjRef* Exec::NewException(const std::string& className, const std::string& message,
                           std::exception_ptr origin) {
    const ClassDecl* cls = FindClass(Lower(className));
    const ClassDecl* base = FindClass("exception");
    // An unknown class, or one not descending from Exception, falls back to Exception, while
    // className keeps the name asked for. For example, an unknown "EFoo" yields an Exception
    // object whose data says EFoo.
    if (!cls || !cls->InheritsFrom(base)) cls = base;
    auto data = std::make_unique<ExceptionData>();
    data->message = message;
    data->className = className;
    data->origin = std::move(origin);
    return Adopt(cls, std::move(data));
}

ObjRef* Exec::ExceptionFor(const std::exception& e, std::exception_ptr origin) {
    const auto* qe = dynamic_cast<const qv::Exception*>(&e);
    // Exceptions that are not qv::Exception become plain Exception with what() as the message; an
    // EInOutCode also copies its code into errorCode.
    ObjRef* o = NewException(qe ? qe->ClassName() : "Exception", e.what(), std::move(origin));
    if (const auto* io = dynamic_cast<const EInOutCode*>(&e))
        static_cast<ExceptionData*>(o->native)->errorCode = io->code();
    return o;
}

// ---- the global unit -------------------------------------------------------------------------

ClassDecl& Unit::AddClass(const std::string& name, const std::string& parent) {
    auto c = std::make_unique<ClassDecl>();
    c->name = name;
    // The parent is resolved at registration, so it must be added first; an unknown parent name
    // leaves the class without a parent.
    if (!parent.empty()) c->parent = FindClass(Lower(parent));
    Type t{TK::Class, name};
    t.cls = c.get();
    // Each class gets a class type and a class-reference type, both owned by the unit. The class
    // type is also registered under the lower-case name, and re-adding a name replaces the earlier
    // entry.
    c->type = NewType(t);
    Type r{TK::ClassRef, name};
    r.cls = c.get();
    c->refType = NewType(r);
    ClassDecl& ref = *c;
    types_[Lower(name)] = c->type;
    classes_[Lower(name)] = std::move(c);
    return ref;
}

const Type* Unit::NewType(Type t) {
    // Each Type sits in its own unique_ptr, so returned pointers survive growth of the vector.
    ownedTypes_.push_back(std::make_unique<Type>(std::move(t)));
    return ownedTypes_.back().get();
}

namespace {
std::function<const Type*(const std::string&)> TypeFinder(const Unit& u) {
    // Captures the unit by reference; it is only called while ParseSignature runs.
    return [&u](const std::string& n) { return u.FindType(n); };
}
}  // namespace

void Unit::KeepDefaults(Signature& sig) {
    for (ParamDecl& p : sig.params)
        if (p.hasDefault) p.def = MakeImmortal(p.def, immortals_);
}

void Unit::AddFunction(const std::string& declaration, NativeFn fn) {
    MethodDecl m{ParseSignature(declaration, ownedTypes_, TypeFinder(*this)), std::move(fn)};
    KeepDefaults(m.sig);
    // Functions registered under one name are all kept, in registration order.
    functions_[Lower(m.sig.name)].push_back(std::move(m));
}

void Unit::AddMethod(ClassDecl& cls, const std::string& declaration, NativeFn fn) {
    MethodDecl m{ParseSignature(declaration, ownedTypes_, TypeFinder(*this)), std::move(fn)};
    KeepDefaults(m.sig);
    std::string key = Lower(m.sig.name);
    auto it = cls.methods.find(key);
    // The first version goes into methods. A second registration copies that first version into
    // overloads and appends the new one, so three registrations leave methods holding the first
    // version and overloads holding all three.
    if (it == cls.methods.end()) {
        cls.methods.emplace(key, std::move(m));
        return;
    }
    auto& versions = cls.overloads[key];
    if (versions.empty()) versions.push_back(it->second);
    versions.push_back(std::move(m));
}

void Unit::AddProperty(ClassDecl& cls, const std::string& declaration, NativeFn get, NativeFn set,
                       bool isDefault) {
    // "Name: Type" or "Name[Index: Integer]: Type"
    Signature s = ParseSignature("function " + declaration, ownedTypes_, TypeFinder(*this));
    KeepDefaults(s);
    PropDecl p;
    p.name = s.name;
    p.type = s.result;
    p.index = s.params;
    p.get = std::move(get);
    p.set = std::move(set);
    std::string key = Lower(p.name);
    // A later default property of the same class replaces the earlier one.
    if (isDefault) cls.defaultProp = key;
    cls.props[key] = std::move(p);
}

void Unit::AddConst(const std::string& name, const Type* type, Value value) {
    consts_[Lower(name)] = ConstDecl{type, MakeImmortal(value, immortals_)};
}

const Type* Unit::AddType(const std::string& name, Type t) {
    const Type* r = NewType(std::move(t));
    types_[Lower(name)] = r;
    return r;
}

const Type* Unit::AddEnum(const std::string& name, const std::vector<std::string>& names) {
    Type t{TK::Enum, name};
    t.enumNames = names;
    const Type* e = NewType(t);
    types_[Lower(name)] = e;
    // Members become constants numbered from 0 in the given order: {A, B} gives A = 0 and B = 1.
    for (size_t i = 0; i < names.size(); ++i)
        AddConst(names[i], e, Value::Int(static_cast<int64_t>(i)));
    return e;
}

// Registers a name for an existing type, which the unit does not own.
void Unit::AddType(const std::string& name, const Type* type) { types_[Lower(name)] = type; }

const ClassDecl* Unit::FindClass(const std::string& lowerName) const {
    auto it = classes_.find(lowerName);
    return it == classes_.end() ? nullptr : it->second.get();
}
const std::vector<MethodDecl>* Unit::FindFunctions(const std::string& lowerName) const {
    auto it = functions_.find(lowerName);
    return it == functions_.end() ? nullptr : &it->second;
}
const ConstDecl* Unit::FindConst(const std::string& lowerName) const {
    auto it = consts_.find(lowerName);
    return it == consts_.end() ? nullptr : &it->second;
}
const Type* Unit::FindType(const std::string& lowerName) const {
    // Built-in names are checked first, so a unit type registered under a built-in name is never
    // found here.
    if (auto* t = types::Find(lowerName)) return t;
    auto it = types_.find(lowerName);
    return it == types_.end() ? nullptr : it->second;
}

const Unit& GlobalUnit() {
    // Built on the first call and never deleted; the class library is registered before the system
    // library.
    static const Unit* unit = [] {
        auto* u = new Unit;
        RegisterClassLibrary(*u);
        RegisterSystemLibrary(*u);
        return u;
    }();
    return *unit;
}

}  // namespace qv::script
