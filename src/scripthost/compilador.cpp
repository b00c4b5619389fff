#include "scripthost/compilador.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace qv {

namespace {

// Hands the container's line event to an interpreter instance (none clears it), with the
// position written as the error messages write it: "line:column".
void LigarEventoOnRunLine(script::Script& s, const TEventoOnRunLine& evento) {
    if (!evento) {
        s.SetOnRunLine({});
        return;
    }
    s.SetOnRunLine([evento, inst = &s](int linha, int coluna) {
        evento(inst, "", std::to_string(linha) + ":" + std::to_string(coluna));
    });
}

}  // namespace

bool TClasseContainer::DerivaDe(const TClasseContainer& outra) const {
    for (const TClasseContainer* c = this; c; c = c->ancestral)
        if (c == &outra) return true;
    return false;
}

// --- container -----------------------------------------------------------------------------

const TClasseContainer& TQor_Compilador_Container::Classe() {
    static const TClasseContainer info{"TQor_Compilador_Container", nullptr, {}};
    return info;
}

TQor_Compilador_Container::TQor_Compilador_Container()
    : FCompiladorCompilacao(std::make_unique<TQor_CompiladorCompilacao>()),
      FCompiladorOutput(std::make_unique<TQor_CompiladorOutput>()) {}

TQor_Compilador_Container::~TQor_Compilador_Container() {
    try {
        LimparInstancias();
    } catch (...) {
        // a destructor must not throw; the instances that could be freed are gone
    }
    FListaObjetos.clear();
    FListaMetodos.clear();
    FListaClasses.clear();
    FListaConstantes.clear();
    FListaEnumerados.clear();
    FListaVariaveis.clear();
}

void TQor_Compilador_Container::SetEventoOnRunLine(TEventoOnRunLine valor) {
    FEventoOnRunLine = std::move(valor);
    if (FInstanciaScript) LigarEventoOnRunLine(*FInstanciaScript, FEventoOnRunLine);
}

TQor_Classe* TQor_Compilador_Container::ProcurarClasse(const TClasseInfo* Classe) {
    return Guard("ProcurarClasse", [&]() -> TQor_Classe* {
        for (auto& c : FListaClasses)
            if (c->FTipo == Classe) return c.get();
        return nullptr;
    });
}

void TQor_Compilador_Container::AdicionarObjeto_Propriedades(TQor_Classe& QorClasse) {
    Guard("AdicionarObjeto_Propriedades", [&] {
        for (const TPropriedadeInfo* p : QorClasse.FTipo->Propriedades()) {
            auto r = std::make_unique<TQor_ObjetoPropriedade>();
            r->FNome = p->nome;
            r->FTipo = p->tipo;
            r->FVisibilidade = p->visibilidade;
            QorClasse.FPropriedades.push_back(std::move(r));
        }
    });
}

void TQor_Compilador_Container::AdicionarObjeto_Metodos(TQor_Classe& QorClasse) {
    Guard("AdicionarObjeto_Metodos", [&] {
        for (const TMetodoInfo* m : QorClasse.FTipo->Metodos()) {
            auto r = std::make_unique<TQor_ObjetoMetodo>();
            r->FSintaxe = m->Sintaxe();
            r->FNome = m->nome;
            QorClasse.FMetodos.push_back(std::move(r));
        }
    });
}

TQor_Classe* TQor_Compilador_Container::AdicionarClasse(const TClasseInfo* vClasse) {
    return Guard("AdicionarClasse", [&]() -> TQor_Classe* {
        if (!vClasse) throw EInvalidCast("Classe não informada");
        if (TQor_Classe* existente = ProcurarClasse(vClasse)) return existente;
        auto c = std::make_unique<TQor_Classe>();
        c->FTipo = vClasse;
        c->FNome = vClasse->nome;
        c->FNomeAncestral = vClasse->nomeAncestral;
        AdicionarObjeto_Propriedades(*c);
        AdicionarObjeto_Metodos(*c);
        FListaClasses.push_back(std::move(c));
        return FListaClasses.back().get();
    });
}

TQor_Classe* TQor_Compilador_Container::AdicionarClasse(const void* vInstancia,
                                                        const TClasseInfo& classe) {
    return Guard("AdicionarClasse", [&]() -> TQor_Classe* {
        if (!vInstancia) throw EObjetoInvalido("Objeto não informado");
        return AdicionarClasse(&classe);
    });
}

void TQor_Compilador_Container::AdicionarObjeto(void* vInstancia, const TClasseInfo& classe,
                                                const std::string& vNome, bool vDestruirInstancia) {
    Guard("AdicionarObjeto", [&] {
        auto o = std::make_unique<TQor_Objeto>();
        o->FDestruirInstancia = false;  // until the record is complete
        o->FClasse = AdicionarClasse(vInstancia, classe);
        o->FInstancia = vInstancia;
        o->FNome = vNome;
        o->FDestruirInstancia = vDestruirInstancia;
        FListaObjetos.push_back(std::move(o));
    });
}

void TQor_Compilador_Container::AdicionarMetodo(void* vInstancia, const TClasseInfo& classe,
                                                const TMetodoInfo& RttiMethod) {
    Guard("AdicionarMetodo", [&] {
        auto m = std::make_unique<TQor_Metodo>();
        m->FSintaxe = RttiMethod.Sintaxe();
        m->FNome = RttiMethod.nome;
        m->FClasse = classe.nome;
        m->FInstancia = vInstancia;
        m->FClasseInstancia = &classe;
        m->FMetodoInfo = &RttiMethod;
        FListaMetodos.push_back(std::move(m));
    });
}

void TQor_Compilador_Container::AdicionarMetodo(void* vInstancia, const TClasseInfo& classe,
                                                const std::string& vNome,
                                                const std::string& vFiltro) {
    Guard("AdicionarMetodo", [&] {
        std::string nome = Trim(vNome);
        for (const TMetodoInfo* rm : classe.Metodos()) {
            if (!vFiltro.empty()) {
                const TClasseInfo* dono = classe.Declarante(*rm);
                if (!dono || !SameText(dono->nome, vFiltro)) continue;
            }
            if (!nome.empty() && !SameText(rm->nome, nome)) continue;
            auto m = std::make_unique<TQor_Metodo>();
            m->FSintaxe = rm->Sintaxe();
            m->FNome = nome.empty() ? rm->nome : vNome;
            m->FClasse = classe.nome;
            m->FInstancia = vInstancia;
            m->FClasseInstancia = &classe;
            m->FMetodoInfo = rm;
            FListaMetodos.push_back(std::move(m));
            if (!nome.empty()) break;
        }
    });
}

void TQor_Compilador_Container::AdicionarConstante(const std::string& vNome,
                                                   const std::string& vTipo,
                                                   const script::Value& vValor) {
    Guard("AdicionarConstante", [&] {
        for (auto& c : FListaConstantes)
            if (SameText(c->FNome, vNome)) return;
        auto c = std::make_unique<TQor_Constante>();
        c->FNome = vNome;
        c->FTipo = vTipo;
        c->FValor = vValor;
        FListaConstantes.push_back(std::move(c));
    });
}

void TQor_Compilador_Container::AdicionarVariavel(const std::string& vNome,
                                                  const std::string& vTipo,
                                                  const script::Value& vValor,
                                                  TMetodoRetornoVar vMetodoRetornoVar) {
    Guard("AdicionarVariavel", [&] {
        for (auto& v : FListaVariaveis)
            if (SameText(v->FNome, vNome)) return;
        auto v = std::make_unique<TQor_Variavel>();
        v->FNome = vNome;
        v->FTipo = vTipo;
        v->FValor = vValor;
        v->FMetodoRetornoVar = std::move(vMetodoRetornoVar);
        FListaVariaveis.push_back(std::move(v));
    });
}

void TQor_Compilador_Container::AdicionarEnumerado(const std::string& vNome,
                                                   const std::string& vValores) {
    Guard("AdicionarEnumerado", [&] {
        for (auto& e : FListaEnumerados)
            if (SameText(e->FNome, vNome)) return;
        auto e = std::make_unique<TQor_Enumerado>();
        e->FNome = vNome;
        e->FValores = vValores;
        FListaEnumerados.push_back(std::move(e));
    });
}

std::string TQor_Compilador_Container::getModuloPontoEntrada() {
    return getCodigoPontoEntrada().substr(0, 3);
}

void TQor_Compilador_Container::LimparInstancias() {
    Guard("LimparInstancias", [&] {
        std::vector<std::pair<void*, const TClasseInfo*>> instancias;
        for (auto& m : FListaMetodos) {
            if (!m->FInstancia) continue;
            bool vista = std::any_of(instancias.begin(), instancias.end(),
                                     [&](auto& i) { return i.first == m->FInstancia; });
            if (!vista) instancias.emplace_back(m->FInstancia, m->FClasseInstancia);
        }
        // the records stay, but no longer point at freed objects
        for (auto& m : FListaMetodos) m->FInstancia = nullptr;
        for (auto& [obj, cls] : instancias) {
            TTabelaHandles::EsquecerObjeto(obj);
            if (cls && cls->destruir) cls->destruir(obj);
        }
    });
}

// --- executor ------------------------------------------------------------------------------

TQor_Compilador_Executor::TQor_Compilador_Executor()
    : FScript(std::make_unique<script::Script>()) {}

TQor_Compilador_Executor::~TQor_Compilador_Executor() {
    // objects the script still owned were released by the run; anything left (a run that
    // never started) is freed here
    for (script::ObjectHandle h :
         std::vector<script::ObjectHandle>(FObjetosDoScript.begin(), FObjetosDoScript.end()))
        LiberarObjeto(h);
    // The interpreter instance goes with this executor; a container that outlives it must not
    // reach it through its instance (the line event setter would write into freed memory).
    if (FCompilador_Container && FCompilador_Container->InstanciaScript() == FScript.get())
        FCompilador_Container->SetInstanciaScript(nullptr);
}

namespace {

// Classes and enumerations the declared surface refers to without declaring them itself (the
// field and parameter classes of the dataset classes, the enumerated types of routine
// parameters): the interpreter's own library knows them in the original platform; here the
// executor declares them next to the container's.
struct Referencias {
    std::vector<const TClasseInfo*> classes;
    std::vector<std::pair<std::string, const std::vector<std::string>*>> enumerados;
    std::unordered_set<const TClasseInfo*> vistas;

    void Enum(const std::string& nome, const std::vector<std::string>* valores) {
        if (!valores) return;
        for (auto& e : enumerados)
            if (SameText(e.first, nome)) return;
        enumerados.emplace_back(nome, valores);
    }
    void Classe(const TClasseInfo* c) {
        if (!c || c->doInterpretador || !vistas.insert(c).second) return;
        classes.push_back(c);
        for (const TClasseInfo* a = c->ancestral; a; a = a->ancestral) Classe(a);
        for (const TPropriedadeInfo* p : c->Propriedades()) {
            Classe(p->classe);
            Enum(p->nomeEnum.empty() ? p->tipo : p->nomeEnum, p->valoresEnum);
        }
        for (const TMetodoInfo* m : c->Metodos()) Metodo(*m);
    }
    void Metodo(const TMetodoInfo& m) {
        for (auto& p : m.parametros) {
            Classe(p.classe);
            Enum(p.nomeEnum.empty() ? p.tipo : p.nomeEnum, p.valoresEnum);
        }
        Classe(m.classeRetorno);
        Enum(m.tipoRetorno, m.valoresEnumRetorno);
        for (auto& [nome, valores] : m.enumeradosUsados) Enum(nome, valores);
    }
};

// What the interpreter is told about a routine: its declaration with every plain value
// parameter as Variant, so that each argument reaches the bridge with its own kind and is
// converted (or refused, as a string where an Integer is expected) at the call, the way the
// routines have always received their arguments; enumeration parameters thus take ordinals and
// value names alike. Objects, var and out parameters keep their declared types.
std::string SintaxeInterpretador(const TQor_Metodo& m) {
    if (!m.FMetodoInfo) return m.FSintaxe;
    TMetodoInfo copia;
    copia.nome = m.FNome;
    copia.tipoMetodo = m.FMetodoInfo->tipoMetodo;
    copia.tipoRetorno = m.FMetodoInfo->tipoRetorno;
    copia.parametros = m.FMetodoInfo->parametros;
    static const char* const escalares[] = {"Integer",  "Int64",     "Cardinal", "Double",
                                            "Currency", "TDateTime", "TDate",    "TTime",
                                            "Boolean",  "string",    "Variant"};
    for (auto& p : copia.parametros) {
        if (p.classe || p.modo == TModoParametro::Var || p.modo == TModoParametro::Out) continue;
        bool escalar = p.valoresEnum != nullptr;
        for (const char* e : escalares)
            if (SameText(p.tipo, e)) escalar = true;
        if (escalar) p.tipo = "Variant";
    }
    return copia.Sintaxe();
}

}  // namespace

void TQor_Compilador_Executor::Preparar() {
    Guard("Preparar", [&] {
        TQor_Compilador_Container& c = *FCompilador_Container;
        script::Script& s = *FScript;
        // objects a previous run of this executor left behind are not this run's
        for (script::ObjectHandle h :
             std::vector<script::ObjectHandle>(FObjetosDoScript.begin(), FObjetosDoScript.end()))
            LiberarObjeto(h);
        s.Clear();
        s.SetCopyBackVarParams(true);  // var and out parameters reach the script's variables
        s.AddLine(c.Codigo_Fonte());
        LigarEventoOnRunLine(s, c.EventoOnRunLine());
        s.SetObjectReleaser(
            [this](script::ObjectHandle h, const std::string&) { LiberarObjeto(h); });
        c.SetInstanciaScript(&s);
        c.CompiladorCompilacao()->SetCompilacaoSucesso(true);
        c.CompiladorCompilacao()->SetCompilacaoMsgErro("");
        c.CompiladorOutput()->SetExecucaoSucesso(true);
        c.CompiladorOutput()->SetMensagemExcecao("");

        for (auto& k : c.ListaConstantes()) s.AddConst(k->FNome, k->FTipo, k->FValor);
        for (auto& v : c.ListaVariaveis()) s.AddVariable(v->FNome, v->FTipo, v->FValor);
        for (auto& e : c.ListaEnumerados()) s.AddEnum(e->FNome, e->FValores);
        for (auto& m : c.ListaMetodos()) {
            s.AddMethod(SintaxeInterpretador(*m),
                        [this](script::ObjectHandle, const std::string&, const std::string& nome,
                               std::vector<script::Value>& params) {
                            return CallAlloneMethod(nome, params);
                        });
        }

        auto chamarObjeto = [this](script::ObjectHandle inst, const std::string& cls,
                                   const std::string& nome, std::vector<script::Value>& params) {
            return CallObjectsMethod(inst, cls, nome, params);
        };
        auto ler = [this](script::ObjectHandle inst, const std::string& cls,
                          const std::string& nome) { return GenericGetProp(inst, cls, nome); };
        auto escrever = [this](script::ObjectHandle inst, const std::string& cls,
                               const std::string& nome,
                               const script::Value& v) { GenericSetProp(inst, cls, nome, v); };
        auto lerIndexada = [this](script::ObjectHandle inst, const std::string& cls,
                                  const std::string& nome, std::vector<script::Value>& args) {
            return GenericGetIndexedProp(inst, cls, nome, args);
        };
        auto escreverIndexada = [this](script::ObjectHandle inst, const std::string& cls,
                                       const std::string& nome, std::vector<script::Value>& args) {
            GenericSetIndexedProp(inst, cls, nome, args);
            return script::Value();
        };
        // A property of a class: a plain one through the get and set events, an indexed one
        // through the indexed events.
        auto declarar = [&](script::HostClass& hc, const TPropriedadeInfo* info,
                            const std::string& nome, const std::string& tipo) {
            if (info && info->Indexada())
                hc.AddIndexedProperty(info->Declaracao(), lerIndexada, escreverIndexada,
                                      info->padrao);
            else
                hc.AddProperty(nome, tipo, ler, escrever);
        };

        Referencias refs;
        for (auto& m : c.ListaMetodos())
            if (m->FMetodoInfo) refs.Metodo(*m->FMetodoInfo);

        for (auto& cl : c.ListaClasses()) {
            script::HostClass& hc = s.AddClass(cl->FNome, cl->FNomeAncestral);
            for (auto& p : cl->FPropriedades)
                if (p->FVisibilidade == TVisibilidade::Public)
                    declarar(hc, cl->FTipo ? cl->FTipo->BuscarPropriedade(p->FNome) : nullptr,
                             p->FNome, p->FTipo);
            for (auto& m : cl->FMetodos) hc.AddMethod(m->FSintaxe, chamarObjeto);
            if (cl->FTipo) {
                // published properties: reached through reflection directly, as the
                // interpreter's own support for published properties does
                for (const TPropriedadeInfo* p : cl->FTipo->Propriedades())
                    if (p->visibilidade == TVisibilidade::Published)
                        declarar(hc, p, p->nome, p->tipo);
                refs.Classe(cl->FTipo);
            }
        }
        FClassesReferenciadas = refs.classes;
        // the referenced classes after the container's own (the first entry per class wins)
        for (const TClasseInfo* rc : refs.classes) {
            bool declarada = false;
            for (auto& cl : c.ListaClasses())
                if (cl->FTipo == rc) declarada = true;
            if (declarada) continue;
            script::HostClass& hc = s.AddClass(rc->nome, rc->nomeAncestral);
            for (const TPropriedadeInfo* p : rc->Propriedades())
                if (p->visibilidade == TVisibilidade::Public ||
                    p->visibilidade == TVisibilidade::Published)
                    declarar(hc, p, p->nome, p->tipo);
            for (const TMetodoInfo* m : rc->Metodos()) hc.AddMethod(m->Sintaxe(), chamarObjeto);
        }
        for (auto& [nome, valores] : refs.enumerados) {
            bool declarado = false;
            for (auto& e : c.ListaEnumerados())
                if (SameText(e->FNome, nome)) declarado = true;
            if (!declarado) s.AddEnum(nome, JuntarValores(*valores));
        }

        for (auto& o : c.ListaObjetos()) {
            const TClasseInfo* cls = o->FClasse ? o->FClasse->FTipo : nullptr;
            script::ObjectHandle h = cls ? TTabelaHandles::Registrar(o->FInstancia, *cls) : 0;
            s.AddObject(o->FNome, h, o->FClasse ? o->FClasse->FNome : "TObject");
        }
    });
}

bool TQor_Compilador_Executor::CompilarFonte(bool& sucesso, std::string& mensagem) {
    try {
        sucesso = FScript->Compile();
        if (!sucesso) mensagem = FScript->ErrorMsg() + "\r\nLinha: " + FScript->ErrorPos();
    } catch (const Exception& e) {
        sucesso = false;
        mensagem = e.what();
    }
    return sucesso;
}

void TQor_Compilador_Executor::Executar(TQor_Compilador_Container* Compilador_Container) {
    Guard("Executar", [&] {
        FCompilador_Container = Compilador_Container;
        Preparar();
        bool sucesso = false;
        std::string mensagem;
        if (!CompilarFonte(sucesso, mensagem)) {
            FCompilador_Container->CompiladorOutput()->SetExecucaoSucesso(false);
            FCompilador_Container->CompiladorOutput()->SetMensagemExcecao(mensagem);
            return;
        }
        // a routine's layered error keeps its frame; an error of the script itself is
        // wrapped here under "Executar"; both then name the statement that raised them, as a
        // compile error names its place ("\r\nLinha: line:column")
        try {
            FScript->Execute();
        } catch (const Exception& e) {
            if (FScript->ErrorPos().empty()) throw;
            const std::string onde = "\r\nLinha: " + FScript->ErrorPos();
            if (dynamic_cast<const TQor_GenericException*>(&e))
                throw TQor_ExceptionCompilador(e.what() + onde);
            throw TQor_ExceptionCompilador(
                MensagemCamada(LayerName(), ClassName(), "Executar", e.what()) + onde);
        }
        RetornarVariaveis();
    });
}

void TQor_Compilador_Executor::Compilar(TQor_Compilador_Container* Compilador_Container) {
    Guard("Compilar", [&] {
        FCompilador_Container = Compilador_Container;
        Preparar();
        bool sucesso = false;
        std::string mensagem;
        if (!CompilarFonte(sucesso, mensagem)) {
            FCompilador_Container->CompiladorCompilacao()->SetCompilacaoSucesso(false);
            FCompilador_Container->CompiladorCompilacao()->SetCompilacaoMsgErro(mensagem);
        }
    });
}

void TQor_Compilador_Executor::RetornarVariaveis() {
    for (auto& v : FCompilador_Container->ListaVariaveis())
        if (v->FMetodoRetornoVar) v->FMetodoRetornoVar(FScript->Variable(v->FNome));
}

script::Value TQor_Compilador_Executor::Chamar(const TClasseInfo& classe, void* objeto,
                                               const TMetodoInfo& metodo,
                                               std::vector<script::Value>& Params, bool rotina) {
    std::vector<script::Value> antes;
    bool temSaida = false;
    for (auto& p : metodo.parametros)
        if (p.classe && (p.modo == TModoParametro::Var || p.modo == TModoParametro::Out))
            temSaida = true;
    if (temSaida) antes = Params;
    script::Value r = Invocar(classe, objeto, metodo, Params);
    // objects the script takes over: a routine's result, and objects handed out through
    // var/out parameters; borrowed results and a method's results stay with their owner
    if (rotina && metodo.classeRetorno && !metodo.classeRetorno->doInterpretador &&
        metodo.resultadoDoScript && r.kind() == script::VK::Int && r.i() != 0)
        FObjetosDoScript.insert(static_cast<script::ObjectHandle>(r.i()));
    if (temSaida) {
        for (size_t i = 0; i < metodo.parametros.size() && i < Params.size(); ++i) {
            const TParametroInfo& p = metodo.parametros[i];
            if (!p.classe || p.classe->doInterpretador) continue;
            if (p.modo != TModoParametro::Var && p.modo != TModoParametro::Out) continue;
            uint64_t novo =
                Params[i].kind() == script::VK::Int ? static_cast<uint64_t>(Params[i].i()) : 0;
            uint64_t velho = i < antes.size() && !antes[i].IsEmpty() && !antes[i].IsNull()
                                 ? antes[i].AsHandle()
                                 : 0;
            if (novo && novo != velho) FObjetosDoScript.insert(novo);
        }
    }
    return r;
}

script::Value TQor_Compilador_Executor::CallAlloneMethod(const std::string& MethodName,
                                                         std::vector<script::Value>& Params) {
    return Guard("CallAlloneMethod", [&]() -> script::Value {
        TQor_Metodo* entrada = nullptr;
        for (auto& m : FCompilador_Container->ListaMetodos())
            if (SameText(m->FNome, MethodName)) {
                entrada = m.get();
                break;
            }
        if (!entrada || !entrada->FClasseInstancia)
            throw ENaoEncontrado("Rotina não encontrada: " + MethodName);
        const TMetodoInfo* metodo = entrada->FClasseInstancia->BuscarMetodo(MethodName);
        if (!metodo)
            throw ENaoEncontrado("Método " + MethodName + " não encontrado na classe " +
                                 entrada->FClasseInstancia->nome);
        if (!entrada->FInstancia)
            throw EObjetoInvalido("Instância da rotina " + MethodName + " já liberada");
        return Chamar(*entrada->FClasseInstancia, entrada->FInstancia, *metodo, Params, true);
    });
}

script::Value TQor_Compilador_Executor::CallObjectsMethod(script::ObjectHandle Instance,
                                                          const std::string& ClassType,
                                                          const std::string& MethodName,
                                                          std::vector<script::Value>& Params) {
    return Guard("CallObjectsMethod", [&]() -> script::Value {
        const TClasseInfo* declarada = nullptr;
        for (auto& cl : FCompilador_Container->ListaClasses())
            if (cl->FTipo && SameText(cl->FNome, ClassType)) declarada = cl->FTipo;
        void* objeto = nullptr;
        const TClasseInfo* real = nullptr;
        if (Instance) {
            std::tie(objeto, real) = TTabelaHandles::Buscar(static_cast<uint32_t>(Instance));
            if (!objeto) throw EObjetoInvalido("Objeto inválido ou já liberado");
        }
        if (!declarada) declarada = real;
        // TFoo.Create of a class the executor declared as a reference of the container's
        // classes and routines (the picture a routine fills): creatable when it declares Create
        if (!declarada)
            for (const TClasseInfo* rc : FClassesReferenciadas)
                if (SameText(rc->nome, ClassType)) declarada = rc;
        if (!declarada) throw ENaoEncontrado("Classe não encontrada: " + ClassType);
        const TMetodoInfo* metodo = declarada->BuscarMetodo(MethodName);
        if (!metodo)
            throw ENaoEncontrado("Método " + MethodName + " não encontrado na classe " +
                                 declarada->nome);
        if (!Instance) {
            // TFoo.Create: the new object belongs to the script
            if (metodo->tipoMetodo != TTipoMetodo::Constructor) return script::Value();
            if (!declarada->criar)
                throw EInvalidCast("A classe " + declarada->nome + " não pode ser criada");
            void* novo = declarada->criar();
            uint32_t h = TTabelaHandles::Registrar(novo, *declarada);
            FObjetosDoScript.insert(h);
            return script::Value::Int(h);
        }
        if (metodo->tipoMetodo == TTipoMetodo::Constructor)
            return script::Value::Int(static_cast<int64_t>(Instance));
        // A method the object's own class has too is the one called (TField.Clear reaches the
        // field of a dataset or of a query alike); otherwise the declared class's, on the
        // object as that class sees it.
        if (real != declarada && real->DerivaDe(*declarada))
            if (const TMetodoInfo* proprio = real->BuscarMetodo(MethodName))
                return Chamar(*real, objeto, *proprio, Params, false);
        void* comoDeclarada = real->Converter(objeto, *declarada);
        return Chamar(*declarada, comoDeclarada, *metodo, Params, false);
    });
}

script::Value TQor_Compilador_Executor::GenericGetProp(script::ObjectHandle Instance,
                                                       const std::string&,
                                                       const std::string& PropName) {
    return Guard("GenericGetProp", [&]() -> script::Value {
        auto [objeto, real] = TTabelaHandles::Buscar(static_cast<uint32_t>(Instance));
        if (!objeto) throw EObjetoInvalido("Objeto inválido ou já liberado");
        const TPropriedadeInfo* p = real->BuscarPropriedade(PropName);
        if (!p)
            throw EPropertyError("Propriedade " + PropName + " não existe na classe " + real->nome);
        if (!p->ler) throw EPropertyError("A propriedade " + PropName + " é somente escrita");
        const TClasseInfo* dono = real;
        for (const TClasseInfo* c = real; c; c = c->ancestral)
            for (auto& pp : c->propriedadesProprias)
                if (&pp == p) dono = c;
        return p->ler(real->Converter(objeto, *dono));
    });
}

void TQor_Compilador_Executor::GenericSetProp(script::ObjectHandle Instance, const std::string&,
                                              const std::string& PropName,
                                              const script::Value& Value) {
    Guard("GenericSetProp", [&] {
        auto [objeto, real] = TTabelaHandles::Buscar(static_cast<uint32_t>(Instance));
        if (!objeto) throw EObjetoInvalido("Objeto inválido ou já liberado");
        const TPropriedadeInfo* p = real->BuscarPropriedade(PropName);
        if (!p)
            throw EPropertyError("Propriedade " + PropName + " não existe na classe " + real->nome);
        if (!p->escrever) throw EPropertyError("A propriedade " + PropName + " é somente leitura");
        const TClasseInfo* dono = real;
        for (const TClasseInfo* c = real; c; c = c->ancestral)
            for (auto& pp : c->propriedadesProprias)
                if (&pp == p) dono = c;
        p->escrever(real->Converter(objeto, *dono), Value);
    });
}

namespace {

// The property of the object's own class and the class that declares it.
std::pair<const TPropriedadeInfo*, const TClasseInfo*> PropriedadeDe(const TClasseInfo& real,
                                                                     const std::string& nome) {
    const TPropriedadeInfo* p = real.BuscarPropriedade(nome);
    if (!p) throw EPropertyError("Propriedade " + nome + " não existe na classe " + real.nome);
    for (const TClasseInfo* c = &real; c; c = c->ancestral)
        for (auto& pp : c->propriedadesProprias)
            if (&pp == p) return {p, c};
    return {p, &real};
}

}  // namespace

script::Value TQor_Compilador_Executor::GenericGetIndexedProp(script::ObjectHandle Instance,
                                                              const std::string&,
                                                              const std::string& PropName,
                                                              std::vector<script::Value>& Params) {
    return Guard("GenericGetProp", [&]() -> script::Value {
        auto [objeto, real] = TTabelaHandles::Buscar(static_cast<uint32_t>(Instance));
        if (!objeto) throw EObjetoInvalido("Objeto inválido ou já liberado");
        auto [p, dono] = PropriedadeDe(*real, PropName);
        if (!p->lerIndexado)
            throw EPropertyError("A propriedade " + PropName + " é somente escrita");
        return p->lerIndexado(real->Converter(objeto, *dono), Params);
    });
}

void TQor_Compilador_Executor::GenericSetIndexedProp(script::ObjectHandle Instance,
                                                     const std::string&,
                                                     const std::string& PropName,
                                                     std::vector<script::Value>& Params) {
    Guard("GenericSetProp", [&] {
        auto [objeto, real] = TTabelaHandles::Buscar(static_cast<uint32_t>(Instance));
        if (!objeto) throw EObjetoInvalido("Objeto inválido ou já liberado");
        auto [p, dono] = PropriedadeDe(*real, PropName);
        if (!p->escreverIndexado)
            throw EPropertyError("A propriedade " + PropName + " é somente leitura");
        p->escreverIndexado(real->Converter(objeto, *dono), Params);
    });
}

void TQor_Compilador_Executor::LiberarObjeto(script::ObjectHandle handle) {
    auto it = FObjetosDoScript.find(handle);
    if (it == FObjetosDoScript.end()) return;  // borrowed: its owner frees it
    FObjetosDoScript.erase(it);
    auto [objeto, classe] = TTabelaHandles::Buscar(static_cast<uint32_t>(handle));
    if (!objeto) return;  // a routine freed it already
    TTabelaHandles::Esquecer(static_cast<uint32_t>(handle));
    if (classe && classe->destruir) classe->destruir(objeto);
}

}  // namespace qv
