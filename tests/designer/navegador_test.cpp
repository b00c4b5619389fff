// The designer in a real browser: navegador_designer.py drives Chromium headless through the
// page served by quorvanereport design on a fresh database; afterwards the stored layout is
// read back from the database.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "data/factory_dao.h"
#include "db/sql_connection.h"
#include "reports/layout_json.h"
#include "reports/relatorio_compilador_dao.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv::test {
namespace {

const char* kScript = R"(
var Q: TSQLQuery;
begin
  Q := PrepararQuery;
  try
    Q.SQL.Text := 'SELECT DATA, VENDEDOR, VALOR FROM VENDA WHERE DATA >= :INICIO ORDER BY DATA, VENDEDOR';
    Q.ParamByName('INICIO').AsDateTime := Parametros.Nome('INICIO').AsDate;
    CDSUnirQuery(CDSRelatorio, Q);
  finally
    Q.Free;
  end;
end.
)";

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

TEST(DesignerNoNavegador, EditaVisualizaGravaEReabre) {
    FirebirdDb db;
    TempDir dir;
    db.Isql(
        "CREATE TABLE VENDA (PKVENDA INTEGER NOT NULL PRIMARY KEY, DATA DATE, "
        "VENDEDOR VARCHAR(40), VALOR NUMERIC(15,2));\n"
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'Padaria Pão Quente');\n"
        "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', '1');\n"
        "INSERT INTO VENDA VALUES (1, '2024-02-28', 'Zeca', 10.00);\n"
        "INSERT INTO VENDA VALUES (2, '2024-03-01', 'Ana', 1250.50);\n"
        "INSERT INTO VENDA VALUES (3, '2024-03-01', 'Bruno', 99.90);\n"
        "INSERT INTO VENDA VALUES (4, '2024-03-02', 'Ana', 310.10);\n"
        "INSERT INTO VENDA VALUES (5, '2024-03-02', 'Conceição', 845.35);\n"
        "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, CDEMPRESA, "
        "CDEMPRESA_FISICA) VALUES (1, 'VENDAS', 'Vendas do período', 'A', 1, 1);\n"
        "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
        "VALUES (1, 1, " +
        Literal(kScript) +
        ", 0);\n"
        "INSERT INTO QOR_RELATORIOPARAMETROS (PKRELATORIOPARAMETROS, FKRELATORIO, CHAVE, TIPO, "
        "STATUS) VALUES (1, 1, 'INICIO', 2, 'A');\n");

    std::string cmd = "/usr/bin/python3 '" + std::string(QV_SOURCE_DIR) +
                      "/tests/designer/navegador_designer.py' '" + QV_BINARY_DIR +
                      "/quorvanereport' '" + db.path() + "' VENDAS '" + dir.path().string() +
                      "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string saida;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << saida;

    // What the page saved is in the database, in the stored format.
    TSQLConnection conn;
    conn.Params = db.ConnectionParams();
    conn.Open();
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    TQor_RelatorioCompiladorDTO dto;
    dto.SetPkRelatorio(1);
    ASSERT_TRUE(TQor_RelatorioCompiladorBO().BuscarDtoPk(&dto));
    report::Layout l = report::ReadLayout(dto.Report());
    ASSERT_EQ(l.main.groups.size(), 1u);
    EXPECT_EQ(l.main.groups[0].field, "DATA");
    const report::Component* soma = l.FindComponent("CALC1");
    ASSERT_NE(soma, nullptr);
    EXPECT_EQ(soma->field, "VALOR");
    EXPECT_EQ(soma->resetScope, report::ResetScope::Group);
    EXPECT_EQ(soma->resetGroup, "GRUPO1");
    EXPECT_EQ(l.FindComponent("DBVENDEDOR")->field, "DATA");
    TQor_FactoryDAO::DestruirInstancia();
    conn.Close();
}

}  // namespace
}  // namespace qv::test
