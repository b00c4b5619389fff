// Printing to a real IPP printer: with the layout's own settings in a program's run, and on the
// default printer through the real service, which also writes the PDF.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "data/factory_dao.h"
#include "impressora_teste.h"
#include "pdf_ferramentas.h"
#include "relatorio_banco.h"
#include "reports/layout_json.h"
#include "reports/relatorio_compilador_dao.h"
#include "support/process.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// A layout of the sales grouped by day, printed twice on both sides of the paper of `impressora`.
std::string LeiauteImpresso(const std::string& impressora) {
    using namespace report;
    Layout l;
    l.name = "Vendas";
    l.printer.printerName = impressora;
    l.printer.copies = 2;
    l.printer.duplex = Duplex::LongEdge;
    l.printer.documentName = "Vendas por dia";
    l.main.pipeline = "Principal";
    Group g;
    g.name = "DIA";
    g.field = "DATA";
    g.header.height = 6;
    Component dia;
    dia.type = ComponentType::DBText;
    dia.name = "DBDATA";
    dia.field = "DATA";
    dia.width = 40;
    g.header.components.push_back(dia);
    l.main.groups.push_back(g);
    l.main.detail.height = 5;
    Component vendedor = dia;
    vendedor.name = "DBVENDEDOR";
    vendedor.field = "VENDEDOR";
    vendedor.left = 10;
    l.main.detail.components.push_back(vendedor);
    return WriteLayout(l);
}

class Impressao : public RelatorioBanco {
protected:
    std::string Preparo() override {
        return Relatorio(1, "VENDAS", "Vendas do período", kScriptVendas, {}, {"INICIO"});
    }
    void GravarLeiaute(const std::string& leiaute) {
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
        TQor_RelatorioCompiladorDTO dto;
        dto.SetPkRelatorio(1);
        dto.Report() = leiaute;
        TQor_RelatorioCompiladorBO().AtualizarRelatorio(&dto);
    }
    static int Trabalho(const std::string& documento) {
        return std::stoi(std::filesystem::path(documento).filename().string());
    }
};

TEST_F(Impressao, ImprimirUsaAImpressoraCopiasEFrenteEVersoDoLeiaute) {
    ImpressoraTeste impressora;
    GravarLeiaute(LeiauteImpresso(impressora.uri()));
    ASSERT_EQ(RodarPA("var R: TQor_ParametrosCompilador;\nbegin\n"
                      "  R := CriarRelatorio('VENDAS');\n"
                      "  R.Nome('INICIO').AsDate := StrToDate('02/03/2024');\n"
                      "  R.Imprimir;\n  R.Free;\nend."),
              "");
    auto docs = impressora.Documentos();
    ASSERT_EQ(docs.size(), 1u);
    std::string texto = TextoPdf(docs[0]);
    EXPECT_NE(texto.find("Conceição"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Bruno"), std::string::npos);
    auto job = impressora.Consultar(Trabalho(docs[0]));
    EXPECT_EQ(job.copias, 2);
    EXPECT_EQ(job.lados, "two-sided-long-edge");
}

TEST_F(Impressao, ImpressoraInexistenteEUmErroDoPrograma) {
    GravarLeiaute(LeiauteImpresso("ipp://localhost:1/ipp/print"));
    std::string erro = RodarPA(
        "var R: TQor_ParametrosCompilador;\nbegin\n  R := CriarRelatorio('VENDAS');\n"
        "  try\n    R.Imprimir;\n  finally\n    R.Free;\n  end;\nend.");
    EXPECT_NE(erro.find("Erro: Não foi possível conectar à impressora ipp://localhost:1/ipp/print"),
              std::string::npos)
        << erro;
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : bytes) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// The real service runs a program that writes the report as a PDF and prints it on the
// default printer, which the service's settings file names. The database is prepared before
// the service opens it (the embedded engine admits one process).
class ImpressaoServico : public Impressao {
protected:
    bool Conectar() override { return false; }
    std::string Preparo() override {
        std::string fonte =
            "var R: TQor_ParametrosCompilador;\nbegin\n"
            "  R := CriarRelatorio('VENDAS');\n  try\n"
            "    R.Nome('INICIO').AsDate := StrToDate('01/03/2024');\n"
            "    R.GerarPDF('" +
            dir.file("vendas.pdf") +
            "');\n"
            "    R.ImprimirImpressoraPadrao;\n"
            "  finally\n    R.Free;\n  end;\nend.";
        return Impressao::Preparo() + "UPDATE QOR_RELATORIO SET REPORT = x'" +
               Hex(LeiauteImpresso("")) +
               "' WHERE PKRELATORIO = 1;\n"
               "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
               "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (1, 'REL', 'Relatório de vendas', " +
               Literal(fonte) +
               ", 1, 'A');\nINSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, "
               "FKPONTOENTRADA, TIPO, HORA, MINUTO, STATUS) VALUES (10, 1, 0, '*', '*', 'A');\n";
    }
};

TEST_F(ImpressaoServico, GeraOPdfEImprimeNaImpressoraPadrao) {
    ImpressoraTeste impressora;
    std::string pdf = dir.file("vendas.pdf");
    std::string exe = dir.file("quorvaneservice");
    std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/quorvaneservice", exe);
    std::ofstream(dir.file("servico.ini"))
        << "[relatorios]\nimpressora_padrao = " << impressora.uri() << "\n";
    pid_t pid = StartProcess(
        {exe, "-pathdb", db.path(), "-userdb", FirebirdDb::user(), "-passdb",
         FirebirdDb::password(), "-reloadtime", "0", "-logfile", "servico.log"},
        dir.file("saida.txt"), {"QUORVANE_PASS_MS=50", "QUORVANE_INI=" + dir.file("servico.ini")});
    std::string log;
    for (int i = 0; i < 600; ++i) {
        std::this_thread::sleep_for(50ms);
        if (std::filesystem::exists(dir.file("servico.log")))
            log = ReadFile(dir.file("servico.log"));
        if (log.find("Finalizado PA") != std::string::npos) break;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(log.find("| Erro |"), std::string::npos) << log;
    ASSERT_NE(log.find("Finalizado PA"), std::string::npos) << log;

    EXPECT_NE(TextoPdf(pdf).find("Bruno"), std::string::npos);
    auto docs = impressora.Documentos();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_NE(TextoPdf(docs[0]).find("Bruno"), std::string::npos);
    auto job = impressora.Consultar(Trabalho(docs[0]));
    EXPECT_EQ(job.copias, 2);
    EXPECT_EQ(job.lados, "two-sided-long-edge");
}

}  // namespace
}  // namespace qv::test
