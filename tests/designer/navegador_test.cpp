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
#include "reports/relatorio_banco.h"
#include "reports/relatorio_compilador_dao.h"
#include "support/process.h"

namespace qv::test {
namespace {

// The browser test hands the database to quorvanereport (the embedded engine admits one
// process), so the fixture does not connect; the test connects once the page is done.
class DesignerNoNavegador : public RelatorioBanco {
protected:
    std::string Preparo() override {
        return Relatorio(1, "VENDAS", "Vendas do período", kScriptVendas, {}, {"INICIO"});
    }
    bool Conectar() override { return false; }
};

TEST_F(DesignerNoNavegador, EditaVisualizaGravaEReabre) {
    std::string cmd = "/usr/bin/python3 '" + std::string(QV_SOURCE_DIR) +
                      "/tests/designer/navegador_designer.py' '" + QV_BINARY_DIR +
                      "/quorvanereport' '" + db.path() + "' VENDAS '" + dir.path().string() +
                      "' 2>&1";
    CommandResult r = RunCommand(cmd);
    ASSERT_EQ(r.exit_code, 0) << r.output;

    // What the page saved is in the database, in the stored format.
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
}

}  // namespace
}  // namespace qv::test
