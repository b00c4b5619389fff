#pragma once
// Script values: a 16-byte tagged union. Strings and dynamic arrays are reference counted;
// objects are entries of the running instance's object table and are referred to, never counted.
//
// The counts are plain integers, not atomics: each interpreter instance runs in one thread and
// its values never reach another thread. What several threads read at once (the process-wide
// standard-library unit: its constants, the default values of its routines' parameters) must
// therefore never be counted: it holds immortal representations (count kImmortal), which
// Retain and Release leave alone, MutableStr/MutableArr always copy, and nothing frees but
// their owner. Their lazy caches (ASCII flag, code points) are filled before they are shared.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::script {

// Proc: a routine of the program taken as a value (procedural types); a nil one is Nil().
enum class VK : uint8_t { Empty, Null, Int, Float, Curr, Bool, Str, Date, Obj, Arr, Ref, Proc };

struct StrRep;
struct ArrRep;
struct ObjRef;
struct ScriptFunc;
class Value;

// Count of a representation shared between threads: never changed, never freed by a Value.
constexpr int32_t kImmortal = -1;

// Character-indexed view of UTF-8 text: ASCII text is indexed by byte, other text through a
// code-point copy built on first need.
struct StrRep {
    int32_t rc = 1;     // kImmortal: shared read-only, see above
    int8_t ascii = -1;  // -1 unknown
    std::string s;
    std::u32string* wide = nullptr;
    explicit StrRep(std::string text) : s(std::move(text)) {}
    ~StrRep() { delete wide; }
    bool IsAscii();
    int64_t Length();             // characters
    char32_t At(int64_t index1);  // 1-based, caller checked the range
    void Changed() {
        ascii = -1;
        delete wide;
        wide = nullptr;
    }
    const std::u32string& Wide();
};

class Value {
public:
    Value() : kind_(VK::Empty) { u_.i = 0; }
    // A copy of a pinned record or static array is a copy of its block, never a share of it.
    Value(const Value& o) : kind_(o.kind_), u_(o.u_) { Retain(); }
    Value(Value&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = VK::Empty; }
    // Storing into a pinned record or static array writes into its block, where references
    // taken into it still point.
    Value& operator=(const Value& o) {
        if (this != &o) {
            if (IsPinnedArr()) [[unlikely]] {
                AssignPinned(o);
                return *this;
            }
            Value t(o);
            Swap(t);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            if (IsPinnedArr()) [[unlikely]] {
                AssignPinned(o);
                return *this;
            }
            Release();
            kind_ = o.kind_;
            u_ = o.u_;
            o.kind_ = VK::Empty;
        }
        return *this;
    }
    ~Value() { Release(); }

    static Value Int(int64_t v) {
        Value r;
        r.kind_ = VK::Int;
        r.u_.i = v;
        return r;
    }
    static Value Float(double v) {
        Value r;
        r.kind_ = VK::Float;
        r.u_.d = v;
        return r;
    }
    static Value Date(double v) {
        Value r;
        r.kind_ = VK::Date;
        r.u_.d = v;
        return r;
    }
    // Currency carries the amount times 10000.
    static Value CurrScaled(int64_t v) {
        Value r;
        r.kind_ = VK::Curr;
        r.u_.i = v;
        return r;
    }
    static Value Curr(double v);
    static Value Bool(bool v) {
        Value r;
        r.kind_ = VK::Bool;
        r.u_.b = v;
        return r;
    }
    static Value Str(std::string v);
    static Value Str(StrRep* rep) {
        Value r;
        r.kind_ = VK::Str;
        r.u_.s = rep;
        if (rep->rc != kImmortal) rep->rc++;
        return r;
    }
    static Value Char(char32_t c);
    static Value Null() {
        Value r;
        r.kind_ = VK::Null;
        return r;
    }
    static Value Obj(ObjRef* o) {
        Value r;
        if (!o) return Value::Nil();
        r.kind_ = VK::Obj;
        r.u_.o = o;
        return r;
    }
    static Value Nil() {
        Value r;
        r.kind_ = VK::Obj;
        r.u_.o = nullptr;
        return r;
    }
    static Value Arr(ArrRep* a) {
        Value r;
        r.kind_ = VK::Arr;
        r.u_.a = a;
        return r;
    }  // adopts
    static Value Ref(Value* p) {
        Value r;
        r.kind_ = VK::Ref;
        r.u_.p = p;
        return r;
    }
    static Value Proc(ScriptFunc* fn) {
        Value r;
        r.kind_ = VK::Proc;
        r.u_.fn = fn;
        return r;
    }

    VK kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == VK::Empty; }
    bool IsNull() const { return kind_ == VK::Null; }
    bool IsNumeric() const {
        return kind_ == VK::Int || kind_ == VK::Float || kind_ == VK::Curr || kind_ == VK::Date;
    }

    // Raw access: only valid for the matching kind (checked in debug builds). Integers and
    // currency share the integer; floats and dates the double.
    int64_t i() const {
        assert((kind_ == VK::Int || kind_ == VK::Curr) && "an integer read from another kind");
        return u_.i;
    }
    int64_t& i() {
        assert((kind_ == VK::Int || kind_ == VK::Curr) && "an integer stored into another kind");
        return u_.i;
    }
    double d() const {
        assert((kind_ == VK::Float || kind_ == VK::Date) && "a float read from another kind");
        return u_.d;
    }
    double& d() {
        assert((kind_ == VK::Float || kind_ == VK::Date) && "a float stored into another kind");
        return u_.d;
    }
    bool b() const {
        assert(kind_ == VK::Bool && "a Boolean read from another kind");
        return u_.b;
    }
    StrRep* s() const {
        assert(kind_ == VK::Str && "a string read from another kind");
        return u_.s;
    }
    ArrRep* a() const {
        assert(kind_ == VK::Arr && "an array read from another kind");
        return u_.a;
    }
    ObjRef* o() const {
        assert(kind_ == VK::Obj && "an object read from another kind");
        return u_.o;
    }
    Value* p() const {
        assert(kind_ == VK::Ref && "a reference read from another kind");
        return u_.p;
    }
    ScriptFunc* fn() const {
        assert(kind_ == VK::Proc && "a routine read from another kind");
        return u_.fn;
    }

    // Conversions with the variant rules (text to number and back, pt-BR formats).
    int64_t AsInt() const;
    double AsFloat() const;
    int64_t AsCurrScaled() const;
    bool AsBool() const;
    std::string AsString() const;
    std::string_view StrView() const;  // kind Str only
    // The object handle the host sees (0 for nil); valid for objects and integers.
    uint64_t AsHandle() const;

    // Makes this string unique so it can be changed in place.
    StrRep* MutableStr();
    // Makes this array unique (copy on write for value-typed arrays).
    ArrRep* MutableArr();

    void Swap(Value& o) noexcept {
        std::swap(kind_, o.kind_);
        std::swap(u_, o.u_);
    }

    // Fast stores for storage known to hold no counted reference (empty or a scalar), such as
    // the slots of a frame being set up: nothing to release first.
    void InitFrom(const Value& o) {
        kind_ = o.kind_;
        u_ = o.u_;
        Retain();
    }
    void InitInt(int64_t v) {
        kind_ = VK::Int;
        u_.i = v;
    }
    void InitFloat(double v, VK k) {
        kind_ = k;
        u_.d = v;
    }
    void Clear() {
        Release();
        kind_ = VK::Empty;
    }

private:
    inline void Retain();
    inline void Release();
    inline bool IsPinnedArr() const;
    void AssignPinned(const Value& o) noexcept;
    VK kind_;
    union U {
        int64_t i;
        double d;
        bool b;
        StrRep* s;
        ArrRep* a;
        ObjRef* o;
        Value* p;
        ScriptFunc* fn;
    } u_;
};

// Records and static arrays are values that share their block until the first change. A
// reference into such a block (a var argument, a with, a record method's Self) pins it for the
// statement or call that holds the reference: the block is made unique, `pins` counts the
// holders and each also holds one count in `rc`, so the block outlives any replacement of its
// owner. While pinned a block is never shared (a copy of its value copies the block) and a
// store into its owner writes into it, so writes through the reference reach the owner's
// current value and no other variable.
struct ArrRep {
    int32_t rc = 1;    // kImmortal: shared read-only, see the top of this file
    int32_t pins = 0;  // references held into the block; each also counts in rc
    int64_t low = 0;   // static arrays keep their declared low bound
    std::vector<Value> items;
    // The values that hold this block, not counting the pins.
    int32_t Owners() const { return rc - pins; }
};

ArrRep* CopyOfPinned(const ArrRep* a);

inline void Value::Retain() {
    if (kind_ == VK::Str) {
        if (u_.s->rc != kImmortal) u_.s->rc++;
    } else if (kind_ == VK::Arr) {
        if (u_.a->pins) [[unlikely]]
            u_.a = CopyOfPinned(u_.a);
        else if (u_.a->rc != kImmortal)
            u_.a->rc++;
    }
}
inline bool Value::IsPinnedArr() const { return kind_ == VK::Arr && u_.a->pins; }
// Freeing stays out of line so the common path (a scalar, or a count that stays positive) is
// a couple of instructions wherever a value is dropped.
void FreeRep(StrRep* s);
void FreeRep(ArrRep* a);
inline void Value::Release() {
    if (kind_ == VK::Str) {
        if (u_.s->rc != kImmortal && --u_.s->rc == 0) FreeRep(u_.s);
    } else if (kind_ == VK::Arr) {
        if (u_.a->rc != kImmortal && --u_.a->rc == 0) FreeRep(u_.a);
    }
}

// An immortal copy of `v`'s strings and arrays (scalars unchanged), owned by `keep`: for
// values that threads share read-only.
struct ImmortalStore {
    ImmortalStore() = default;
    ImmortalStore(const ImmortalStore&) = delete;
    ImmortalStore& operator=(const ImmortalStore&) = delete;
    ~ImmortalStore();
    std::vector<StrRep*> strs;
    std::vector<ArrRep*> arrs;
};
Value MakeImmortal(const Value& v, ImmortalStore& keep);

// Variant comparison: -1, 0, 1. Strings compare by code point; numbers numerically.
int CompareValues(const Value& a, const Value& b);
bool ValuesEqual(const Value& a, const Value& b);

// Text of a float the way FloatToStr writes it (15 significant digits, decimal comma).
std::string FloatText(double v);
std::string CurrText(int64_t scaled);
// Parses a number written with the pt-BR decimal comma (or a point); false when not a number.
bool ParseFloatText(std::string_view text, double& out);
bool ParseIntText(std::string_view text, int64_t& out);

}  // namespace qv::script
