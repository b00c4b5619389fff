/*
 * Carries out Val. It picks the integer or real parser from the target variable's type, checks an
 * integer against the variable's bit range, then stores the converted number through the target
 * reference and the error position through the code reference.
 */
#include "script/val_nodes.h"

#include <cmath>
#include <cstdlib>

namespace qv::script {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Both parsers return 0 when `s` is a whole number, or the position (from 1) of the first
// character that is not part of it.
size_t ParseInteger(const std::string& s, int64_t& out) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    // The sign comes before any hexadecimal prefix, so "-$10" reads as -16.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after blanks, sign or prefix fails just past the end: "$" gives 2.
    if (i >= s.size()) return i + 1;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (base == 10 ? !IsDigit(c) : !IsHexDigit(c)) return i + 1;
        int d = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        // A digit that would carry the value past 64 bits fails at that digit's position.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return i + 1;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return 0;
}

size_t ParseReal(const std::string& s, double& out) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            digits = true;
        }
    }
    // A real needs a digit before or after the point, so "." and "-" both fail here with 2.
    if (!digits) return i + 1;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent mark needs a digit after its optional sign, so "1e" fails at 3.
        if (i >= s.size() || !IsDigit(s[i])) return i + 1;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    // Any trailing character fails at its own position, trailing blanks included.
    if (i < s.size()) return i + 1;
    // strtod starts at the sign, after the leading blanks; its result is used only once the scan
    // above has accepted the whole text.
    out = std::strtod(s.c_str() + start, nullptr);
    return 0;
}

}  // namespace

Value ValExpr::Eval(Frame& f) {
    std::string s = text->Eval(f).AsString();
    Value* p = target->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    size_t err = 0;
    Value v;
    if (target->type->IsReal()) {
        double d = 0;
        err = ParseReal(s, d);
        v = Value::Float(err ? 0 : d);
    } else {
        int64_t n = 0;
        err = ParseInteger(s, n);
        // a number outside the variable's range stops at its last character
        if (!err && target->type->intBits > 0 && target->type->intBits < 64) {
            int bits = target->type->intBits;
            int64_t lo = target->type->intUnsigned ? 0 : -(int64_t{1} << (bits - 1));
            int64_t hi = target->type->intUnsigned ? (int64_t{1} << bits) - 1
                                                   : (int64_t{1} << (bits - 1)) - 1;
            // Out of range reports the text's length: "300" into an 8-bit signed variable
            // (-128..127) gives Code 3.
            if (n < lo || n > hi) err = s.size();
        }
        v = Value::Int(err ? 0 : n);
    }
    *p = ConvertTo(v, target->type, *f.x);
    Value* c = code->Ref(f);
    if (c->kind() == VK::Ref) c = c->p();
    *c = Value::Int(static_cast<int64_t>(err));
    return Value();
}

}  // namespace qv::script
