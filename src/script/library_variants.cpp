// The routines of the platform's Variants unit over the interpreter's values. A value's kind
// gives its variant type: integers varInteger (varInt64 beyond 32 bits), reals varDouble,
// currency varCurrency, dates varDate, text varUString, Booleans varBoolean, arrays
// varArray or varVariant.
#include "platform/datetime.h"
#include "platform/format.h"
#include "script/library.h"

namespace qv::script {

namespace {

constexpr int64_t varEmpty = 0, varNull = 1, varInteger = 3, varDouble = 5, varCurrency = 6,
                  varDate = 7, varBoolean = 11, varVariant = 12, varUnknown = 13, varInt64 = 20,
                  varUString = 0x102, varArray = 0x2000;

int64_t VarTypeOf(const Value& v) {
    switch (v.kind()) {
        case VK::Empty: return varEmpty;
        case VK::Null: return varNull;
        case VK::Int: return v.i() >= INT32_MIN && v.i() <= INT32_MAX ? varInteger : varInt64;
        case VK::Float: return varDouble;
        case VK::Curr: return varCurrency;
        case VK::Date: return varDate;
        case VK::Bool: return varBoolean;
        case VK::Str: return varUString;
        case VK::Arr: return varArray | varVariant;
        default: return varUnknown;
    }
}

const std::vector<Value>& ArrayItems(const Value& v) {
    if (v.kind() != VK::Arr) throw EVariantError("O variant não é um array");
    return v.a()->items;
}

void CheckDimension(int64_t dim) {
    if (dim != 1) throw EVariantError("Índice de dimensão do array variant inválido");
}

}  // namespace

void RegisterVariantsUnit(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    struct Named {
        const char* name;
        int64_t value;
    };
    for (const Named& c :
         {Named{"varEmpty", 0},       Named{"varNull", 1},         Named{"varSmallint", 2},
          Named{"varInteger", 3},     Named{"varSingle", 4},       Named{"varDouble", 5},
          Named{"varCurrency", 6},    Named{"varDate", 7},         Named{"varOleStr", 8},
          Named{"varDispatch", 9},    Named{"varError", 10},       Named{"varBoolean", 11},
          Named{"varVariant", 12},    Named{"varUnknown", 13},     Named{"varShortInt", 16},
          Named{"varByte", 17},       Named{"varWord", 18},        Named{"varLongWord", 19},
          Named{"varInt64", 20},      Named{"varUInt64", 21},      Named{"varString", 0x100},
          Named{"varUString", 0x102}, Named{"varTypeMask", 0xFFF}, Named{"varArray", 0x2000},
          Named{"varByRef", 0x4000}})
        u.AddConst(c.name, types::Integer(), Value::Int(c.value));

    fn("function VarType(const V: Variant): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(VarTypeOf(Deref(a[0]))); });
    fn("function VarIsNull(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(Deref(a[0]).IsNull()); });
    fn("function VarIsEmpty(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(Deref(a[0]).IsEmpty()); });
    fn("function VarIsClear(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(Deref(a[0]).IsEmpty()); });
    fn("function VarIsArray(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(Deref(a[0]).kind() == VK::Arr); });
    fn("function VarIsNumeric(const V: Variant): Boolean", [](CallContext&, Value* a, int) {
        VK k = Deref(a[0]).kind();
        return Value::Bool(k == VK::Int || k == VK::Float || k == VK::Curr || k == VK::Bool);
    });
    fn("function VarIsStr(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(Deref(a[0]).kind() == VK::Str); });
    fn("function VarToStr(const V: Variant): string", [](CallContext&, Value* a, int) {
        const Value& v = Deref(a[0]);
        if (v.IsNull() || v.IsEmpty()) return Value::Str("");
        return Value::Str(v.AsString());
    });
    fn("function VarToStrDef(const V: Variant; const ADefault: string): string",
       [](CallContext&, Value* a, int) {
           const Value& v = Deref(a[0]);
           if (v.IsNull() || v.IsEmpty()) return Value::Str(ArgStr(a, 1));
           return Value::Str(v.AsString());
       });
    fn("function VarToDateTime(const V: Variant): TDateTime", [](CallContext&, Value* a, int) {
        const Value& v = Deref(a[0]);
        if (v.kind() == VK::Str) return Value::Date(qv::StrToDateTime(v.AsString()));
        if (v.IsNull()) throw EVariantError("Conversão de tipo de variant inválida");
        return Value::Date(v.AsFloat());
    });
    fn("function VarArrayOf(const Values: array of const): Variant",
       [](CallContext&, Value* a, int) {
           const Value& v = Deref(a[0]);
           auto* r = new ArrRep;  // adopted by the value
           if (v.kind() == VK::Arr) r->items = v.a()->items;
           return Value::Arr(r);
       });
    fn("function VarArrayLowBound(const A: Variant; Dim: Integer): Integer",
       [](CallContext&, Value* a, int) {
           ArrayItems(Deref(a[0]));
           CheckDimension(ArgInt(a, 1));
           return Value::Int(0);
       });
    fn("function VarArrayHighBound(const A: Variant; Dim: Integer): Integer",
       [](CallContext&, Value* a, int) {
           const auto& items = ArrayItems(Deref(a[0]));
           CheckDimension(ArgInt(a, 1));
           return Value::Int(static_cast<int64_t>(items.size()) - 1);
       });
    fn("function VarArrayDimCount(const A: Variant): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(Deref(a[0]).kind() == VK::Arr ? 1 : 0);
    });
}

}  // namespace qv::script
