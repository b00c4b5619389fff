#include "scripthost/reflexao.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/encoding.h"

namespace qv {

namespace {

const char* NomeKind(const script::Value& v) {
    switch (v.kind()) {
        case script::VK::Empty: return "Unassigned";
        case script::VK::Null: return "Null";
        case script::VK::Int: return "Integer";
        case script::VK::Float: return "Double";
        case script::VK::Curr: return "Currency";
        case script::VK::Bool: return "Boolean";
        case script::VK::Str: return "string";
        case script::VK::Date: return "TDateTime";
        case script::VK::Obj: return "objeto";
        case script::VK::Arr: return "array";
        case script::VK::Ref: return "referência";
        case script::VK::Proc: return "rotina";
    }
    return "?";
}

bool Vazio(const script::Value& v) { return v.IsEmpty() || v.IsNull(); }

}  // namespace

TCurrency TCurrency::DeDouble(double v) {
    TCurrency c;
    c.escalado = static_cast<int64_t>(std::llround(v * 10000.0));
    return c;
}

std::string TMetodoInfo::Sintaxe() const {
    std::string s;
    if (tipoMetodo == TTipoMetodo::ClassMethod) s += "class ";
    switch (tipoMetodo) {
        case TTipoMetodo::Constructor: s += "constructor "; break;
        case TTipoMetodo::Destructor: s += "destructor "; break;
        case TTipoMetodo::Operator: s += "operator "; break;
        default: s += tipoRetorno.empty() ? "procedure " : "function "; break;
    }
    s += nome;
    if (!parametros.empty()) {
        s += "(";
        for (size_t i = 0; i < parametros.size(); ++i) {
            const auto& p = parametros[i];
            if (i) s += "; ";
            switch (p.modo) {
                case TModoParametro::Out: s += "out "; break;
                case TModoParametro::Const: s += "const "; break;
                case TModoParametro::Var: s += "var "; break;
                case TModoParametro::Valor: break;
            }
            s += p.nome + ": " + p.tipo;
            if (!p.padrao.empty()) s += " = " + p.padrao;
        }
        s += ")";
    }
    if (!tipoRetorno.empty()) s += ": " + tipoRetorno;
    return s;
}

std::string TPropriedadeInfo::Declaracao() const {
    std::string s = nome;
    if (Indexada()) {
        s += "[";
        for (size_t i = 0; i < indices.size(); ++i) {
            if (i) s += "; ";
            if (indices[i].modo == TModoParametro::Const) s += "const ";
            s += indices[i].nome + ": " + indices[i].tipo;
        }
        s += "]";
    }
    return s + ": " + tipo;
}

std::vector<const TMetodoInfo*> TClasseInfo::Metodos() const {
    std::vector<const TMetodoInfo*> r;
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        for (const auto& m : c->metodosProprios) r.push_back(&m);
    return r;
}

std::vector<const TPropriedadeInfo*> TClasseInfo::Propriedades() const {
    std::vector<const TPropriedadeInfo*> r;
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        for (const auto& p : c->propriedadesProprias) r.push_back(&p);
    return r;
}

const TMetodoInfo* TClasseInfo::BuscarMetodo(std::string_view n) const {
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        for (const auto& m : c->metodosProprios)
            if (SameText(m.nome, n)) return &m;
    return nullptr;
}

const TPropriedadeInfo* TClasseInfo::BuscarPropriedade(std::string_view n) const {
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        for (const auto& p : c->propriedadesProprias)
            if (SameText(p.nome, n)) return &p;
    return nullptr;
}

bool TClasseInfo::DerivaDe(const TClasseInfo& outra) const {
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        if (c == &outra) return true;
    return false;
}

const TClasseInfo* TClasseInfo::Declarante(const TMetodoInfo& metodo) const {
    for (const TClasseInfo* c = this; c; c = c->ancestral)
        for (const auto& m : c->metodosProprios)
            if (&m == &metodo) return c;
    return nullptr;
}

void* TClasseInfo::Converter(void* objeto, const TClasseInfo& alvo) const {
    const TClasseInfo* c = this;
    while (c && c != &alvo) {
        if (c->paraAncestral && objeto) objeto = c->paraAncestral(objeto);
        c = c->ancestral;
    }
    if (!c) throw EInvalidCast("Conversão de tipo inválida: " + nome + " não é " + alvo.nome);
    return objeto;
}

script::Value Invocar(const TClasseInfo& classe, void* objeto, const TMetodoInfo& metodo,
                      std::vector<script::Value>& args) {
    const TClasseInfo* dono = classe.Declarante(metodo);
    if (!dono)
        throw EInvalidCast("O método " + metodo.nome + " não pertence à classe " + classe.nome);
    return metodo.invocar(classe.Converter(objeto, *dono), args);
}

std::string JuntarValores(const std::vector<std::string>& valores) {
    std::string r;
    for (size_t i = 0; i < valores.size(); ++i) {
        if (i) r += ", ";
        r += valores[i];
    }
    return r;
}

// --- handles -------------------------------------------------------------------------------

namespace {

struct Entrada {
    void* objeto;
    const TClasseInfo* classe;
};

struct Tabela {
    std::mutex mutex;
    uint32_t proximo = 1;
    std::unordered_map<uint32_t, Entrada> porHandle;
    std::unordered_map<const void*, uint32_t> porObjeto;
};

Tabela& TabelaGlobal() {
    static Tabela t;
    return t;
}

thread_local std::vector<uint32_t>* registrosDoEscopo = nullptr;

}  // namespace

uint32_t TTabelaHandles::Registrar(void* objeto, const TClasseInfo& classe) {
    if (!objeto) return 0;
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    auto it = t.porObjeto.find(objeto);
    if (it != t.porObjeto.end()) {
        Entrada& e = t.porHandle[it->second];
        // a more derived description wins; an address reused by another class replaces it
        if (!e.classe->DerivaDe(classe)) e.classe = &classe;
        return it->second;
    }
    uint32_t h = t.proximo++;
    if (t.proximo == 0) t.proximo = 1;
    t.porHandle[h] = Entrada{objeto, &classe};
    t.porObjeto[objeto] = h;
    if (registrosDoEscopo) registrosDoEscopo->push_back(h);
    return h;
}

std::pair<void*, const TClasseInfo*> TTabelaHandles::Buscar(uint32_t handle) {
    if (!handle) return {nullptr, nullptr};
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    auto it = t.porHandle.find(handle);
    if (it == t.porHandle.end()) return {nullptr, nullptr};
    return {it->second.objeto, it->second.classe};
}

uint32_t TTabelaHandles::HandleDe(const void* objeto) {
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    auto it = t.porObjeto.find(objeto);
    return it == t.porObjeto.end() ? 0 : it->second;
}

void TTabelaHandles::Esquecer(uint32_t handle) {
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    auto it = t.porHandle.find(handle);
    if (it == t.porHandle.end()) return;
    t.porObjeto.erase(it->second.objeto);
    t.porHandle.erase(it);
}

size_t TTabelaHandles::Quantidade() {
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    return t.porHandle.size();
}

TEscopoHandles::TEscopoHandles() {
    if (registrosDoEscopo) return;
    FDono = true;
    registrosDoEscopo = &FHandles;
}

TEscopoHandles::~TEscopoHandles() {
    if (!FDono) return;
    registrosDoEscopo = nullptr;
    for (uint32_t h : FHandles) TTabelaHandles::Esquecer(h);
}

void TTabelaHandles::EsquecerObjeto(const void* objeto) {
    Tabela& t = TabelaGlobal();
    std::lock_guard lock(t.mutex);
    auto it = t.porObjeto.find(objeto);
    if (it == t.porObjeto.end()) return;
    t.porHandle.erase(it->second);
    t.porObjeto.erase(it);
}

// --- conversions ---------------------------------------------------------------------------

namespace conversao {

void FalhaConversao(const std::string& esperado, const script::Value& v) {
    throw EInvalidCast("Conversão de tipo inválida: esperado " + esperado + ", recebido " +
                       NomeKind(v));
}

unsigned ParaConjunto(const script::Value& v, const std::vector<std::string>& nomes,
                      const char* tipo) {
    if (Vazio(v)) return 0;
    if (v.kind() == script::VK::Int) return static_cast<unsigned>(v.i());
    if (v.kind() != script::VK::Arr) FalhaConversao(std::string("conjunto de ") + tipo, v);
    unsigned bits = 0;
    for (const script::Value& item : v.a()->items) {
        const script::Value& e = item.kind() == script::VK::Ref ? *item.p() : item;
        bits |= 1u << ParaOrdinal(e, nomes, tipo);
    }
    return bits;
}

script::Value DeConjunto(unsigned bits, size_t quantos) {
    auto* a = new script::ArrRep;
    for (size_t i = 0; i < quantos; ++i)
        if ((bits >> i) & 1u) a->items.push_back(script::Value::Int(static_cast<int64_t>(i)));
    return script::Value::Arr(a);
}

int64_t ParaInteiro(const script::Value& v) {
    if (Vazio(v)) return 0;
    if (v.kind() == script::VK::Int) return v.i();
    FalhaConversao("Integer", v);
}

double ParaDouble(const script::Value& v) {
    if (Vazio(v)) return 0;
    switch (v.kind()) {
        case script::VK::Int: return static_cast<double>(v.i());
        case script::VK::Float:
        case script::VK::Date: return v.d();
        case script::VK::Curr: return static_cast<double>(v.i()) / 10000.0;
        default: FalhaConversao("Double", v);
    }
}

std::string ParaTexto(const script::Value& v) {
    if (Vazio(v)) return {};
    if (v.kind() == script::VK::Str) return v.AsString();
    FalhaConversao("string", v);
}

bool ParaBooleano(const script::Value& v) {
    if (Vazio(v)) return false;
    if (v.kind() == script::VK::Bool) return v.b();
    FalhaConversao("Boolean", v);
}

Variant ParaVariant(const script::Value& v) {
    switch (v.kind()) {
        case script::VK::Empty:
        case script::VK::Null: return Variant();
        case script::VK::Int: return Variant(static_cast<int64_t>(v.i()));
        case script::VK::Float: return Variant(v.d());
        case script::VK::Curr: return Variant(static_cast<double>(v.i()) / 10000.0);
        case script::VK::Date: return Variant::FromDateTime(v.d());
        case script::VK::Str: return Variant(v.AsString());
        case script::VK::Bool: return Variant(v.b());
        default: FalhaConversao("Variant", v);
    }
}

script::Value DeVariant(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Null: return script::Value::Null();
        case Variant::Kind::Boolean: return script::Value::Bool(v.AsBoolean());
        case Variant::Kind::Integer: return script::Value::Int(v.RawInt());
        case Variant::Kind::Float: return script::Value::Float(v.RawFloat());
        case Variant::Kind::Decimal: return script::Value::Float(v.AsDouble());
        case Variant::Kind::String: return script::Value::Str(v.RawText());
        case Variant::Kind::DateTime: return script::Value::Date(v.RawFloat());
    }
    return script::Value();
}

int64_t ParaOrdinal(const script::Value& v, const std::vector<std::string>& nomes,
                    const char* tipo) {
    if (Vazio(v)) return 0;
    if (v.kind() == script::VK::Int) {
        if (v.i() < 0 || v.i() >= static_cast<int64_t>(nomes.size()))
            throw ERangeError("Valor fora do intervalo de " + std::string(tipo) + ": " +
                              std::to_string(v.i()));
        return v.i();
    }
    if (v.kind() == script::VK::Str) {
        std::string s = v.AsString();
        for (size_t i = 0; i < nomes.size(); ++i)
            if (SameText(nomes[i], s)) return static_cast<int64_t>(i);
        throw EInvalidCast("Valor inválido para " + std::string(tipo) + ": " + s);
    }
    FalhaConversao(tipo, v);
}

void* ParaObjeto(const script::Value& v, const TClasseInfo& classe) {
    if (Vazio(v)) return nullptr;
    if (v.kind() != script::VK::Int && v.kind() != script::VK::Obj) FalhaConversao(classe.nome, v);
    uint64_t h = v.AsHandle();
    if (!h) return nullptr;
    auto [objeto, real] = TTabelaHandles::Buscar(static_cast<uint32_t>(h));
    if (!objeto || h > UINT32_MAX)
        throw EInvalidCast("Conversão de tipo inválida: " + std::to_string(h) + " não é um objeto");
    return real->Converter(objeto, classe);
}

script::Value DeObjeto(const void* objeto, const TClasseInfo& classe) {
    return script::Value::Int(TTabelaHandles::Registrar(const_cast<void*>(objeto), classe));
}

}  // namespace conversao

TCurrency conversao::Tipo<TCurrency>::De(const script::Value& v) {
    if (v.kind() == script::VK::Curr) return TCurrency{v.i()};
    if (v.kind() == script::VK::Int) return TCurrency{v.i() * 10000};
    return TCurrency::DeDouble(ParaDouble(v));
}

namespace detalhe {

script::Value AjustarRetorno(script::Value r, const std::string& tipoRetorno) {
    if (r.kind() == script::VK::Float) {
        if (SameText(tipoRetorno, "TDateTime") || SameText(tipoRetorno, "TDate") ||
            SameText(tipoRetorno, "TTime"))
            return script::Value::Date(r.d());
        if (SameText(tipoRetorno, "Currency"))
            return script::Value::CurrScaled(TCurrency::DeDouble(r.d()).escalado);
    }
    return r;
}

}  // namespace detalhe

}  // namespace qv
