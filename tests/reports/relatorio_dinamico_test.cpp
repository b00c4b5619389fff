// Reports defined in a real database, asked for by an autonomous program, written as PDFs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "data/factory_dao.h"
#include "pdf_ferramentas.h"
#include "relatorio_banco.h"
#include "reports/layout_json.h"
#include "reports/relatorio_compilador_dao.h"

namespace qv::test {
namespace {

// The sales above 500, also from the filled main dataset.
const char* kSubGrandes = R"(
begin
  CDSCopiar(CDSRelatorio, CDSSubRelatorio);
  CDSFiltrar(CDSSubRelatorio, 'VALOR > 500');
end.
)";

// Builds the program text: it creates the report object by code, runs corpo inside try, and frees
// R in finally, so a raise in corpo still releases the object; for example, codigo "VENDAS" gives
// R := CriarRelatorio('VENDAS').
std::string Programa(const std::string& codigo, const std::string& corpo) {
    return "var R: TQor_ParametrosCompilador;\nbegin\n  R := CriarRelatorio('" + codigo +
           "');\n  try\n" + corpo + "\n  finally\n    R.Free;\n  end;\nend.\n";
}

// Each test runs against report 1, VENDAS. It has a main script, two sub-report scripts in the
// order the summary prints them, and the parameters INICIO and -DESATIVADO; the second one is
// never found by R.Nome, as ParametrosInativosFicamDeFora shows.
class RelatorioDinamico : public RelatorioBanco {
protected:
    std::string Preparo() override {
        return Relatorio(1, "VENDAS", "Vendas do período", kScriptVendas,
                         {kSubVendedores, kSubGrandes}, {"INICIO", "-DESATIVADO"});
    }
    // Paths come from the fixture's folder dir, which
    // UmCaminhoDePdfQueNaoSeGravaFalhaAntesDosScripts expects to hold nothing but the PDFs written
    // into it.
    std::string Pdf(const std::string& nome) { return dir.file(nome); }
    // Sets the Inicio parameter before writing the PDF; the lookup ignores case, since 'Inicio',
    // 'INICIO' and 'inicio' reach the same value across these tests. The result is RodarPA's text,
    // which is empty on success and the error otherwise.
    std::string GerarPdf(const std::string& caminho, const std::string& inicio = "01/03/2024") {
        return RodarPA(Programa("VENDAS", "    R.Nome('Inicio').AsDate := StrToDate('" + inicio +
                                              "');\n    R.GerarPDF('" + caminho + "');"));
    }
};

// No layout is stored (REPORT is null, as RegistrosDoRelatorio checks), so the printed page shows
// the default layout: a header with the title and columns from the main dataset's fields, a
// footer, and then each sub-report.
TEST_F(RelatorioDinamico, SemLeiauteGravadoImprimeOLeiautePadraoComColunasESubRelatorios) {
    ASSERT_EQ(GerarPdf(Pdf("vendas.pdf")), "");
    std::string texto = TextoPdf(Pdf("vendas.pdf"));
    // Header: title and the main dataset's fields as columns.
    EXPECT_NE(texto.find("Vendas do período"), std::string::npos) << texto;
    // " +" accepts any run of spaces, because the text pulled from the PDF pads the columns to
    // their widths.
    EXPECT_TRUE(std::regex_search(texto, std::regex("DATA +VENDEDOR +VALOR")));
    // Values print with a comma as the decimal separator and without trailing zeros, so 1250.50
    // appears as 1250,5.
    EXPECT_TRUE(std::regex_search(texto, std::regex("01/03/2024 +Ana +1250,5")));
    EXPECT_TRUE(std::regex_search(texto, std::regex("02/03/2024 +Conceição +845,35")));
    EXPECT_EQ(texto.find("Zeca"), std::string::npos);  // before the INICIO parameter
    // Footer: report name with the maker's line, company, date and time, page of pages.
    EXPECT_NE(texto.find("VENDAS - Kelmar Tecnologia da Informação - www.kelmar.com.br"),
              std::string::npos);
    EXPECT_NE(texto.find("Empresa: Padaria Pão Quente"), std::string::npos);
    // Only the shape of the print date and time is checked, because the value changes on every
    // run.
    EXPECT_TRUE(std::regex_search(texto, std::regex("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_NE(texto.find("Página 1 de 1"), std::string::npos);
    // Summary: the first sub-report (one row per seller), then the second (sales over 500).
    std::smatch m;
    // The first sub-report is found by its own header. Its position anchors the later searches, so
    // rows of the main table cannot match them.
    ASSERT_TRUE(std::regex_search(texto, m, std::regex("OCORRENCIAS +VENDEDOR")));
    size_t sub1 = static_cast<size_t>(m.position(0));
    // "2 +Ana": Ana's count under OCORRENCIAS in the one-row-per-seller sub-report.
    EXPECT_TRUE(std::regex_search(texto.substr(sub1), std::regex("2 +Ana")));
    // The matched header is at least 20 characters long (11 + 1 + 8), so sub1 + 20 lies past its
    // VENDEDOR, and the next VENDEDOR found is the second sub-report's header.
    size_t sub2 = texto.find("VENDEDOR", sub1 + 20);
    ASSERT_NE(sub2, std::string::npos);
    std::string segundo = texto.substr(sub2);
    // The second sub-report keeps the sale of 845,35, which is over 500, and drops the one of
    // 99,9.
    EXPECT_NE(segundo.find("845,35"), std::string::npos) << segundo;
    EXPECT_EQ(segundo.find("99,9"), std::string::npos) << segundo;

    // The document information: the title comes from the report's description, the author and
    // subject are fixed texts, and the page count matches the footer's "1 de 1".
    auto info = InfoPdf(Pdf("vendas.pdf"));
    EXPECT_EQ(info["Title"], "Vendas do período");
    EXPECT_EQ(info["Author"], "Quorvane - Kelmar Tecnologia da Informação");
    EXPECT_EQ(info["Subject"], "Exportação de relatórios Quorvane");
    EXPECT_EQ(info["Pages"], "1");
}

// Parameter values live on the R object. Each output uses the value set at that moment, and the
// value is still there after GerarPDF returns.
TEST_F(RelatorioDinamico, ParametrosSeguemOObjetoEntreSaidasEOsScriptsOsCompartilham) {
    // Two outputs of one object: the second sees the value changed after the first.
    std::string a = Pdf("a.pdf"), b = Pdf("b.pdf");
    ASSERT_EQ(
        RodarPA(Programa("VENDAS",
                         "    R.Nome('INICIO').AsDate := StrToDate('01/01/2024');\n"
                         "    R.GerarPDF('" +
                             a +
                             "');\n"
                             "    R.Nome('INICIO').AsDate := StrToDate('02/03/2024');\n"
                             "    R.GerarPDF('" +
                             b +
                             "');\n"
                             "    if R.Nome('inicio').AsDate <> StrToDate('02/03/2024') then\n"
                             "      raise Exception.Create('perdeu o valor');")),
        "");
    // a starts on 01/01/2024, so Zeca's earlier sale appears; b starts on 02/03/2024, so Zeca and
    // Bruno drop out and only Conceição's sale of that day remains.
    EXPECT_NE(TextoPdf(a).find("Zeca"), std::string::npos);
    std::string tb = TextoPdf(b);
    EXPECT_EQ(tb.find("Zeca"), std::string::npos);
    EXPECT_EQ(tb.find("Bruno"), std::string::npos);
    EXPECT_NE(tb.find("Conceição"), std::string::npos);
}

// A PDF path that cannot be written is rejected before the report's scripts run. The error quotes
// the full path, and an empty path gets its own message.
TEST_F(RelatorioDinamico, UmCaminhoDePdfQueNaoSeGravaFalhaAntesDosScripts) {
    std::string pasta = dir.file("nao-existe");
    // The folder "nao-existe" is never created, so the file inside it cannot be written.
    std::string erro = GerarPdf(pasta + "/vendas.pdf");
    EXPECT_NE(erro.find("Não é possível gravar o PDF em \"" + pasta + "/vendas.pdf\""),
              std::string::npos)
        << erro;
    EXPECT_NE(
        RodarPA(Programa("VENDAS", "    R.GerarPDF('');")).find("Caminho do PDF não informado."),
        std::string::npos);
    // The failing calls did not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(pasta));
    // Nothing is left beside a PDF that was written.
    ASSERT_EQ(GerarPdf(Pdf("ok.pdf")), "");
    // After one successful write, the folder holds exactly one entry, the PDF. So neither the
    // write nor the earlier failures left any other file behind.
    size_t arquivos = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++arquivos;
    EXPECT_EQ(arquivos, 1u);
}

// nome becomes the test name's suffix, principal is the main script stored for report 2, and
// esperado is a part of the error that must appear.
struct CasoErro {
    const char* nome;
    std::string principal;
    std::string esperado;
};

// Stores report 2, ERRO, with the case's main script, no sub-report scripts and the single
// parameter INICIO.
class RelatorioComErro : public RelatorioBanco, public ::testing::WithParamInterface<CasoErro> {
protected:
    std::string Preparo() override {
        return Relatorio(2, "ERRO", "Com erro", GetParam().principal, {}, {"INICIO"});
    }
};

// A script failure at compile time or at run time reaches the calling program as its error text,
// and no PDF file is created.
TEST_P(RelatorioComErro, AFalhaDoScriptChegaAoProgramaENadaEImpresso) {
    std::string pdf = dir.file("erro.pdf");
    std::string erro = RodarPA(Programa("ERRO", "    R.GerarPDF('" + pdf + "');"));
    EXPECT_NE(erro.find(GetParam().esperado), std::string::npos) << erro;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The cases are a syntax error, a routine not offered to report scripts, a main script that names
// the sub-report dataset, and a run-time failure that names the missing parameter. The last lambda
// turns nome into the test name.
INSTANTIATE_TEST_SUITE_P(
    Casos, RelatorioComErro,
    ::testing::Values(
        CasoErro{"NaoCompila", "begin\n  CDSRelatorio.Abrir(;\nend.",
                 "Ocorreu um erro ao compilar o código-fonte do relatório!\r\nErro: "},
        // CDSGerarHTML is offered to programs, not to report scripts.
        CasoErro{"RotinaSemAtributoDeRelatorio", "begin\n  CDSGerarHTML(CDSRelatorio);\nend.",
                 "Ocorreu um erro ao compilar o código-fonte do relatório!"},
        CasoErro{"SemSubRelatorioNoPrincipal", "begin\n  CDSSubRelatorio.Close;\nend.",
                 "Ocorreu um erro ao compilar o código-fonte do relatório!"},
        CasoErro{"FalhaAoRodar", "begin\n  Parametros.Nome('NAOEXISTE');\nend.",
                 "Parâmetro não encontrado: NAOEXISTE."}),
    [](const auto& info) { return std::string(info.param.nome); });

// CriarRelatorio with a code that has no stored report fails with a message naming that code.
TEST_F(RelatorioDinamico, CriarRelatorioDeCodigoDesconhecido) {
    EXPECT_NE(RodarPA(Programa("NADA", "")).find("Não foi encontrado o relatório NADA."),
              std::string::npos);
}

// The active INICIO parameter is found without error, while DESATIVADO is reported as not found.
TEST_F(RelatorioDinamico, ParametrosInativosFicamDeFora) {
    EXPECT_EQ(RodarPA(Programa("VENDAS", "    R.Nome('INICIO');")), "");
    EXPECT_NE(RodarPA(Programa("VENDAS", "    R.Nome('DESATIVADO');"))
                  .find("Parâmetro não encontrado: DESATIVADO."),
              std::string::npos);
}

// Points the factory at the fixture's connection so the BO writes to the test database. It then
// stores bytes in report 1's REPORT that cannot be read as a layout, and the error names the
// report and where reading stopped.
TEST_F(RelatorioDinamico, LeiauteGravadoIlegivelEUmErroQueNomeiaORelatorio) {
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    TQor_RelatorioCompiladorDTO dto;
    dto.SetPkRelatorio(1);
    dto.Report() = "TPF0\x0bTppReport";
    TQor_RelatorioCompiladorBO().AtualizarRelatorio(&dto);
    std::string erro = GerarPdf(Pdf("x.pdf"));
    EXPECT_NE(
        erro.find(
            "Não foi possível ler o leiaute do relatório VENDAS: fluxo de componentes "
            "Delphi inválido no byte 5: o fluxo termina antes do fim do valor (faltam 2 bytes)"),
        std::string::npos)
        << erro;
}

// Lookups by code and by key, and the layout column round trip, all through the BO on the
// fixture's connection.
TEST_F(RelatorioDinamico, RegistrosDoRelatorio) {
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    TQor_RelatorioCompiladorBO bo;
    TQor_RelatorioCompiladorDTO dto;
    dto.SetPkRelatorio(77);
    dto.SetCdRelatorio("NAOHA");
    // An unknown code returns false and leaves the key as it was, 77.
    EXPECT_FALSE(bo.BuscarPkCodigo(&dto));
    EXPECT_EQ(dto.PkRelatorio(), 77);
    dto.SetCdRelatorio("VENDAS");
    ASSERT_TRUE(bo.BuscarPkCodigo(&dto));
    EXPECT_EQ(dto.PkRelatorio(), 1);
    // Report holds junk before the read, so its empty size afterwards shows that BuscarDtoPk
    // overwrote it from the null column.
    dto.Report() = "lixo";
    ASSERT_TRUE(bo.BuscarDtoPk(&dto));
    EXPECT_EQ(dto.DsRelatorio(), "Vendas do período");
    EXPECT_EQ(dto.Report().size(), 0u);  // REPORT is null
    EXPECT_EQ(dto.CdEmpresa_Fisica(), 1);

    // A layout stored and read back byte for byte; then an empty one.
    report::Layout l;
    // A layout with only its name set, serialized by WriteLayout; the stored bytes must come back
    // unchanged.
    l.name = "Leiaute";
    dto.Report() = report::WriteLayout(l);
    std::string gravado = dto.Report();
    ASSERT_TRUE(bo.AtualizarRelatorio(&dto));
    dto.Report().clear();
    ASSERT_TRUE(bo.BuscarDtoPk(&dto));
    EXPECT_EQ(dto.Report(), gravado);
    dto.Report().clear();
    // Storing an empty Report and reading it back with "x" preloaded gives an empty value again.
    ASSERT_TRUE(bo.AtualizarRelatorio(&dto));
    dto.Report() = "x";
    ASSERT_TRUE(bo.BuscarDtoPk(&dto));
    EXPECT_EQ(dto.Report().size(), 0u);

    // BuscarListaItens lists the report's scripts. TIPO 0 counts as the main script and any other
    // value as a sub-report, so VENDAS gives one main script and two sub-reports.
    auto q = bo.BuscarListaItens(&dto);
    q->Open();
    int principais = 0, subs = 0;
    for (; !q->Eof(); q->Next()) (q->FieldByName("TIPO").AsInteger() == 0 ? principais : subs)++;
    EXPECT_EQ(principais, 1);
    EXPECT_EQ(subs, 2);
}

}  // namespace
}  // namespace qv::test
