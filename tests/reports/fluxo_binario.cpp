#include "fluxo_binario.h"

#include <cstring>

namespace qv::test {

namespace {
enum : char {
    vaList = 1,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble,
};
}  // namespace

void FluxoBinario::Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b_ += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void FluxoBinario::Curta(const std::string& s) {
    b_ += static_cast<char>(s.size());
    b_ += s;
}

FluxoBinario& FluxoBinario::Objeto(const std::string& classe, const std::string& nome, int flags,
                                   int posicao) {
    if (flags != 0) {
        b_ += static_cast<char>(0xF0 | flags);
        if (flags & 2) Int8(static_cast<int8_t>(posicao));
    }
    Curta(classe);
    Curta(nome);
    return *this;
}

FluxoBinario& FluxoBinario::Fim() {
    b_ += '\0';
    return *this;
}

FluxoBinario& FluxoBinario::Prop(const std::string& nome) {
    Curta(nome);
    return *this;
}

FluxoBinario& FluxoBinario::Int8(int8_t v) {
    b_ += vaInt8;
    Le(static_cast<uint8_t>(v), 1);
    return *this;
}
FluxoBinario& FluxoBinario::Int16(int16_t v) {
    b_ += vaInt16;
    Le(static_cast<uint16_t>(v), 2);
    return *this;
}
FluxoBinario& FluxoBinario::Int32(int32_t v) {
    b_ += vaInt32;
    Le(static_cast<uint32_t>(v), 4);
    return *this;
}
FluxoBinario& FluxoBinario::Int64(int64_t v) {
    b_ += vaInt64;
    Le(static_cast<uint64_t>(v), 8);
    return *this;
}

FluxoBinario& FluxoBinario::Extended(double v) {
    b_ += vaExtended;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint64_t sign = bits >> 63;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (exponent == 0) {  // zero
        Le(0, 8);
        Le(sign << 15, 2);
        return *this;
    }
    // The 64-bit mantissa carries the integer bit the double leaves implicit.
    Le((uint64_t{1} << 63) | (fraction << 11), 8);
    Le((sign << 15) | static_cast<uint64_t>(exponent - 1023 + 16383), 2);
    return *this;
}

FluxoBinario& FluxoBinario::Double(double v) {
    b_ += vaDouble;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Le(bits, 8);
    return *this;
}

FluxoBinario& FluxoBinario::Single(float v) {
    b_ += vaSingle;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Le(bits, 4);
    return *this;
}

FluxoBinario& FluxoBinario::Currency(int64_t dezMilesimos) {
    b_ += vaCurrency;
    Le(static_cast<uint64_t>(dezMilesimos), 8);
    return *this;
}

FluxoBinario& FluxoBinario::Date(double v) {
    b_ += vaDate;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Le(bits, 8);
    return *this;
}

FluxoBinario& FluxoBinario::Str(const std::string& bytes) {
    b_ += vaString;
    Curta(bytes);
    return *this;
}

FluxoBinario& FluxoBinario::LStr(const std::string& bytes) {
    b_ += vaLString;
    Le(bytes.size(), 4);
    b_ += bytes;
    return *this;
}

FluxoBinario& FluxoBinario::WStr(const std::u16string& v) {
    b_ += vaWString;
    Le(v.size(), 4);
    for (char16_t c : v) Le(c, 2);
    return *this;
}

FluxoBinario& FluxoBinario::Utf8(const std::string& v) {
    b_ += vaUTF8String;
    Le(v.size(), 4);
    b_ += v;
    return *this;
}

FluxoBinario& FluxoBinario::Ident(const std::string& v) {
    b_ += vaIdent;
    Curta(v);
    return *this;
}

FluxoBinario& FluxoBinario::Bool(bool v) {
    b_ += v ? vaTrue : vaFalse;
    return *this;
}

FluxoBinario& FluxoBinario::Set(const std::vector<std::string>& elementos) {
    b_ += vaSet;
    for (const std::string& e : elementos) Curta(e);
    b_ += '\0';
    return *this;
}

FluxoBinario& FluxoBinario::Lista() {
    b_ += vaList;
    return *this;
}

FluxoBinario& FluxoBinario::Binario(const std::string& bytes) {
    b_ += vaBinary;
    Le(bytes.size(), 4);
    b_ += bytes;
    return *this;
}

FluxoBinario& FluxoBinario::Nil() {
    b_ += vaNil;
    return *this;
}

FluxoBinario& FluxoBinario::Colecao() {
    b_ += vaCollection;
    return *this;
}

FluxoBinario& FluxoBinario::Item(int ordem) {
    if (ordem >= 0) Int8(static_cast<int8_t>(ordem));
    b_ += vaList;
    return *this;
}

FluxoBinario& FluxoBinario::Bytes(const std::string& bytes) {
    b_ += bytes;
    return *this;
}

}  // namespace qv::test
