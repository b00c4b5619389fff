// The script host end to end: a container loaded for an autonomous program, the executor on
// the interpreter with the bridge's conversions, compile and run-time failures, the thread's
// DAO factory around a run, the registries and the container's own bookkeeping.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "data/factory_dao.h"
#include "scripthost/classes_padrao.h"
#include "scripthost/compilador_registro.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"
#include "scripthost/rotinas_registro.h"
#include "support/firebird_db.h"

namespace qv {

namespace {
std::vector<script::Value> gGuardados;
std::atomic<int> gCriadasRel{0};
std::atomic<int> gCriadasA{0};
std::atomic<int> gLiberadasA{0};
}  // namespace

class TQor_Rotinas_TesteA : public TQor_Rotinas_Generico {
public:
    QV_CLASS_NAME(TQor_Rotinas_TesteA)
    static const TClasseInfo& Classe();
    TQor_Rotinas_TesteA() { ++gCriadasA; }
    ~TQor_Rotinas_TesteA() override { ++gLiberadasA; }

    int32_t Dobro(int32_t v) { return v * 2; }
    double Metade(double v) { return v / 2; }
    TDataHora Amanha(TDataHora d) { return TDataHora(d.valor + 1); }
    TCurrency Moeda() { return TCurrency{123456}; }
    TClientDataSet* NovoCDS(int32_t linhas) {
        auto* c = new TClientDataSet();
        c->FieldDefs().Add("N", TFieldType::ftInteger);
        c->CreateDataSet();
        for (int i = 0; i < linhas; ++i) {
            c->Append();
            c->FieldByName("N").SetAsInteger(i);
            c->Post();
        }
        return c;
    }
    int32_t Registros(TClientDataSet* c) { return c ? static_cast<int32_t>(c->RecordCount()) : -1; }
    void Clonar(TClientDataSet* origem, TClientDataSet*& destino) {
        destino = NovoCDS(static_cast<int32_t>(origem->RecordCount()));
    }
    script::TStringList* NovaLista() {
        auto* l = new script::TStringList();
        l->Add("a");
        l->Add("b");
        return l;
    }
    int32_t Linhas(script::TStringList* l) {
        return l ? static_cast<int32_t>(l->Strings().size()) : -1;
    }
    void Falhar(const std::string& m) { throw EConvertError(m); }
    void Iniciar() { TQor_FactoryDAO::GetInstancia()->IniciarTransacao(); }
    void SoRelatorio() {}
};

// Offers nothing to an autonomous program: never instantiated for one.
class TQor_Rotinas_TesteRel : public TQor_Rotinas_Generico {
public:
    QV_CLASS_NAME(TQor_Rotinas_TesteRel)
    static const TClasseInfo& Classe();
    TQor_Rotinas_TesteRel() { ++gCriadasRel; }
    int32_t Pagina() { return 1; }
};

// A second routine named Dobro, registered later: scripts never reach it.
class TQor_Rotinas_TesteC : public TQor_Rotinas_Generico {
public:
    QV_CLASS_NAME(TQor_Rotinas_TesteC)
    static const TClasseInfo& Classe();
    int32_t Dobro(int32_t v) { return v * 3; }
};

}  // namespace qv

QV_CLASSE_SCRIPT(qv::TQor_Rotinas_TesteA, qv::TQor_Rotinas_TesteA::Classe);

namespace qv {

const TClasseInfo& TQor_Rotinas_TesteA::Classe() {
    using A = TQor_Rotinas_TesteA;
    constexpr unsigned PA = TAtributo_Rotina_PontoEntrada;
    static const TClasseInfo info = [] {
        TMetodoInfo guardar;
        guardar.nome = "Guardar";
        guardar.atributos = PA;
        TParametroInfo v;
        v.nome = "Valor";
        v.tipo = "Variant";
        guardar.parametros.push_back(v);
        guardar.invocar = [](void*, std::vector<script::Value>& args) {
            gGuardados.push_back(args.empty() ? script::Value() : args[0]);
            return script::Value::Int(0);
        };
        return TDeclaracaoClasse<A>("TQor_Rotinas_TesteA", &TQor_Rotinas_Generico::Classe())
            .Ancestral<TQor_Rotinas_Generico>()
            .Metodo("Dobro", &A::Dobro, {"Valor"}, {PA})
            .Metodo("SoRelatorio", &A::SoRelatorio, {}, {TAtributo_Rotina_Relatorio})
            .Metodo("Metade", &A::Metade, {"Valor"}, {PA | TAtributo_Rotina_Relatorio})
            .Metodo("Amanha", &A::Amanha, {"Dia"}, {PA})
            .Metodo("Moeda", &A::Moeda, {}, {PA})
            .Metodo("NovoCDS", &A::NovoCDS, {"Linhas"}, {PA})
            .Metodo("Registros", &A::Registros, {"CDS"}, {PA})
            .Metodo("Clonar", &A::Clonar, {"Origem", P("Destino", TModoParametro::Out)}, {PA})
            .Metodo("NovaLista", &A::NovaLista, {}, {PA})
            .Metodo("Linhas", &A::Linhas, {"Lista"}, {PA})
            .Metodo("Falhar", &A::Falhar, {"Mensagem"}, {PA})
            .Metodo("Iniciar", &A::Iniciar, {}, {PA})
            .MetodoManual(std::move(guardar))
            .Construir();
    }();
    return info;
}

const TClasseInfo& TQor_Rotinas_TesteRel::Classe() {
    static const TClasseInfo info =
        TDeclaracaoClasse<TQor_Rotinas_TesteRel>("TQor_Rotinas_TesteRel",
                                                 &TQor_Rotinas_Generico::Classe())
            .Ancestral<TQor_Rotinas_Generico>()
            .Metodo("Pagina", &TQor_Rotinas_TesteRel::Pagina, {}, {TAtributo_Rotina_Relatorio})
            .Construir();
    return info;
}

const TClasseInfo& TQor_Rotinas_TesteC::Classe() {
    static const TClasseInfo info = TDeclaracaoClasse<TQor_Rotinas_TesteC>(
                                        "TQor_Rotinas_TesteC", &TQor_Rotinas_Generico::Classe())
                                        .Ancestral<TQor_Rotinas_Generico>()
                                        .Metodo("Dobro", &TQor_Rotinas_TesteC::Dobro, {"Valor"},
                                                {TAtributo_Rotina_PontoEntrada})
                                        .Construir();
    return info;
}

namespace {

using script::Value;
using script::VK;

class ProgramaAutonomoTest : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizarRegistros();
        RegistrarInicializacao([] {
            auto* r = TQor_Rotinas_Registrar::GetInstancia();
            r->Registrar(&TQor_Rotinas_TesteA::Classe());
            r->Registrar(&TQor_Rotinas_TesteRel::Classe());
            r->Registrar(&TQor_Rotinas_TesteC::Classe());
        });
        gGuardados.clear();
        gCriadasRel = gCriadasA = gLiberadasA = 0;
    }
    void TearDown() override {
        FinalizarRegistros();
        TQor_FactoryDAO::DestruirInstancia();
    }

    // Runs the program; the outcome stays in the container.
    std::unique_ptr<TQor_ProgramaAutonomo_Container> Rodar(const std::string& fonte,
                                                           TSQLConnection* conexao = nullptr) {
        auto c = std::make_unique<TQor_ProgramaAutonomo_Container>();
        c->SetCodigo_Fonte(fonte);
        c->SetConexaoBanco(conexao);
        TQor_ProgramaAutonomoCompiladorUtils().Executar(c.get(), true);
        return c;
    }
    void RodarComSucesso(const std::string& fonte, TSQLConnection* conexao = nullptr) {
        auto c = Rodar(fonte, conexao);
        EXPECT_TRUE(c->CompiladorOutput()->ExecucaoSucesso())
            << c->CompiladorOutput()->MensagemExcecao();
    }
    std::string ErroDe(const std::string& fonte) {
        try {
            Rodar(fonte);
        } catch (const TQor_ExceptionCompilador& e) { return e.what(); }
        ADD_FAILURE() << "no error";
        return {};
    }
};

TEST_F(ProgramaAutonomoTest, LoadedContainerHoldsTheFourClassesFieldTypesAndThePARoutinesInOrder) {
    auto c = Rodar("begin end.");
    ASSERT_TRUE(c->CompiladorOutput()->ExecucaoSucesso())
        << c->CompiladorOutput()->MensagemExcecao();
    EXPECT_EQ(c->TipoCompilador(), TTipoCompilador::ProgramaAutonomo);

    std::vector<std::string> classes;
    for (auto& k : c->ListaClasses()) classes.push_back(k->FNome);
    EXPECT_EQ(classes, (std::vector<std::string>{"TSQLQuery", "TClientDataSet", "TQor_ParametroDTO",
                                                 "TQor_ParametrosCompilador"}));
    EXPECT_EQ(c->ListaClasses()[1]->FTipo, &ClasseTClientDataSet());
    EXPECT_FALSE(c->ListaClasses()[1]->FMetodos.empty());
    EXPECT_FALSE(c->ListaClasses()[1]->FPropriedades.empty());

    ASSERT_EQ(c->ListaEnumerados().size(), 1u);
    EXPECT_EQ(c->ListaEnumerados()[0]->FNome, "TFieldType");
    const std::string& valores = c->ListaEnumerados()[0]->FValores;
    EXPECT_EQ(std::count(valores.begin(), valores.end(), ',') + 1, 52);
    EXPECT_EQ(valores.rfind("ftUnknown, ftString, ftSmallint, ftInteger, ", 0), 0u);
    EXPECT_EQ(valores.substr(valores.size() - 18), "ftObject, ftSingle");

    std::vector<std::string> metodos, classesMetodo;
    for (auto& m : c->ListaMetodos()) {
        metodos.push_back(m->FNome);
        classesMetodo.push_back(m->FClasse);
    }
    EXPECT_EQ(metodos, (std::vector<std::string>{"Dobro", "Metade", "Amanha", "Moeda", "NovoCDS",
                                                 "Registros", "Clonar", "NovaLista", "Linhas",
                                                 "Falhar", "Iniciar", "Guardar", "Dobro"}));
    EXPECT_EQ(classesMetodo.back(), "TQor_Rotinas_TesteC");
    EXPECT_EQ(c->ListaMetodos()[0]->FSintaxe, "function Dobro(Valor: Integer): Integer");
    EXPECT_EQ(c->ListaMetodos()[6]->FSintaxe,
              "procedure Clonar(Origem: TClientDataSet; out Destino: TClientDataSet)");
    EXPECT_EQ(c->ListaMetodos()[10]->FSintaxe, "procedure Iniciar");
    EXPECT_TRUE(c->ListaObjetos().empty());
    EXPECT_TRUE(c->ListaConstantes().empty());
    EXPECT_TRUE(c->ListaVariaveis().empty());

    // one shared instance for the class that offers routines, none for the report-only one
    EXPECT_EQ(gCriadasA, 1);
    EXPECT_EQ(gCriadasRel, 0);
    c.reset();
    EXPECT_EQ(gLiberadasA, 1);
}

TEST_F(ProgramaAutonomoTest, ResultsKeepTheirKindAndFieldTypesCarryTheirOrdinals) {
    RodarComSucesso(
        "begin\n"
        "  Guardar(Metade(2.46912));\n"
        "  Guardar(Amanha(EncodeDate(2024, 2, 28) + 0.75));\n"
        "  Guardar(Moeda);\n"
        "  Guardar(Dobro(21));\n"
        "  Guardar(ftInteger);\n"
        "  Guardar(ftSingle);\n"
        "end.");
    ASSERT_EQ(gGuardados.size(), 6u);
    EXPECT_EQ(gGuardados[0].kind(), VK::Float);
    EXPECT_EQ(gGuardados[0].d(), 1.23456);
    EXPECT_EQ(gGuardados[1].kind(), VK::Date);
    EXPECT_DOUBLE_EQ(gGuardados[1].d(), 45351.75);  // 2024-02-29 18:00, not rounded to 4 places
    EXPECT_EQ(gGuardados[2].kind(), VK::Curr);
    EXPECT_EQ(gGuardados[2].i(), 123456);
    EXPECT_EQ(gGuardados[3].AsInt(), 42);
    EXPECT_EQ(gGuardados[4].AsInt(), 3);
    EXPECT_EQ(gGuardados[5].AsInt(), 51);
}

TEST_F(ProgramaAutonomoTest, TheFirstRoutineOfANameIsTheOneScriptsReach) {
    RodarComSucesso("begin Guardar(Dobro(5)); end.");
    ASSERT_EQ(gGuardados.size(), 1u);
    EXPECT_EQ(gGuardados[0].AsInt(), 10);
}

TEST_F(ProgramaAutonomoTest, ObjectsRoundTripAsHandlesAndOutParametersReachTheScript) {
    const size_t handlesAntes = TTabelaHandles::Quantidade();
    RodarComSucesso(
        "var C, D: TClientDataSet; L: TStringList;\n"
        "begin\n"
        "  C := NovoCDS(3);\n"
        "  Guardar(Registros(C));\n"
        "  Guardar(C.RecordCount);\n"
        "  C.Append; C.FieldByName('N').AsInteger := 9; C.Post;\n"
        "  Guardar(Registros(C));\n"
        "  Clonar(C, D);\n"
        "  Guardar(D.RecordCount);\n"
        "  Guardar(Registros(nil));\n"
        "  L := NovaLista;\n"
        "  L.Add('c');\n"
        "  Guardar(Linhas(L));\n"
        "  Guardar(L.Text);\n"
        "  C.Free;\n"
        "end.");
    ASSERT_EQ(gGuardados.size(), 7u);
    EXPECT_EQ(gGuardados[0].AsInt(), 3);
    EXPECT_EQ(gGuardados[1].AsInt(), 3);
    EXPECT_EQ(gGuardados[2].AsInt(), 4);
    EXPECT_EQ(gGuardados[3].AsInt(), 4);
    EXPECT_EQ(gGuardados[4].AsInt(), -1);
    EXPECT_EQ(gGuardados[5].AsInt(), 3);
    EXPECT_EQ(gGuardados[6].AsString(), "a\r\nb\r\nc\r\n");
    // the run's handles are forgotten with it: a long-running service keeps no entry per object
    EXPECT_EQ(TTabelaHandles::Quantidade(), handlesAntes);
}

TEST_F(ProgramaAutonomoTest, ScriptsCreateDeclaredClassesAndReachTheirProperties) {
    RodarComSucesso(
        "var C: TClientDataSet;\n"
        "begin\n"
        "  C := TClientDataSet.Create(nil);\n"
        "  C.FieldDefs.Add('NOME', ftString, 20, False);\n"
        "  C.CreateDataSet;\n"
        "  C.Append; C.FieldByName('NOME').AsString := 'x'; C.Post;\n"
        "  Guardar(C.RecordCount);\n"
        "  Guardar(C.FieldByName('nome').DataType);\n"
        "  C.Free;\n"
        "end.");
    ASSERT_EQ(gGuardados.size(), 2u);
    EXPECT_EQ(gGuardados[0].AsInt(), 1);
    EXPECT_EQ(gGuardados[1].AsInt(), 1);  // ftString
}

TEST_F(ProgramaAutonomoTest, AScriptThatDoesNotCompileIsNotRunAndReleasesTheFactory) {
    TSQLConnection conexao;
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conexao);
    auto c = Rodar("begin\n  Guardar(1);\n  Inexistente(2);\nend.");
    EXPECT_FALSE(c->CompiladorOutput()->ExecucaoSucesso());
    const std::string& msg = c->CompiladorOutput()->MensagemExcecao();
    EXPECT_NE(msg.find("\r\nLinha: 3:"), std::string::npos) << msg;
    EXPECT_TRUE(gGuardados.empty());
    // the thread's factory was released: a new one knows no connection
    EXPECT_EQ(TQor_FactoryDAO::GetInstancia()->Connection(), nullptr);
}

TEST_F(ProgramaAutonomoTest, RunTimeErrorsLeaveAsLayeredExceptionsNamingTheirEvent) {
    struct Caso {
        const char* fonte;
        const char* evento;
        const char* erro;
    } casos[] = {
        {"begin Falhar('sem arquivo'); end.", "Evento: TQor_Compilador_Executor.CallAlloneMethod",
         "sem arquivo"},
        {"var V: Variant; begin V := 'abc'; Dobro(V); end.",
         "Evento: TQor_Compilador_Executor.CallAlloneMethod", "Conversão de tipo inválida"},
        {"begin raise Exception.Create('pelo script'); end.",
         "Evento: TQor_Compilador_Executor.Executar", "pelo script"},
    };
    for (auto& k : casos) {
        std::string msg = ErroDe(k.fonte);
        EXPECT_EQ(msg.rfind("Erro desconhecido.\r\n\r\nCamada: Utils\r\n", 0), 0u) << msg;
        EXPECT_NE(msg.find(k.evento), std::string::npos) << msg;
        EXPECT_NE(msg.find(k.erro), std::string::npos) << msg;
        // the statement that raised it, as a compile error names its place
        EXPECT_NE(msg.find("\r\nLinha: 1:"), std::string::npos) << msg;
    }
    // a script may catch a routine's error itself
    RodarComSucesso("begin try Falhar('x'); except Guardar(1); end; end.");
    EXPECT_EQ(gGuardados.size(), 1u);
}

TEST_F(ProgramaAutonomoTest, ATransactionTheScriptLeftOpenIsRolledBack) {
    test::FirebirdDb db;
    TSQLConnection conexao;
    conexao.Params = db.ConnectionParams();
    conexao.Open();
    RodarComSucesso(
        "var Q: TSQLQuery;\n"
        "begin\n"
        "  Iniciar;\n"
        "  Q := TSQLQuery.Create(nil);\n"
        "  Q.SQL.Text := 'INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (:C, ''Loja'')';\n"
        "  Q.ParamByName('C').AsInteger := 7;\n"
        "  Guardar(Q.ExecSQL);\n"
        "  Q.Free;\n"
        "end.",
        &conexao);
    ASSERT_EQ(gGuardados.size(), 1u);
    EXPECT_EQ(gGuardados[0].AsInt(), 1);
    EXPECT_FALSE(conexao.InTransaction());
    TSQLQuery q(&conexao);
    q.SQL().SetText("SELECT COUNT(*) FROM BA_EMPRESA");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST_F(ProgramaAutonomoTest, ProgramsRunSideBySideInTheirOwnThreads) {
    const std::string fonte =
        "var I: Integer; C: TClientDataSet;\n"
        "begin\n"
        "  for I := 1 to 300 do begin\n"
        "    if Dobro(I) <> 2 * I then Falhar('Dobro');\n"
        "    C := NovoCDS(I mod 5);\n"
        "    if Registros(C) <> I mod 5 then Falhar('Registros');\n"
        "    if I mod 2 = 0 then C.Free;\n"  // the others are freed at the end of the run
        "  end;\n"
        "end.";
    std::string erros[2];
    auto rodar = [&](int i) {
        try {
            TQor_ProgramaAutonomo_Container c;
            c.SetCodigo_Fonte(fonte);
            TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
            if (!c.CompiladorOutput()->ExecucaoSucesso())
                erros[i] = c.CompiladorOutput()->MensagemExcecao();
        } catch (const std::exception& e) { erros[i] = e.what(); }
    };
    std::thread a(rodar, 0), b(rodar, 1);
    a.join();
    b.join();
    EXPECT_EQ(erros[0], "");
    EXPECT_EQ(erros[1], "");
    EXPECT_EQ(gCriadasA, 2);
    EXPECT_EQ(gLiberadasA, 2);
}

// Offers routines only: the kind alone decides which.
class TCarregarSoRotinas : public TQor_Compilador_CarregarContainer {
public:
    void CarregarClasses(TQor_Compilador_Container*) override {}
    void CarregarObjetos(TQor_Compilador_Container*) override {}
    void CarregarEnumerados(TQor_Compilador_Container*) override {}
};

TEST_F(ProgramaAutonomoTest, TheKindOfScriptDecidesWhichRoutinesAreOffered) {
    struct Caso {
        TTipoCompilador tipo;
        std::vector<std::string> metodos;
        int criadasRel;
    } casos[] = {
        {TTipoCompilador::NaoDefinido, {}, 0},
        {TTipoCompilador::PontoDeEntrada,
         {"Dobro", "Metade", "Amanha", "Moeda", "NovoCDS", "Registros", "Clonar", "NovaLista",
          "Linhas", "Falhar", "Iniciar", "Guardar", "Dobro"},
         0},
        {TTipoCompilador::RelatorioDinamico, {"SoRelatorio", "Metade", "Pagina"}, 1},
        {TTipoCompilador::QorIDE, {}, 0},
    };
    for (auto& k : casos) {
        gCriadasRel = 0;
        TQor_ProgramaAutonomo_Container c;
        c.SetTipoCompilador(k.tipo);
        TCarregarSoRotinas().Carregar(&c);
        std::vector<std::string> metodos;
        for (auto& m : c.ListaMetodos()) metodos.push_back(m->FNome);
        EXPECT_EQ(metodos, k.metodos) << static_cast<int>(k.tipo);
        EXPECT_EQ(gCriadasRel, k.criadasRel);
    }
}

TEST_F(ProgramaAutonomoTest, AContainerThatKeepsTheFactoryLeavesTheThreadsTransactionAlone) {
    TSQLConnection conexao;
    TQor_FactoryDAO* antes = TQor_FactoryDAO::GetInstancia();
    TQor_ProgramaAutonomo_Container c;
    c.SetCodigo_Fonte("begin Guardar(1); end.");
    c.SetConexaoBanco(&conexao);
    c.SetDestruirFactoryDAO(false);
    TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
    EXPECT_EQ(gGuardados.size(), 1u);
    EXPECT_EQ(TQor_FactoryDAO::GetInstancia(), antes);
    EXPECT_EQ(antes->Connection(), &conexao);
    TQor_FactoryDAO::DestruirInstancia();  // before the connection it knows goes away
}

TEST_F(ProgramaAutonomoTest, ContainerRegistryFindsTheContainerClassByName) {
    auto* lista = TQor_Compilador_ListaContainer::GetInstancia();
    EXPECT_EQ(lista, TQor_Compilador_ListaContainer::GetInstancia());
    EXPECT_EQ(lista->Buscar("tqor_programaautonomo_container"),
              &TQor_ProgramaAutonomo_Container::Classe());
    EXPECT_EQ(lista->Buscar("TQor_Relatorio_Container"), nullptr);
    EXPECT_EQ(
        lista->Listar(TTipoCompilador::ProgramaAutonomo),
        std::vector<TQor_ClasseCompilador_Container>{&TQor_ProgramaAutonomo_Container::Classe()});
    EXPECT_TRUE(lista->Listar(TTipoCompilador::RelatorioDinamico).empty());
    // registering again changes nothing
    TQor_ProgramaAutonomo_Registro::GetInstancia()->Registrar(
        &TQor_ProgramaAutonomo_Container::Classe());
    EXPECT_EQ(lista->Listar(TTipoCompilador::ProgramaAutonomo).size(), 1u);

    EXPECT_EQ(TQor_ProgramaAutonomoCompiladorUtils().Criar("Nenhum"), nullptr);
    EXPECT_EQ(gCriadasA, 0);
    auto c = TQor_ProgramaAutonomoCompiladorUtils().Criar("TQOR_PROGRAMAAUTONOMO_CONTAINER");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->ClassName(), "TQor_ProgramaAutonomo_Container");
    EXPECT_EQ(c->TipoCompilador(), TTipoCompilador::ProgramaAutonomo);
    EXPECT_EQ(c->ListaClasses().size(), 4u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A container kind of its own, to see the base class's behaviour.
class TContainerTeste : public TQor_Compilador_Container {
public:
    const char* ClassName() const override { return "TContainerTeste"; }
    void AdicionarInformacoes_Execucao() override {}
    std::string codigo;
    std::string getCodigoPontoEntrada() override { return codigo; }
};

struct TObjetoTeste {
    static inline int vivos = 0;
    TObjetoTeste() { ++vivos; }
    ~TObjetoTeste() { --vivos; }
    static const TClasseInfo& Classe() {
        static const TClasseInfo info =
            TDeclaracaoClasse<TObjetoTeste>("TObjetoTeste", nullptr).Construir();
        return info;
    }
};

}  // namespace
}  // namespace qv

QV_CLASSE_SCRIPT(qv::TObjetoTeste, qv::TObjetoTeste::Classe);

namespace qv {
namespace {

TEST(Container, StartsEmptyWithItsInitialOutcome) {
    TContainerTeste c;
    EXPECT_TRUE(c.CompiladorOutput()->ExecucaoSucesso());
    EXPECT_FALSE(c.CompiladorCompilacao()->CompilacaoSucesso());
    EXPECT_EQ(c.CompiladorOutput()->MensagemExcecao(), "");
    EXPECT_EQ(c.CompiladorCompilacao()->CompilacaoMsgErro(), "");
    EXPECT_TRUE(c.DestruirFactoryDAO());
    EXPECT_EQ(c.TipoCompilador(), TTipoCompilador::NaoDefinido);
    EXPECT_TRUE(c.ListaMetodos().empty() && c.ListaClasses().empty() && c.ListaObjetos().empty());
    EXPECT_EQ(c.getModuloPontoEntrada(), "");
    c.codigo = "FIN0001";
    EXPECT_EQ(c.getModuloPontoEntrada(), "FIN");
    c.codigo = "AB";
    EXPECT_EQ(c.getModuloPontoEntrada(), "AB");
}

TEST(Container, ObjectsShareTheirClassEntryAndAreFreedOnlyWhenOwned) {
    TObjetoTeste::vivos = 0;
    auto* proprio = new TObjetoTeste();
    TObjetoTeste emprestado;
    {
        TContainerTeste c;
        c.AdicionarObjeto(proprio, "A", true);
        c.AdicionarObjeto(&emprestado, "B", false);
        ASSERT_EQ(c.ListaClasses().size(), 1u);
        EXPECT_EQ(c.ListaObjetos()[0]->FClasse, c.ListaObjetos()[1]->FClasse);
        EXPECT_EQ(c.AdicionarClasse(&TObjetoTeste::Classe()), c.ListaClasses()[0].get());
        EXPECT_EQ(TObjetoTeste::vivos, 2);
    }
    EXPECT_EQ(TObjetoTeste::vivos, 1);  // only the borrowed one is left
}

TEST(Container, FirstDefinitionOfANameStays) {
    TContainerTeste c;
    c.AdicionarConstante("Limite", "Integer", script::Value::Int(10));
    c.AdicionarConstante("LIMITE", "string", script::Value::Str("x"));
    c.AdicionarEnumerado("TCor", "azul, verde");
    c.AdicionarEnumerado("tcor", "roxo");
    c.AdicionarVariavel("Total", "Double", script::Value::Float(1), {});
    c.AdicionarVariavel("total", "Integer", script::Value::Int(2), {});
    ASSERT_EQ(c.ListaConstantes().size(), 1u);
    EXPECT_EQ(c.ListaConstantes()[0]->FTipo, "Integer");
    EXPECT_EQ(c.ListaConstantes()[0]->FValor.i(), 10);
    ASSERT_EQ(c.ListaEnumerados().size(), 1u);
    EXPECT_EQ(c.ListaEnumerados()[0]->FValores, "azul, verde");
    ASSERT_EQ(c.ListaVariaveis().size(), 1u);
    EXPECT_EQ(c.ListaVariaveis()[0]->FTipo, "Double");
}

TEST(Container, ARoutineInstanceIsFreedOnceHoweverManyOfItsMethodsWereAdded) {
    gCriadasA = gLiberadasA = 0;
    {
        TContainerTeste c;
        auto* r = new TQor_Rotinas_TesteA();
        const TClasseInfo& k = TQor_Rotinas_TesteA::Classe();
        c.AdicionarMetodo(r, k, *k.BuscarMetodo("Dobro"));
        c.AdicionarMetodo(r, k, *k.BuscarMetodo("Metade"));
        c.AdicionarMetodo(r, k, *k.BuscarMetodo("Iniciar"));
        EXPECT_EQ(c.ListaMetodos()[2]->FSintaxe, "procedure Iniciar");
    }
    EXPECT_EQ(gCriadasA, 1);
    EXPECT_EQ(gLiberadasA, 1);
}

TEST(Container, NameAndFilterFormAddsByDeclaringClassAndRenames) {
    TContainerTeste c;
    auto* r = new TQor_Rotinas_TesteA();
    const TClasseInfo& k = TQor_Rotinas_TesteA::Classe();
    c.AdicionarMetodo(r, k, "", "tqor_rotinas_testea");  // every method the class declares
    size_t todos = k.metodosProprios.size();
    EXPECT_EQ(c.ListaMetodos().size(), todos);
    c.AdicionarMetodo(r, k, "Duplo", "");  // no method of that name: nothing
    EXPECT_EQ(c.ListaMetodos().size(), todos);
    c.AdicionarMetodo(r, k, " metade ", "");
    ASSERT_EQ(c.ListaMetodos().size(), todos + 1);
    EXPECT_EQ(c.ListaMetodos().back()->FNome, " metade ");
    c.AdicionarMetodo(r, k, "", "TQor_Rotinas_Generico");  // the base declares none
    EXPECT_EQ(c.ListaMetodos().size(), todos + 1);
}

// A call the bridge cannot resolve raises, naming what is missing, instead of handing the
// script an unassigned value.
TEST(Container, ACallTheBridgeCannotResolveRaisesNamingWhatIsMissing) {
    static const TMetodoInfo avulso = [] {
        TMetodoInfo m;
        m.nome = "Avulso";
        m.tipoRetorno = "Integer";
        m.invocar = [](void*, std::vector<script::Value>&) { return script::Value::Int(1); };
        return m;
    }();
    const TClasseInfo& k = TQor_Rotinas_TesteA::Classe();
    TObjetoTeste objeto;
    struct Caso {
        std::function<void(TContainerTeste&)> preparar;
        const char* fonte;
        const char* erro;
    } casos[] = {
        // the entry keeps the name as registered, padded, and the script calls it trimmed
        {[&](TContainerTeste& c) {
             c.AdicionarMetodo(new TQor_Rotinas_TesteA(), k, " metade ", "");
         },
         "var V: Variant; begin V := metade(4); end.", "Rotina não encontrada: metade"},
        {[&](TContainerTeste& c) { c.AdicionarMetodo(new TQor_Rotinas_TesteA(), k, avulso); },
         "var V: Variant; begin V := Avulso; end.",
         "Método Avulso não encontrado na classe TQor_Rotinas_TesteA"},
        {[&](TContainerTeste& c) {
             c.AdicionarObjeto(&objeto, "O", false);
             auto m = std::make_unique<TQor_ObjetoMetodo>();
             m->FNome = "Sumir";
             m->FSintaxe = "function Sumir: Integer";
             c.ListaClasses()[0]->FMetodos.push_back(std::move(m));
         },
         "var V: Variant; begin V := O.Sumir; end.",
         "Método Sumir não encontrado na classe TObjetoTeste"},
        {[&](TContainerTeste& c) {
             auto fantasma = std::make_unique<TQor_Classe>();
             fantasma->FNome = "TFantasma";
             auto m = std::make_unique<TQor_ObjetoMetodo>();
             m->FNome = "Create";
             m->FSintaxe = "constructor Create";
             fantasma->FMetodos.push_back(std::move(m));
             c.ListaClasses().push_back(std::move(fantasma));
         },
         "var F: TFantasma; begin F := TFantasma.Create; end.", "Classe não encontrada: TFantasma"},
    };
    for (auto& caso : casos) {
        TContainerTeste c;
        caso.preparar(c);
        c.SetCodigo_Fonte(caso.fonte);
        try {
            TQor_Compilador_Executor().Executar(&c);
            ADD_FAILURE() << "no error: " << caso.fonte << " / "
                          << c.CompiladorOutput()->MensagemExcecao();
        } catch (const TQor_ExceptionCompilador& e) {
            EXPECT_NE(std::string(e.what()).find(caso.erro), std::string::npos) << e.what();
        }
    }
}

// The line event sees every statement as it runs, with the position the error messages use.
TEST(Container, LineEventFollowsTheStatementsThatRun) {
    TContainerTeste c;
    std::vector<std::string> posicoes;
    c.SetEventoOnRunLine(
        [&](script::Script* instancia, const std::string& unidade, const std::string& posicao) {
            EXPECT_NE(instancia, nullptr);
            EXPECT_EQ(unidade, "");
            posicoes.push_back(posicao);
        });
    c.SetCodigo_Fonte("var i: Integer;\nbegin\n  i := 0;\n  while i < 2 do\n    i := i + 1;\nend.");
    TQor_Compilador_Executor().Executar(&c);
    ASSERT_TRUE(c.CompiladorOutput()->ExecucaoSucesso()) << c.CompiladorOutput()->MensagemExcecao();
    EXPECT_EQ(posicoes, (std::vector<std::string>{"3:3", "4:3", "5:5", "5:5"}));
    // The instance went with its executor: the container no longer reaches it.
    EXPECT_EQ(c.InstanciaScript(), nullptr);

    posicoes.clear();
    c.SetEventoOnRunLine({});
    TQor_Compilador_Executor().Executar(&c);
    EXPECT_TRUE(posicoes.empty());
}

TEST(Container, VariablesAreDeclaredAndReadBackAfterTheRun) {
    TContainerTeste c;
    script::Value lido;
    bool chamado = false;
    c.AdicionarVariavel("Total", "Integer", script::Value::Int(5),
                        [&](const script::Value& v) { lido = v; });
    c.AdicionarVariavel("Outra", "Integer", script::Value::Int(0), {});
    c.AdicionarConstante("Fator", "Integer", script::Value::Int(3));
    c.SetCodigo_Fonte("begin Total := Total * Fator; end.");
    TQor_Compilador_Executor().Executar(&c);
    ASSERT_TRUE(c.CompiladorOutput()->ExecucaoSucesso()) << c.CompiladorOutput()->MensagemExcecao();
    EXPECT_EQ(lido.AsInt(), 15);

    c.ListaVariaveis()[0]->FMetodoRetornoVar = [&](const script::Value&) { chamado = true; };
    c.SetCodigo_Fonte("begin Total := ; end.");
    TQor_Compilador_Executor().Executar(&c);
    EXPECT_FALSE(c.CompiladorOutput()->ExecucaoSucesso());
    EXPECT_FALSE(chamado);

    TQor_Compilador_Executor().Compilar(&c);
    EXPECT_FALSE(c.CompiladorCompilacao()->CompilacaoSucesso());
    EXPECT_NE(c.CompiladorCompilacao()->CompilacaoMsgErro().find("\r\nLinha: 1:"),
              std::string::npos);
}

}  // namespace
}  // namespace qv
