// The report command on a real database: a report written as PDF with the parameters of the
// command line, and the exit codes of what can go wrong. (Its designer is tested in a browser,
// tests/designer.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

struct Saida {
    int codigo;
    std::string texto;  // standard output and error together
};

// 2>&1 merges both streams into texto, so the error cases can look for their messages there.
Saida Rodar(const std::string& argumentos) {
    auto r =
        test::RunCommand(std::string(QV_BINARY_DIR) + "/quorvanereport " + argumentos + " 2>&1");
    return {r.exit_code, r.output};
}

// -layout keeps the columns of each row on one line; '-' writes the text to standard output, and
// errors are merged so a broken PDF shows in the failure message.
std::string PdfTexto(const std::string& pdf) {
    return test::RunCommand("pdftotext -layout '" + pdf + "' - 2>&1").output;
}

class QuorvaneReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The report's source selects the VENDA rows with DATA at or after INICIO and VALOR at
        // least MINIMO; the source reads INICIO with AsDate and MINIMO with AsFloat, and the
        // quotes in it are doubled for the SQL literal.
        db.Isql(
            "CREATE TABLE VENDA (DATA DATE, VENDEDOR VARCHAR(40), VALOR NUMERIC(15,2));\n"
            "INSERT INTO VENDA VALUES ('2024-02-28', 'Zeca', 10.00);\n"
            "INSERT INTO VENDA VALUES ('2024-03-01', 'Ana', 1250.50);\n"
            "INSERT INTO VENDA VALUES ('2024-03-02', 'Bia', 100.40);\n"
            "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, CDEMPRESA, "
            "CDEMPRESA_FISICA) VALUES (1, 'VENDAS', 'Vendas do período', 'A', 1, 1);\n"
            "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
            "VALUES (1, 1, 'var Q: TSQLQuery; begin Q := PrepararQuery; Q.SQL.Text := "
            "''SELECT * FROM VENDA WHERE DATA >= :D AND VALOR >= :V''; "
            "Q.ParamByName(''D'').AsDateTime := Parametros.Nome(''INICIO'').AsDate; "
            "Q.ParamByName(''V'').AsFloat := Parametros.Nome(''MINIMO'').AsFloat; "
            "CDSUnirQuery(CDSRelatorio, Q); Q.Free; end.', 0);\n"
            "INSERT INTO QOR_RELATORIOPARAMETROS (PKRELATORIOPARAMETROS, FKRELATORIO, CHAVE, TIPO, "
            "STATUS) VALUES (1, 1, 'INICIO', 2, 'A');\n"
            "INSERT INTO QOR_RELATORIOPARAMETROS (PKRELATORIOPARAMETROS, FKRELATORIO, CHAVE, TIPO, "
            "STATUS) VALUES (2, 1, 'MINIMO', 3, 'A');\n");
        // Starts with a space so it can be appended straight after the report code.
        banco = " -pathdb '" + db.path() + "' -userdb SYSDBA -passdb masterkey";
    }

    test::FirebirdDb db;
    // Holds the output PDFs, apart from the database's own folder.
    test::TempDir dir;
    std::string banco;
};

TEST_F(QuorvaneReport, PdfComOsParametrosDaLinhaDeComando) {
    std::string pdf = dir.file("vendas.pdf");
    // The lower-case inicio still matches INICIO, and MINIMO is written with a decimal comma:
    // 100,5 is 100.5, so the 100.40 sale falls under it while the 1250.50 sale passes.
    Saida s = Rodar("pdf VENDAS" + banco + " -param inicio=01/03/2024 -param MINIMO=100,5 -out '" +
                    pdf + "'");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_NE(s.texto.find("Relatório VENDAS gravado em " + pdf), std::string::npos) << s.texto;
    std::string texto = PdfTexto(pdf);
    EXPECT_NE(texto.find("Ana"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Zeca"), std::string::npos) << texto;  // before INICIO
    EXPECT_EQ(texto.find("Bia"), std::string::npos) << texto;   // under MINIMO
}

TEST_F(QuorvaneReport, ErrosDizemOQueFaltouEOCodigoDeSaida) {
    std::string out = " -out '" + dir.file("x.pdf") + "'";
    // Each case gives the arguments, the exit code expected and a piece of text that must appear
    // in the output.
    struct Caso {
        std::string argumentos;
        int codigo;
        const char* texto;
    } casos[] = {
        {"pdf NADA" + banco + out, 1, "Não foi encontrado o relatório NADA."},
        {"pdf VENDAS" + banco + " -param FIM=1" + out, 1, "Parâmetro não encontrado: FIM."},
        {"pdf VENDAS" + banco + " -param INICIO=ontem" + out, 1,
         "Valor inválido para o parâmetro INICIO (data dd/mm/aaaa): ontem"},
        {"pdf VENDAS" + banco + " -out '" + dir.file("nao/existe/x.pdf") + "'", 1, "x.pdf"},
        {"pdf VENDAS" + banco, 64, "Uso:"},                        // no -out
        {"design VENDAS" + banco + " -port porta", 64, "Uso:"},    // a port is a number
        {"design VENDAS" + banco + " -param INICIO", 64, "Uso:"},  // NAME=VALUE
        {"imprimir VENDAS" + banco, 64, "Uso:"},
    };
    // EXPECT rather than ASSERT, so every case runs and reports even after one fails.
    for (const Caso& k : casos) {
        Saida s = Rodar(k.argumentos);
        EXPECT_EQ(s.codigo, k.codigo) << k.argumentos << "\n" << s.texto;
        EXPECT_NE(s.texto.find(k.texto), std::string::npos) << k.argumentos << "\n" << s.texto;
    }
}

}  // namespace
}  // namespace qv
