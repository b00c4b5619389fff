// What scripts see of each routine class: the declaration texts in the class's order and the
// kinds of script each routine is offered to, and the classes' start-up order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routines/rotinas_arquivo.h"
#include "routines/rotinas_conexao.h"
#include "routines/rotinas_inicializacao.h"
#include "routines/rotinas_matematica.h"
#include "routines/rotinas_padrao_pascal.h"
#include "routines/rotinas_texto.h"
#include "routines/rotinas_utilitario.h"

namespace qv {
namespace {

constexpr unsigned P = TAtributo_Rotina_PontoEntrada;
constexpr unsigned R = TAtributo_Rotina_Relatorio;
constexpr unsigned I = TAtributo_Rotina_IDE;

// One expected routine: the declaration text that Sintaxe() must render, and the exact attribute
// bits it must carry.
struct Rotina {
    const char* sintaxe;
    unsigned atributos;
};

// Checks a class's own methods against the list in declaration order, so reordering a class's
// routines fails here. It also checks that the class derives from TQor_Rotinas_Generico and has a
// creation function. SCOPED_TRACE tags every failure with the class name.
void Conferir(const TClasseInfo& classe, const std::vector<Rotina>& esperadas) {
    SCOPED_TRACE(classe.nome);
    // ASSERT returns from Conferir on a size mismatch, so the loop below never indexes past the
    // end of either vector.
    ASSERT_EQ(classe.metodosProprios.size(), esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(classe.metodosProprios[i].Sintaxe(), esperadas[i].sintaxe);
        // The declaration text is streamed with the failure, because the index alone does not say
        // which routine carries the wrong bits.
        EXPECT_EQ(classe.metodosProprios[i].atributos, esperadas[i].atributos)
            << esperadas[i].sintaxe;
    }
    EXPECT_TRUE(classe.DerivaDe(TQor_Rotinas_Generico::Classe()));
    EXPECT_TRUE(classe.criar);
}

// Every file routine is offered to all three kinds of script.
TEST(RotinasDeclaracao, FileRoutines) {
    const unsigned todas = P | R | I;
    Conferir(TQor_Rotinas_Arquivo::Classe(),
             {
                 {"procedure ArquivoAbrir(NomeCompleto: string; SomenteDiretorio: Boolean)", todas},
                 {"procedure ArquivoCompactar(NomeArquivoZip: string; ListaCaminhoArquivos: "
                  "TStringList)",
                  todas},
                 {"procedure ArquivoCopiar(ArquivoOrigem: string; ArquivoDestino: string)", todas},
                 {"procedure ArquivoDeletar(NomeCompleto: string)", todas},
                 {"procedure ArquivoGerar(NomeCompleto: string; Texto: string)", todas},
                 {"procedure ArquivoMover(ArquivoOrigem: string; ArquivoDestino: string)", todas},
                 {"function ArquivoValidarAberto(NomeCompleto: string): Boolean", todas},
                 {"function ArquivoValidarExiste(NomeCompleto: string; ApagarArquivoExiste: "
                  "Boolean): Boolean",
                  todas},
                 {"function DiretorioValidarExiste(CaminhoDiretorio: string): Boolean", todas},
                 {"function ArquivoExtrairNome(NomeCompleto: string): string", todas},
                 {"function ArquivoExtrairCaminho(NomeCompleto: string): string", todas},
                 {"function ArquivoExtrairExtensao(NomeCompleto: string): string", todas},
             });
}

// The database routines are all offered to all three kinds of script. The order here is the
// class's declaration order, not alphabetical.
TEST(RotinasDeclaracao, DatabaseRoutines) {
    const unsigned todas = P | R | I;
    Conferir(TQor_Rotinas_Conexao::Classe(),
             {
                 {"procedure ExecutarConsulta(Query: TSQLQuery)", todas},
                 {"procedure ExecutarOperacao(Query: TSQLQuery)", todas},
                 {"function ExecutarConsultaCDS(Query: TSQLQuery): TClientDataSet", todas},
                 {"procedure ExportarQuery(Query: TSQLQuery; CaminhoCompleto: string)", todas},
                 {"procedure IniciarTransacao", todas},
                 {"procedure FinalizarTransacao(Comitar: Boolean)", todas},
                 {"function PrepararQuery: TSQLQuery", todas},
                 {"function VerificarTransacaoAberta: Boolean", todas},
                 {"function GerarPrimaryKey(Query: TSQLQuery; NomeTabela: string; PrimaryKey: "
                  "string; Codigo: string): Integer",
                  todas},
             });
}

// The confirmation dialog is offered to entry points only. The other two message routines are
// offered everywhere.
TEST(RotinasDeclaracao, MessageRoutines) {
    Conferir(TQor_Rotinas_PadraoPascal::Classe(),
             {
                 {"procedure MostrarMensagem(Mensagem: string)", P | R | I},
                 {"function MostrarMensagemConfirmacao(Mensagem: string; BotaoPadrao: Integer): "
                  "TRetornoConfirmacao",
                  P},
                 {"procedure SubirExcecao(Mensagem: string; Qor_RetornoPontoEntrada: "
                  "TQor_CompiladorOutput)",
                  P | R | I},
             });
}

// The dataset routines mix their flags. For example, CDSGerarHTML, ReproduzirSom,
// GravarQorIndicador and CarregarPainelIndicador are entry-point only, BuscarImagemLogoEmpresa is
// P | R, and CDSAdicionarIndice, CDSGerarClone and the e-mail routines lack R. The CLientDataSet
// spelling is part of the expected text and must match exactly.
TEST(RotinasDeclaracao, DatasetRoutines) {
    Conferir(
        TQor_Rotinas_Utilitario::Classe(),
        {
            {"procedure CDSAdicionarIndice(ClientDataSet: TClientDataSet; NomeIndice: string; "
             "DestruirIndice: Boolean)",
             P | I},
            {"procedure CDSCopiar(ClientOrigem: TClientDataSet; ClientDestino: TClientDataSet)",
             P | R | I},
            {"procedure CDSFiltrar(ClientDataSet: TClientDataSet; Filtro: string)", P | R | I},
            {"procedure CDSGerarClone(ClientOrigem: TClientDataSet; out ClientDestino: "
             "TClientDataSet)",
             P | I},
            {"procedure CDSLimpar(ClientDataSet: TClientDataSet)", P | R | I},
            {"procedure CDSUnirQuery(ClientDataSet: TClientDataSet; Query: TSQLQuery)", P | R | I},
            {"function CDSRetornarProximaSequencia(ClientDataSet: TClientDataSet; Campo: string): "
             "Integer",
             P | I},
            {"function CDSRetornarValores(ClientDataSet: TClientDataSet; Campo: string; "
             "Separador: string; Filtro: string): string",
             P | I},
            {"function CDSDistinct(CLientDataSet: TClientDataSet; Campo: string; Filtro: string): "
             "TClientDataSet",
             P | R | I},
            {"procedure CDSAplicarValorCampo(CLientDataSet: TClientDataSet; Campo: string; Valor: "
             "string; Filtro: string)",
             P | R | I},
            {"function CDSCriar: TClientDataSet", P | R | I},
            {"function CDSSomarCampo(ClientDataSet: TClientDataSet; Expressao: string; Filtro: "
             "string): Double",
             P | R | I},
            {"function CDSGerarHTML(ClientDataSet: TClientDataSet): string", P},
            {"procedure CDSAdicionarCDS(ClientDataSetOrigem: TClientDataSet; "
             "ClientDataSetDestino: TClientDataSet; Filtro: string; CriarColunas: Boolean)",
             P | R | I},
            {"procedure CDSAdicionarRegistro(ClientDataSetOrigem: TClientDataSet; "
             "ClientDataSetDestino: TClientDataSet; Inserir: Boolean)",
             P | R | I},
            {"function CDSLocalizarRegistro(ClientDataSet: TClientDataSet; CampoChave: string; "
             "const ValorChave: Variant): Boolean",
             P | R | I},
            {"procedure CDSCopiarColunas(ClientDataSetOrigem: TClientDataSet; "
             "ClientDataSetDestino: TClientDataSet)",
             P | R | I},
            {"procedure ReproduzirSom(CaminhoSom: string)", P},
            {"procedure EnviarEmail(EmailResposta: string; EmailDestino: string; Assunto: "
             "string; Texto: string; Anexo: string)",
             P | I},
            {"procedure EnviarEmail_AnexoComHTML(EmailResposta: string; EmailDestino: string; "
             "Assunto: string; Texto: string; Anexo: string)",
             P | I},
            {"function CriarRelatorio(CdRelatorio: string): TQor_ParametrosCompilador", P | I},
            {"function GravarQorIndicador(Descricao: string; CdPainelIndicador: string; "
             "EmpresaIndicador: Integer; EmpresaLogada: Integer): TQor_Indicador",
             P},
            {"procedure BuscarImagemLogoEmpresa(ImagemRetorno: TPicture; CdEmpresaLogada: "
             "Integer; PkUsuarioLogado: Integer)",
             P | R},
            {"function CarregarPainelIndicador(CdPainel: string): TClientDataSet", P},
        });
}

// Most text routines are entry-point only. The two zero-padding functions are offered to reports
// only, and QuebrarTexto is offered to all three kinds.
TEST(RotinasDeclaracao, TextRoutines) {
    Conferir(
        TQor_Rotinas_Texto::Classe(),
        {
            {"function CaracterEnter: string", P},
            {"function CaracterTab: string", P},
            {"function CaracterFormatarCampoData(Data: TDateTime; TpData: TTipoData; "
             "CaracterDivisor: string): string",
             P},
            {"function CaracterFormatarString(Valor: string; Tamanho: Integer; RemoverEspacos: "
             "Boolean; RemoverBarras: Boolean; TipoFormato: TTipoFormato): string",
             P},
            {"function CaracterFormatarValor(Valor: Currency; CasasDecimais: Integer; Formato: "
             "Integer; RetornoCompleto: Boolean): string",
             P},
            {"function CaracterPreencherString(Texto: string; Tamanho: Integer; TpPreencher: "
             "TTipoPreencher; TpAlinhar: TTipoAlinhar; TruncarLinhaMaior: Boolean): string",
             P},
            {"function PreencherZeroEsquerda(Texto: string; Tamanho: Integer; TruncarLinhaMaior: "
             "Boolean): string",
             R},
            {"function PreencherZeroDireita(Texto: string; Tamanho: Integer; TruncarLinhaMaior: "
             "Boolean): string",
             R},
            {"function CaracterValorPorExtenso(Valor: Double): string", P | R},
            {"function CaracterSubstituirString(Texto: string; TextoOriginal: string; "
             "TextoSubstituir: string): string",
             P | R},
            {"function QuebrarTexto(Texto: string; Letra: string): TStringList", P | R | I},
        });
}

// The rounding functions are offered to entry points only. ValorPorExtenso is offered to reports
// only, unlike its text-class counterpart CaracterValorPorExtenso.
TEST(RotinasDeclaracao, RoundingRoutines) {
    Conferir(TQor_Rotinas_Matematica::Classe(),
             {
                 {"function ArredondarPadraoInternacional(Valor: Double; CasasDecimais: Integer): "
                  "Double",
                  P},
                 {"function ArredondarPercentualRepresentacao(Valor: Double; ValorPorcento: "
                  "Double; CasasDecimais: Integer): Double",
                  P},
                 {"function ArredondarValorPercentual(Valor: Double; Percentual: Double; "
                  "CasasDecimais: Integer): Double",
                  P},
                 {"function ArredondarValorPorcento(Valor: Double; ValorPorcento: Double; "
                  "CasasDecimais: Integer): Double",
                  P},
                 {"function ValorPorExtenso(Valor: Double): string", R},
             });
}

TEST(RotinasDeclaracao, StartUpOrderWithoutDuplicates) {
    // The registry is destroyed first, so classes registered by earlier tests cannot leak into the
    // list, and destroyed again at the end so this test leaves none behind.
    TQor_Rotinas_Registrar::DestruirInstancia();
    RegistrarRotinasBiblioteca();
    // The second registration must add nothing: the list below expects each of the six classes
    // exactly once.
    RegistrarRotinasBiblioteca();
    std::vector<std::string> nomes;
    // Listar is expected to give the classes in registration order. The vector comparison below
    // checks both the order and the absence of duplicates.
    for (const TClasseInfo* c : TQor_Rotinas_Registrar::GetInstancia()->Listar())
        nomes.push_back(c->nome);
    EXPECT_EQ(nomes,
              (std::vector<std::string>{"TQor_Rotinas_Arquivo", "TQor_Rotinas_Conexao",
                                        "TQor_Rotinas_PadraoPascal", "TQor_Rotinas_Utilitario",
                                        "TQor_Rotinas_Texto", "TQor_Rotinas_Matematica"}));
    TQor_Rotinas_Registrar::DestruirInstancia();
}

}  // namespace
}  // namespace qv
