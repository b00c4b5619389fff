#pragma once
// The script container (what one run needs besides the interpreter) and the executor that
// declares a container to a fresh interpreter instance, compiles and runs its source and
// routes every call the script makes back into the service's objects.
//
// Typical use (a loader fills the container first, see script/host/programa_autonomo.h):
//     TQor_ProgramaAutonomo_Container c;
//     c.SetCodigo_Fonte(fonte);
//     c.SetConexaoBanco(&conexao);
//     TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
//     if (!c.CompiladorOutput()->ExecucaoSucesso()) ... c.CompiladorOutput()->MensagemExcecao()
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "db/sql_connection.h"
#include "script/script.h"
#include "scripthost/compilador_dados.h"
#include "scripthost/reflexao.h"

namespace qv {

class TQor_Compilador_Container;

// Per-line event: the interpreter instance, a unit name and the position ("line:column").
using TEventoOnRunLine = std::function<void(script::Script* instancia, const std::string& unidade,
                                            const std::string& posicao)>;

// A container class as the registries keep it: its name, its parent and its parameterless
// constructor.
struct TClasseContainer {
    std::string nome;
    const TClasseContainer* ancestral = nullptr;
    std::function<TQor_Compilador_Container*()> criar;  // empty for an abstract class
    bool DerivaDe(const TClasseContainer& outra) const;
};
using TQor_ClasseCompilador_Container = const TClasseContainer*;

class TQor_Compilador_Container : public TQor_GenericInterface {
public:
    const char* ClassName() const override { return "TQor_Compilador_Container"; }
    static const TClasseContainer& Classe();

    TQor_Compilador_Container();
    ~TQor_Compilador_Container() override;
    TQor_Compilador_Container(const TQor_Compilador_Container&) = delete;
    TQor_Compilador_Container& operator=(const TQor_Compilador_Container&) = delete;

    const std::string& Codigo_Fonte() const { return FCodigo_Fonte; }
    void SetCodigo_Fonte(const std::string& v) { FCodigo_Fonte = v; }
    TTipoCompilador TipoCompilador() const { return FTipoCompilador; }
    void SetTipoCompilador(TTipoCompilador v) { FTipoCompilador = v; }
    std::vector<std::unique_ptr<TQor_Objeto>>& ListaObjetos() { return FListaObjetos; }
    std::vector<std::unique_ptr<TQor_Metodo>>& ListaMetodos() { return FListaMetodos; }
    std::vector<std::unique_ptr<TQor_Classe>>& ListaClasses() { return FListaClasses; }
    std::vector<std::unique_ptr<TQor_Constante>>& ListaConstantes() { return FListaConstantes; }
    std::vector<std::unique_ptr<TQor_Enumerado>>& ListaEnumerados() { return FListaEnumerados; }
    std::vector<std::unique_ptr<TQor_Variavel>>& ListaVariaveis() { return FListaVariaveis; }
    TQor_CompiladorCompilacao* CompiladorCompilacao() const { return FCompiladorCompilacao.get(); }
    TQor_CompiladorOutput* CompiladorOutput() const { return FCompiladorOutput.get(); }
    TSQLConnection* ConexaoBanco() const { return FConexaoBanco; }
    void SetConexaoBanco(TSQLConnection* v) { FConexaoBanco = v; }
    bool DestruirFactoryDAO() const { return FDestruirFactoryDAO; }
    void SetDestruirFactoryDAO(bool v) { FDestruirFactoryDAO = v; }
    script::Script* InstanciaScript() const { return FInstanciaScript; }
    void SetInstanciaScript(script::Script* v) { FInstanciaScript = v; }
    const TEventoOnRunLine& EventoOnRunLine() const { return FEventoOnRunLine; }
    void SetEventoOnRunLine(TEventoOnRunLine valor);

    // A named global object of the script. The object's class is declared when needed;
    // vDestruirInstancia: the container frees the object with itself.
    void AdicionarObjeto(void* vInstancia, const TClasseInfo& classe, const std::string& vNome,
                         bool vDestruirInstancia);
    template <class T>
    void AdicionarObjeto(T* vInstancia, const std::string& vNome, bool vDestruirInstancia) {
        AdicionarObjeto(vInstancia, TClasseScript<T>::Info(), vNome, vDestruirInstancia);
    }
    // Declares the class once per container and returns its entry.
    TQor_Classe* AdicionarClasse(const TClasseInfo* vClasse);
    TQor_Classe* AdicionarClasse(const void* vInstancia, const TClasseInfo& classe);
    // The methods of the instance's class that belong to a class named vFiltro (empty: any)
    // and are named vNome (empty: all of them, each under its own name).
    void AdicionarMetodo(void* vInstancia, const TClasseInfo& classe, const std::string& vNome,
                         const std::string& vFiltro);
    // One reflected method of the instance's class.
    void AdicionarMetodo(void* vInstancia, const TClasseInfo& classe,
                         const TMetodoInfo& RttiMethod);
    // The first definition of a name (without regard to case) stays.
    void AdicionarConstante(const std::string& vNome, const std::string& vTipo,
                            const script::Value& vValor);
    void AdicionarVariavel(const std::string& vNome, const std::string& vTipo,
                           const script::Value& vValor, TMetodoRetornoVar vMetodoRetornoVar);
    void AdicionarEnumerado(const std::string& vNome, const std::string& vValores);

    // Whatever a kind of run needs beyond the loader's work.
    virtual void AdicionarInformacoes_Execucao() = 0;
    virtual std::string getCodigoPontoEntrada() { return {}; }
    virtual std::string getDescricaoPontoEntrada() { return {}; }
    // The first three characters of the entry-point code.
    std::string getModuloPontoEntrada();

protected:
    void AdicionarObjeto_Propriedades(TQor_Classe& QorClasse);
    void AdicionarObjeto_Metodos(TQor_Classe& QorClasse);
    TQor_Classe* ProcurarClasse(const TClasseInfo* Classe);
    // Frees every distinct routine instance referenced by the method list, once each.
    void LimparInstancias();

private:
    std::string FCodigo_Fonte;
    TTipoCompilador FTipoCompilador = TTipoCompilador::NaoDefinido;
    std::vector<std::unique_ptr<TQor_Objeto>> FListaObjetos;
    std::vector<std::unique_ptr<TQor_Metodo>> FListaMetodos;
    std::vector<std::unique_ptr<TQor_Classe>> FListaClasses;
    std::vector<std::unique_ptr<TQor_Constante>> FListaConstantes;
    std::vector<std::unique_ptr<TQor_Enumerado>> FListaEnumerados;
    std::vector<std::unique_ptr<TQor_Variavel>> FListaVariaveis;
    std::unique_ptr<TQor_CompiladorCompilacao> FCompiladorCompilacao;
    std::unique_ptr<TQor_CompiladorOutput> FCompiladorOutput;
    TSQLConnection* FConexaoBanco = nullptr;  // not owned
    bool FDestruirFactoryDAO = true;
    script::Script* FInstanciaScript = nullptr;  // not owned
    TEventoOnRunLine FEventoOnRunLine;
};

// Declares a container to a fresh interpreter instance, compiles, runs, reads the variables
// back. One executor serves one run.
class TQor_Compilador_Executor : public TQor_GenericUtils {
public:
    const char* ClassName() const override { return "TQor_Compilador_Executor"; }

    TQor_Compilador_Executor();
    ~TQor_Compilador_Executor() override;

    // Compile failures are recorded in CompiladorOutput; run-time errors leave as
    // TQor_ExceptionCompilador carrying the innermost layered message.
    void Executar(TQor_Compilador_Container* Compilador_Container);
    // Compiles only; the outcome goes to CompiladorCompilacao.
    void Compilar(TQor_Compilador_Container* Compilador_Container);

private:
    void Preparar();
    bool CompilarFonte(bool& sucesso, std::string& mensagem);
    script::Value CallAlloneMethod(const std::string& MethodName,
                                   std::vector<script::Value>& Params);
    script::Value CallObjectsMethod(script::ObjectHandle Instance, const std::string& ClassType,
                                    const std::string& MethodName,
                                    std::vector<script::Value>& Params);
    script::Value GenericGetProp(script::ObjectHandle Instance, const std::string& ClassType,
                                 const std::string& PropName);
    void GenericSetProp(script::ObjectHandle Instance, const std::string& ClassType,
                        const std::string& PropName, const script::Value& Value);
    // Indexed properties (Fields[i], FieldValues['X']): the index values come first in Params,
    // then, for a write, the new value.
    script::Value GenericGetIndexedProp(script::ObjectHandle Instance, const std::string& ClassType,
                                        const std::string& PropName,
                                        std::vector<script::Value>& Params);
    void GenericSetIndexedProp(script::ObjectHandle Instance, const std::string& ClassType,
                               const std::string& PropName, std::vector<script::Value>& Params);
    void RetornarVariaveis();
    // Frees an object the script owned (constructed, or returned by a routine) and no longer holds.
    void LiberarObjeto(script::ObjectHandle handle);
    // Invokes with the result's ownership recorded.
    script::Value Chamar(const TClasseInfo& classe, void* objeto, const TMetodoInfo& metodo,
                         std::vector<script::Value>& Params, bool rotina);

    // First member, so the handles of the run are forgotten after everything else is released.
    TEscopoHandles FEscopoHandles;
    TQor_Compilador_Container* FCompilador_Container = nullptr;  // not owned
    std::unique_ptr<script::Script> FScript;
    std::set<script::ObjectHandle> FObjetosDoScript;
    // Classes declared because the container's classes and routines refer to them.
    std::vector<const TClasseInfo*> FClassesReferenciadas;
};

}  // namespace qv
