#pragma once
// What the files of the standard library share: reading arguments, character-indexed text,
// the math errors, and one registration function per unit of the platform's library
// (System, SysUtils, StrUtils, DateUtils, Math, Variants, the file routines). Only the
// library files include it.
#include <string>

#include "script/runtime.h"
#include "script/unit.h"

namespace qv::script {

// ---- arguments: a var parameter arrives as a reference to the variable
inline const Value& Deref(const Value& v) { return v.kind() == VK::Ref ? *v.p() : v; }
inline std::string ArgStr(Value* a, int i) { return Deref(a[i]).AsString(); }
inline int64_t ArgInt(Value* a, int i) { return Deref(a[i]).AsInt(); }
inline double ArgFloat(Value* a, int i) { return Deref(a[i]).AsFloat(); }
inline bool ArgBool(Value* a, int i) { return Deref(a[i]).AsBool(); }
// A date-time argument: the platform's dates span years 1 to 9999, and a value far outside
// that range (or not a number) fails as the platform's conversion to a time stamp does.
double ArgDate(Value* a, int i);
// The date-time a whole number of months later (or earlier), the day kept within the month;
// EConvertError when the result leaves the years 1 to 9999.
double AddMonths(double value, int64_t months);
// Stores into a var or out parameter.
inline void SetArg(Value* a, int i, Value v) {
    if (a[i].kind() == VK::Ref) *a[i].p() = std::move(v);
}
// Stores a real into a var parameter, keeping a date variable a date.
inline void SetArgReal(Value* a, int i, double d) {
    if (a[i].kind() != VK::Ref) return;
    Value& target = *a[i].p();
    target = target.kind() == VK::Date ? Value::Date(d) : Value::Float(d);
}

// ---- text by characters (code points), as the platform's strings index it
std::u32string Wide(const std::string& s);
std::string Narrow(const std::u32string& w);
bool IsAscii(const std::string& s);
int64_t CharLength(const std::string& s);
// Byte offset of the character `index0` (0-based) of the text; its size past the end.
size_t ByteOfChar(StrRep& r, int64_t index0);
// Copy(S, Index, Count) with the platform's clamping (Index below 1 counts from 1).
std::string CopyChars(const std::string& s, int64_t index, int64_t count);
// Position (1-based) of sub in s from character `from`; 0 when absent or sub is empty.
int64_t PosChars(const std::string& sub, const std::string& s, int64_t from = 1);
// Replaces the first or every occurrence, optionally without regard to case.
std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to,
                        bool all, bool ignoreCase);
// Blanks are the characters up to and including the space, as the platform's Trim takes them.
std::string TrimText(const std::string& s, bool left, bool right);
std::string AsciiUpper(std::string s);
std::string AsciiLower(std::string s);
// Count copies of s, refusing a result beyond the interpreter's text limit.
std::string Repeat(const std::string& s, int64_t count);

// Comparison of text as the pt-BR locale sorts it (the Ansi* routines): letters without
// regard to accents first, then accents, then (unless ignoreCase) lower case before upper.
// Returns -1, 0 or 1.
int CompareLocale(const std::string& a, const std::string& b, bool ignoreCase);

// Variant operations the value does not support (an array expected, a bad conversion).
QV_DECLARE_EXCEPTION(EVariantError, Exception);

// ---- floating-point results: the platform raises instead of producing NaN or infinity.
// Throws EInvalidOp for NaN and EOverflow for an infinity; returns r otherwise.
double CheckedFloat(double r);

// ---- the units
void RegisterSystemUnit(Unit& u);
void RegisterSysUtilsConversions(Unit& u);
void RegisterFormatRoutines(Unit& u);
void RegisterSysUtilsText(Unit& u);
void RegisterSysUtilsDates(Unit& u);
void RegisterStrUtils(Unit& u);
void RegisterDateUtils(Unit& u);
void RegisterMathUnit(Unit& u);
void RegisterVariantsUnit(Unit& u);
void RegisterFileRoutines(Unit& u);
void RegisterFileSearch(Unit& u);
void RegisterTextFiles(Unit& u);

// Delphi's Format: %[index:][-][width][.prec]type with types d u e f g n m p s x.
std::string FormatText(const std::string& fmt, const Value& args);

}  // namespace qv::script
