#pragma once
// Reflection tables of the classes the script host declares to scripts or takes routines from.
// Nothing is discovered at run time: each class describes itself once in a function-local
// static TClasseInfo built with TDeclaracaoClasse (see script/host/rotinas_registro.h for a
// routine class written end to end).
//
// A method entry carries its declaration text parts (name, parameters with passing mode and
// type name, result type), its availability attributes and a thunk that converts the script's
// argument values to the C++ parameter types, calls the member function and converts the
// result back. Parameter types are deduced from the member function:
//   int32_t "Integer", int64_t "Int64", uint32_t "Cardinal", double "Double", bool "Boolean",
//   std::string "string", qv::Variant "Variant", TCurrency "Currency", TDataHora "TDateTime",
//   an enumeration declared with QV_ENUMERADO_SCRIPT its name, T* of a described class its
//   name (an object: the script passes its handle). A non-const lvalue reference is a `var`
//   parameter (its value is copied back into the script's variable after the call).
// TDateTime is a plain double in the platform, so a date parameter or result is written as
// TDataHora (or given the type name "TDateTime" explicitly) to reach the script as a date.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dataset/variant.h"
#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "script/value.h"

namespace qv {

// A property the class does not have, or one that cannot be read or written.
QV_DECLARE_EXCEPTION(EPropertyError, Exception);
// An object handle that denotes no live object.
QV_DECLARE_EXCEPTION(EObjetoInvalido, Exception);
// A routine, class or method a script called that the bridge cannot find: the declarations
// handed to the interpreter and the container no longer agree.
QV_DECLARE_EXCEPTION(ENaoEncontrado, Exception);

enum class TModoParametro : uint8_t { Valor, Var, Const, Out };
enum class TVisibilidade : uint8_t { Private = 0, Protected = 1, Public = 2, Published = 3 };
enum class TTipoMetodo : uint8_t { Normal, ClassMethod, Constructor, Destructor, Operator };

// Availability of a routine (attributes of the method); a method may carry several.
enum TAtributoRotina : unsigned {
    TAtributo_Rotina_PontoEntrada = 1u << 0,
    TAtributo_Rotina_Relatorio = 1u << 1,
    TAtributo_Rotina_IDE = 1u << 2,
};

// A date-time that crosses to the script as a date-time (days since 1899-12-30).
struct TDataHora {
    TDateTime valor = 0;
    TDataHora() = default;
    TDataHora(TDateTime v) : valor(v) {}  // NOLINT: implicit on purpose
    operator TDateTime() const { return valor; }
};
// A fixed-point amount of four decimals that crosses to the script as currency.
struct TCurrency {
    int64_t escalado = 0;  // amount * 10000
    static TCurrency DeDouble(double v);
    double AsDouble() const { return static_cast<double>(escalado) / 10000.0; }
};

struct TClasseInfo;

struct TParametroInfo {
    std::string nome;
    TModoParametro modo = TModoParametro::Valor;
    std::string tipo;                     // as written in the declaration text
    std::string padrao;                   // default value text of the platform's classes
    const TClasseInfo* classe = nullptr;  // the parameter's class when it is an object
    const std::vector<std::string>* valoresEnum = nullptr;  // value names of an enumeration
    std::string nomeEnum;  // that enumeration's name (the type of a set is another name)
    bool Objeto() const { return classe != nullptr; }
};

// Converts the script's arguments, calls, copies var/out values back into args and returns
// the result as a script value (integer 0 for a procedure).
using TInvocador = std::function<script::Value(void* instancia, std::vector<script::Value>& args)>;

struct TMetodoInfo {
    std::string nome;
    TTipoMetodo tipoMetodo = TTipoMetodo::Normal;
    std::vector<TParametroInfo> parametros;
    std::string tipoRetorno;  // empty for a procedure
    const TClasseInfo* classeRetorno = nullptr;
    const std::vector<std::string>* valoresEnumRetorno = nullptr;
    // Enumerations a routine takes as plain integers (a format given by its ordinal): declared
    // to scripts with the routine so that their value names can be written.
    std::vector<std::pair<std::string, const std::vector<std::string>*>> enumeradosUsados;
    unsigned atributos = 0;  // TAtributoRotina bits
    // An object result the script takes over (frees with Free or at the end of the run). False
    // for results that stay owned by the called object.
    bool resultadoDoScript = true;
    TInvocador invocar;

    // "function Nome(A: string; var B: Integer): Double" and the like.
    std::string Sintaxe() const;
    bool Possui(unsigned atributo) const { return (atributos & atributo) != 0; }
};

struct TPropriedadeInfo {
    std::string nome;
    std::string tipo;
    TVisibilidade visibilidade = TVisibilidade::Public;
    const TClasseInfo* classe = nullptr;  // the property's class when it holds an object
    const std::vector<std::string>* valoresEnum = nullptr;
    std::string nomeEnum;
    std::function<script::Value(void* instancia)> ler;                    // empty: write-only
    std::function<void(void* instancia, const script::Value&)> escrever;  // empty: read-only

    // An indexed property (Fields[Index: Integer]) has index parameters; it is read with the
    // index values and written with the index values followed by the new value.
    std::vector<TParametroInfo> indices;
    bool padrao = false;  // the class's default property: Obj[X]
    std::function<script::Value(void* instancia, std::vector<script::Value>& args)> lerIndexado;
    std::function<void(void* instancia, std::vector<script::Value>& args)> escreverIndexado;
    bool Indexada() const { return !indices.empty(); }
    // "Fields[Index: Integer]: TField", or "Nome: Tipo" for a plain property.
    std::string Declaracao() const;
};

struct TClasseInfo {
    std::string nome;
    std::string nomeAncestral;  // "TObject" at the root of our tables
    const TClasseInfo* ancestral = nullptr;
    std::vector<TMetodoInfo> metodosProprios;  // declaration order
    std::vector<TPropriedadeInfo> propriedadesProprias;
    std::function<void*()> criar;  // parameterless constructor; empty when abstract
    std::function<void(void*)> destruir;
    // Turns a pointer to an object of this class into a pointer to its direct ancestor's part.
    std::function<void*(void*)> paraAncestral;
    // A class the interpreter itself provides (TStringList): its objects cross as the
    // interpreter's own objects, never through the handle table, and the executor does not
    // declare it.
    bool doInterpretador = false;

    // Own methods first, then each ancestor's in turn.
    std::vector<const TMetodoInfo*> Metodos() const;
    std::vector<const TPropriedadeInfo*> Propriedades() const;
    // First in list order, without regard to case; nullptr when absent.
    const TMetodoInfo* BuscarMetodo(std::string_view nome) const;
    const TPropriedadeInfo* BuscarPropriedade(std::string_view nome) const;
    bool DerivaDe(const TClasseInfo& outra) const;
    // The class of this chain whose own methods hold `metodo`.
    const TClasseInfo* Declarante(const TMetodoInfo& metodo) const;
    // The object's pointer as seen by `alvo` (this class or one of its ancestors).
    void* Converter(void* objeto, const TClasseInfo& alvo) const;
};

// Invokes a method (own or inherited) of `classe` on `objeto` (a pointer to the actual
// object of class `classe`).
script::Value Invocar(const TClasseInfo& classe, void* objeto, const TMetodoInfo& metodo,
                      std::vector<script::Value>& args);

// Object handles: a 32-bit number per live object, 0 for none. Process-wide and thread-safe;
// the same object keeps its number until Esquecer.
class TTabelaHandles {
public:
    static uint32_t Registrar(void* objeto, const TClasseInfo& classe);
    // The object and its class; {nullptr, nullptr} for 0 or an unknown number.
    static std::pair<void*, const TClasseInfo*> Buscar(uint32_t handle);
    static uint32_t HandleDe(const void* objeto);  // 0 when not registered
    static void Esquecer(uint32_t handle);
    // A routine that frees an object it received calls this first, so that the script's
    // later release of that object does nothing.
    static void EsquecerObjeto(const void* objeto);
    // Live entries, for diagnostics.
    static size_t Quantidade();
};

// While alive, collects the handles its thread registers anew and forgets them all at its end:
// a run's objects are gone by then, and a service that runs for months must not keep one entry
// per object it ever handed to a script. Scopes nest (a report run inside a program's run): the
// outermost one forgets, since the outer run may still hold handles the inner one registered.
class TEscopoHandles {
public:
    TEscopoHandles();
    ~TEscopoHandles();
    TEscopoHandles(const TEscopoHandles&) = delete;
    TEscopoHandles& operator=(const TEscopoHandles&) = delete;

private:
    std::vector<uint32_t> FHandles;
    bool FDono = false;
};

// Which classes the bridge knows as objects: specialise through QV_CLASSE_SCRIPT(T) next to
// T's description so that T* parameters and results resolve to T's table.
template <class T>
struct TClasseScript;  // static const TClasseInfo& Info();

#define QV_CLASSE_SCRIPT(T, InfoFn)                               \
    template <>                                                   \
    struct qv::TClasseScript<T> {                                 \
        static const qv::TClasseInfo& Info() { return InfoFn(); } \
    }

// Enumerations declared to scripts: their type name and value names in ordinal order.
template <class E>
struct TEnumeradoScript;  // static const char* Nome(); static const std::vector<std::string>&
                          // Valores();

#define QV_ENUMERADO_SCRIPT(E, NomeTexto, ...)                    \
    template <>                                                   \
    struct qv::TEnumeradoScript<E> {                              \
        static const char* Nome() { return NomeTexto; }           \
        static const std::vector<std::string>& Valores() {        \
            static const std::vector<std::string> v{__VA_ARGS__}; \
            return v;                                             \
        }                                                         \
    }

// The value names joined by ", " as AddEnum takes them.
std::string JuntarValores(const std::vector<std::string>& valores);

// A set of an enumeration declared with QV_ENUMERADO_SCRIPT ([loCaseInsensitive]): bit n is the
// value of ordinal n. Scripts write it as a set constructor, which crosses as an array of
// ordinals (an integer is taken as the bits themselves); a set read back reaches the script as
// such an array.
template <class E>
struct TConjunto {
    unsigned bits = 0;
    bool Contem(E e) const { return (bits >> static_cast<unsigned>(e)) & 1u; }
};

namespace conversao {

[[noreturn]] void FalhaConversao(const std::string& esperado, const script::Value& v);

unsigned ParaConjunto(const script::Value& v, const std::vector<std::string>& nomes,
                      const char* tipo);
script::Value DeConjunto(unsigned bits, size_t quantos);

int64_t ParaInteiro(const script::Value& v);    // integers only
double ParaDouble(const script::Value& v);      // integers, floats, currency, dates
std::string ParaTexto(const script::Value& v);  // strings only
bool ParaBooleano(const script::Value& v);
Variant ParaVariant(const script::Value& v);
script::Value DeVariant(const Variant& v);
int64_t ParaOrdinal(const script::Value& v, const std::vector<std::string>& nomes,
                    const char* tipo);
void* ParaObjeto(const script::Value& v, const TClasseInfo& classe);
script::Value DeObjeto(const void* objeto, const TClasseInfo& classe);

template <class T, class = void>
struct Tipo;  // per C++ type: Nome(), De(Value) -> T, Para(T) -> Value

template <>
struct Tipo<int32_t> {
    static std::string Nome() { return "Integer"; }
    static int32_t De(const script::Value& v) { return static_cast<int32_t>(ParaInteiro(v)); }
    static script::Value Para(int32_t x) { return script::Value::Int(x); }
};
template <>
struct Tipo<int64_t> {
    static std::string Nome() { return "Int64"; }
    static int64_t De(const script::Value& v) { return ParaInteiro(v); }
    // Results keep their low 32 bits, as every integer result does.
    static script::Value Para(int64_t x) { return script::Value::Int(static_cast<int32_t>(x)); }
};
template <>
struct Tipo<uint32_t> {
    static std::string Nome() { return "Cardinal"; }
    static uint32_t De(const script::Value& v) { return static_cast<uint32_t>(ParaInteiro(v)); }
    static script::Value Para(uint32_t x) { return script::Value::Int(static_cast<int32_t>(x)); }
};
template <>
struct Tipo<double> {
    static std::string Nome() { return "Double"; }
    static double De(const script::Value& v) { return ParaDouble(v); }
    static script::Value Para(double x) { return script::Value::Float(x); }
};
template <>
struct Tipo<TDataHora> {
    static std::string Nome() { return "TDateTime"; }
    static TDataHora De(const script::Value& v) { return TDataHora(ParaDouble(v)); }
    static script::Value Para(TDataHora x) { return script::Value::Date(x.valor); }
};
template <>
struct Tipo<TCurrency> {
    static std::string Nome() { return "Currency"; }
    static TCurrency De(const script::Value& v);
    static script::Value Para(TCurrency x) { return script::Value::CurrScaled(x.escalado); }
};
template <>
struct Tipo<bool> {
    static std::string Nome() { return "Boolean"; }
    static bool De(const script::Value& v) { return ParaBooleano(v); }
    static script::Value Para(bool x) { return script::Value::Bool(x); }
};
template <>
struct Tipo<std::string> {
    static std::string Nome() { return "string"; }
    static std::string De(const script::Value& v) { return ParaTexto(v); }
    static script::Value Para(const std::string& x) { return script::Value::Str(x); }
};
template <>
struct Tipo<Variant> {
    static std::string Nome() { return "Variant"; }
    static Variant De(const script::Value& v) { return ParaVariant(v); }
    static script::Value Para(const Variant& x) { return DeVariant(x); }
};
template <class E>
struct Tipo<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Nome() { return TEnumeradoScript<E>::Nome(); }
    static E De(const script::Value& v) {
        return static_cast<E>(
            ParaOrdinal(v, TEnumeradoScript<E>::Valores(), TEnumeradoScript<E>::Nome()));
    }
    static script::Value Para(E x) { return script::Value::Int(static_cast<int64_t>(x)); }
};
template <class E>
struct Tipo<TConjunto<E>> {
    // The type name scripts see for a set parameter or property.
    static std::string Nome() { return "Variant"; }
    static TConjunto<E> De(const script::Value& v) {
        return {ParaConjunto(v, TEnumeradoScript<E>::Valores(), TEnumeradoScript<E>::Nome())};
    }
    static script::Value Para(TConjunto<E> x) {
        return DeConjunto(x.bits, TEnumeradoScript<E>::Valores().size());
    }
};
template <class T>
struct Tipo<T*, std::enable_if_t<std::is_class_v<T>>> {
    static const TClasseInfo* Classe() { return &TClasseScript<std::remove_const_t<T>>::Info(); }
    static std::string Nome() { return Classe()->nome; }
    static T* De(const script::Value& v) { return static_cast<T*>(ParaObjeto(v, *Classe())); }
    static script::Value Para(T* x) { return DeObjeto(x, *Classe()); }
};

template <class T>
using Nu = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
const TClasseInfo* ClasseDe() {
    if constexpr (std::is_pointer_v<Nu<T>>)
        return Tipo<Nu<T>>::Classe();
    else
        return nullptr;
}

template <class T>
struct EnumDoConjunto {
    using E = void;
};
template <class E2>
struct EnumDoConjunto<TConjunto<E2>> {
    using E = E2;
};

// The enumeration of a parameter or property: its own, or its set's, whose value names the
// script must know too.
template <class T>
const std::vector<std::string>* ValoresEnumDe() {
    if constexpr (std::is_enum_v<Nu<T>>)
        return &TEnumeradoScript<Nu<T>>::Valores();
    else if constexpr (!std::is_void_v<typename EnumDoConjunto<Nu<T>>::E>)
        return &TEnumeradoScript<typename EnumDoConjunto<Nu<T>>::E>::Valores();
    else
        return nullptr;
}
template <class T>
std::string NomeEnumDe() {
    if constexpr (std::is_enum_v<Nu<T>>)
        return TEnumeradoScript<Nu<T>>::Nome();
    else if constexpr (!std::is_void_v<typename EnumDoConjunto<Nu<T>>::E>)
        return TEnumeradoScript<typename EnumDoConjunto<Nu<T>>::E>::Nome();
    else
        return {};
}

}  // namespace conversao

// One parameter as written in the registration: its name, and optionally its passing mode
// (deduced otherwise: non-const reference is var) and its type name (deduced otherwise).
struct P {
    std::string nome;
    std::optional<TModoParametro> modo;
    std::string tipo;
    P(const char* n) : nome(n) {}  // NOLINT
    P(const char* n, TModoParametro m) : nome(n), modo(m) {}
    P(const char* n, const char* t) : nome(n), tipo(t) {}
    P(const char* n, TModoParametro m, const char* t) : nome(n), modo(m), tipo(t) {}
    std::string padrao;
    P& Padrao(std::string texto) {
        padrao = std::move(texto);
        return *this;
    }
};

// Options of one method entry beyond its parameters.
//   {TAtributo_Rotina_PontoEntrada}, TOpcoesMetodo(PA).Retorno("TDateTime").Emprestado()
struct TOpcoesMetodo {
    unsigned atributos = 0;
    std::string tipoRetorno;  // overrides the deduced result type name
    bool resultadoDoScript = true;
    TTipoMetodo tipoMetodo = TTipoMetodo::Normal;

    TOpcoesMetodo() = default;
    TOpcoesMetodo(unsigned a) : atributos(a) {}  // NOLINT: implicit on purpose
    TOpcoesMetodo& Retorno(std::string tipo) {
        tipoRetorno = std::move(tipo);
        return *this;
    }
    // The object result stays owned by the called object; the script only borrows it.
    TOpcoesMetodo& Emprestado() {
        resultadoDoScript = false;
        return *this;
    }
    TOpcoesMetodo& Tipo(TTipoMetodo t) {
        tipoMetodo = t;
        return *this;
    }
    // An enumeration whose ordinals an Integer parameter of the routine takes.
    template <class E>
    TOpcoesMetodo& Enumerado() {
        enumeradosUsados.emplace_back(TEnumeradoScript<E>::Nome(), &TEnumeradoScript<E>::Valores());
        return *this;
    }
    std::vector<std::pair<std::string, const std::vector<std::string>*>> enumeradosUsados;
};

namespace detalhe {

template <class A>
struct Argumento {
    using T = conversao::Nu<A>;
    T valor;
    explicit Argumento(const script::Value& v) : valor(conversao::Tipo<T>::De(v)) {}
};

template <class R, class... A, class F, size_t... I>
script::Value Chamar(F&& f, std::vector<script::Value>& args, std::index_sequence<I...>) {
    static const script::Value vazio;
    std::tuple<Argumento<A>...> conv{Argumento<A>(I < args.size() ? args[I] : vazio)...};
    auto copiarDeVolta = [&] {
        (([&] {
             if constexpr (std::is_lvalue_reference_v<A> &&
                           !std::is_const_v<std::remove_reference_t<A>>) {
                 if (I < args.size())
                     args[I] = conversao::Tipo<conversao::Nu<A>>::Para(std::get<I>(conv).valor);
             }
         }()),
         ...);
    };
    if constexpr (std::is_void_v<R>) {
        f(static_cast<A>(std::get<I>(conv).valor)...);
        copiarDeVolta();
        return script::Value::Int(0);
    } else {
        R r = f(static_cast<A>(std::get<I>(conv).valor)...);
        copiarDeVolta();
        return conversao::Tipo<conversao::Nu<R>>::Para(r);
    }
}

// Result type names that only change how a double crosses: TDateTime and Currency.
script::Value AjustarRetorno(script::Value r, const std::string& tipoRetorno);

}  // namespace detalhe

// Builds a class's table once:
//   static const TClasseInfo& Info() {
//       static const TClasseInfo info = TDeclaracaoClasse<TFoo>("TFoo", &TBase::Info())
//           .Metodo("Soma", &TFoo::Soma, {"A", "B"}, {TAtributo_Rotina_PontoEntrada})
//           .Propriedade("Nome", &TFoo::Nome, &TFoo::SetNome)
//           .Construir();
//       return info;
//   }
template <class C>
class TDeclaracaoClasse {
public:
    // `ancestral` nullptr: the class derives from TObject only.
    TDeclaracaoClasse(std::string nome, const TClasseInfo* ancestral) {
        info_.nome = std::move(nome);
        info_.ancestral = ancestral;
        info_.nomeAncestral = ancestral ? ancestral->nome : "TObject";
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info_.criar = [] { return static_cast<void*>(new C()); };
        if constexpr (std::is_destructible_v<C>)
            info_.destruir = [](void* p) { delete static_cast<C*>(p); };
    }

    // The C++ type of the direct ancestor, so that inherited methods get the right pointer.
    template <class Base>
    TDeclaracaoClasse& Ancestral() {
        static_assert(std::is_base_of_v<Base, C>);
        info_.paraAncestral = [](void* p) {
            return static_cast<void*>(static_cast<Base*>(static_cast<C*>(p)));
        };
        return *this;
    }

    template <class M, class R, class... A>
    TDeclaracaoClasse& Metodo(std::string nome, R (M::*m)(A...), std::vector<P> params,
                              TOpcoesMetodo opcoes = {}) {
        static_assert(std::is_base_of_v<M, C>);
        auto f = [m](void* obj) {
            return [c = static_cast<M*>(static_cast<C*>(obj)), m](auto&&... xs) -> R {
                return (c->*m)(std::forward<decltype(xs)>(xs)...);
            };
        };
        return Adicionar<R, A...>(std::move(nome), f, std::move(params), std::move(opcoes));
    }
    template <class M, class R, class... A>
    TDeclaracaoClasse& Metodo(std::string nome, R (M::*m)(A...) const, std::vector<P> params,
                              TOpcoesMetodo opcoes = {}) {
        static_assert(std::is_base_of_v<M, C>);
        auto f = [m](void* obj) {
            return [c = static_cast<const M*>(static_cast<C*>(obj)), m](auto&&... xs) -> R {
                return (c->*m)(std::forward<decltype(xs)>(xs)...);
            };
        };
        return Adicionar<R, A...>(std::move(nome), f, std::move(params), std::move(opcoes));
    }

    // A method written as a function of the object: +[](C& c, A... a) -> R { ... }.
    template <class R, class... A>
    TDeclaracaoClasse& Funcao(std::string nome, R (*f)(C&, A...), std::vector<P> params,
                              TOpcoesMetodo opcoes = {}) {
        auto ligar = [f](void* obj) {
            return [c = static_cast<C*>(obj), f](auto&&... xs) -> R {
                return f(*c, std::forward<decltype(xs)>(xs)...);
            };
        };
        return Adicionar<R, A...>(std::move(nome), ligar, std::move(params), std::move(opcoes));
    }

    // A property read and written through functions of the object.
    template <class T>
    TDeclaracaoClasse& Prop(std::string nome, T (*ler)(C&), void (*escrever)(C&, T) = nullptr,
                            std::string tipo = {}, TVisibilidade vis = TVisibilidade::Public) {
        using N = conversao::Nu<T>;
        TPropriedadeInfo pi = NovaPropriedade<N>(std::move(nome), std::move(tipo), vis);
        std::string t = pi.tipo;
        if (ler)
            pi.ler = [ler, t](void* o) {
                return detalhe::AjustarRetorno(conversao::Tipo<N>::Para(ler(*static_cast<C*>(o))),
                                               t);
            };
        if (escrever)
            pi.escrever = [escrever](void* o, const script::Value& v) {
                escrever(*static_cast<C*>(o), conversao::Tipo<N>::De(v));
            };
        info_.propriedadesProprias.push_back(std::move(pi));
        return *this;
    }

    // A property that is a data member of the object, read and written as it stands.
    template <class M, class T>
    TDeclaracaoClasse& Campo(std::string nome, T M::*membro) {
        static_assert(std::is_base_of_v<M, C>);
        using N = conversao::Nu<T>;
        TPropriedadeInfo pi = NovaPropriedade<N>(std::move(nome), {}, TVisibilidade::Public);
        std::string t = pi.tipo;
        pi.ler = [membro, t](void* o) {
            return detalhe::AjustarRetorno(conversao::Tipo<N>::Para(static_cast<C*>(o)->*membro),
                                           t);
        };
        pi.escrever = [membro](void* o, const script::Value& v) {
            static_cast<C*>(o)->*membro = conversao::Tipo<N>::De(v);
        };
        info_.propriedadesProprias.push_back(std::move(pi));
        return *this;
    }

    // An indexed property read and written through functions of the object and the index:
    //   .PropIndexada<TField*, int32_t>("Fields", "Index", +[](C& c, int32_t i) {...})
    template <class T, class I>
    TDeclaracaoClasse& PropIndexada(std::string nome, P indice, T (*ler)(C&, I),
                                    void (*escrever)(C&, I, T) = nullptr, bool padrao = false,
                                    std::string tipo = {}) {
        using N = conversao::Nu<T>;
        using NI = conversao::Nu<I>;
        TPropriedadeInfo pi =
            NovaPropriedade<N>(std::move(nome), std::move(tipo), TVisibilidade::Public);
        pi.padrao = padrao;
        pi.indices.push_back(Parametro<I>(indice));
        std::string t = pi.tipo;
        if (ler)
            pi.lerIndexado = [ler, t](void* o, std::vector<script::Value>& args) {
                static const script::Value vazio;
                I i = conversao::Tipo<NI>::De(args.empty() ? vazio : args[0]);
                return detalhe::AjustarRetorno(
                    conversao::Tipo<N>::Para(ler(*static_cast<C*>(o), i)), t);
            };
        if (escrever)
            pi.escreverIndexado = [escrever](void* o, std::vector<script::Value>& args) {
                if (args.size() < 2) throw EPropertyError("Valor não informado");
                escrever(*static_cast<C*>(o), conversao::Tipo<NI>::De(args[0]),
                         conversao::Tipo<N>::De(args[1]));
            };
        info_.propriedadesProprias.push_back(std::move(pi));
        return *this;
    }

    // A method whose invocation the class writes by hand (constructors, methods taking open
    // arrays and the like): the declaration parts and the thunk.
    TDeclaracaoClasse& MetodoManual(TMetodoInfo mi) {
        info_.metodosProprios.push_back(std::move(mi));
        return *this;
    }

    template <class G>
    TDeclaracaoClasse& Propriedade(std::string nome, G (C::*ler)() const,
                                   void (C::*escrever)(G) = nullptr,
                                   TVisibilidade vis = TVisibilidade::Public,
                                   std::string tipo = {}) {
        using T = conversao::Nu<G>;
        TPropriedadeInfo pi = NovaPropriedade<T>(std::move(nome), std::move(tipo), vis);
        std::string t = pi.tipo;
        pi.ler = [ler, t](void* o) {
            return detalhe::AjustarRetorno(conversao::Tipo<T>::Para((static_cast<C*>(o)->*ler)()),
                                           t);
        };
        if (escrever)
            pi.escrever = [escrever](void* o, const script::Value& v) {
                (static_cast<C*>(o)->*escrever)(conversao::Tipo<T>::De(v));
            };
        info_.propriedadesProprias.push_back(std::move(pi));
        return *this;
    }
    TDeclaracaoClasse& PropriedadeManual(TPropriedadeInfo pi) {
        info_.propriedadesProprias.push_back(std::move(pi));
        return *this;
    }

    // Objects of the class belong to the object that hands them out (a list's items, a
    // dataset's definitions): scripts neither create nor free them.
    TDeclaracaoClasse& PertenceAoDono() {
        info_.criar = nullptr;
        info_.destruir = nullptr;
        return *this;
    }

    TClasseInfo Construir() { return std::move(info_); }

private:
    // The parts every property declares: its name, its type's name and what the type is.
    template <class N>
    static TPropriedadeInfo NovaPropriedade(std::string nome, std::string tipo, TVisibilidade vis) {
        TPropriedadeInfo pi;
        pi.nome = std::move(nome);
        pi.tipo = tipo.empty() ? conversao::Tipo<N>::Nome() : std::move(tipo);
        pi.visibilidade = vis;
        pi.classe = conversao::ClasseDe<N>();
        pi.valoresEnum = conversao::ValoresEnumDe<N>();
        pi.nomeEnum = conversao::NomeEnumDe<N>();
        return pi;
    }

    template <class R, class... A, class F>
    TDeclaracaoClasse& Adicionar(std::string nome, F ligar, std::vector<P> params,
                                 TOpcoesMetodo opcoes) {
        TMetodoInfo mi;
        mi.nome = std::move(nome);
        mi.tipoMetodo = opcoes.tipoMetodo;
        mi.atributos = opcoes.atributos;
        mi.resultadoDoScript = opcoes.resultadoDoScript;
        mi.enumeradosUsados = opcoes.enumeradosUsados;
        if (params.size() != sizeof...(A))
            throw Exception("Registro do método " + mi.nome + ": parâmetros não conferem");
        size_t i = 0;
        ((mi.parametros.push_back(Parametro<A>(params[i++]))), ...);
        if constexpr (!std::is_void_v<R>) {
            mi.tipoRetorno = conversao::Tipo<conversao::Nu<R>>::Nome();
            mi.classeRetorno = conversao::ClasseDe<R>();
            mi.valoresEnumRetorno = conversao::ValoresEnumDe<R>();
        }
        if (!opcoes.tipoRetorno.empty()) mi.tipoRetorno = opcoes.tipoRetorno;
        std::string tipoRetorno = mi.tipoRetorno;
        mi.invocar = [ligar, tipoRetorno](void* obj, std::vector<script::Value>& args) {
            return detalhe::AjustarRetorno(
                detalhe::Chamar<R, A...>(ligar(obj), args, std::index_sequence_for<A...>{}),
                tipoRetorno);
        };
        info_.metodosProprios.push_back(std::move(mi));
        return *this;
    }

    template <class A>
    static TParametroInfo Parametro(const P& p) {
        using T = conversao::Nu<A>;
        TParametroInfo pi;
        pi.nome = p.nome;
        if (p.modo)
            pi.modo = *p.modo;
        else if (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
            pi.modo = TModoParametro::Var;
        pi.tipo = p.tipo.empty() ? conversao::Tipo<T>::Nome() : p.tipo;
        pi.padrao = p.padrao;
        pi.classe = conversao::ClasseDe<T>();
        pi.valoresEnum = conversao::ValoresEnumDe<T>();
        pi.nomeEnum = conversao::NomeEnumDe<T>();
        return pi;
    }

    TClasseInfo info_;
};

}  // namespace qv
