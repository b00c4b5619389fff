/*
 * Checks the two data-access objects that read programs and their schedule rows, and the database
 * connection built from the command line, against a real Firebird database seeded with four
 * programs and four schedule rows. The fixture inserts the rows through isql before it connects,
 * so each test reads through the factory exactly what `SetUp` wrote. The connection test sets the
 * process arguments itself and resets them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/process_args.h"
#include "service/dao_qor_pontoentrada.h"
#include "service/dao_qor_pontoentrada_agenda.h"
#include "service/db_connection.h"
#include "service/exceptions.h"
#include "support/db_test_util.h"

namespace qv {
namespace {

using test::FirebirdDb;

class PontoEntradaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Program 2 is inactive and program 3 has type 2, so only programs 1 and 4 should be read.
        // Row 13 is inactive and row 21 belongs to program 2, so only rows 11 and 12 of program 1
        // remain.
        db.Isql(
            "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
            "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES "
            "(1, '010', 'Envio diário', 'begin\n  WriteLn(''Olá'');\nend.', 1, 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (2, '020', 'Inativo', 'x', 1, 'I', "
            "NULL, NULL, NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (3, '030', 'Tela do ERP', 'x', 2, 'A', "
            "NULL, NULL, NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (4, '040', 'Sem agenda', 'y', 1, 'A', "
            "NULL, NULL, NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "MES, DIA, DIASEMANA, HORA, MINUTO, STATUS) VALUES (11, 1, 0, '*', '5', '*', '08', "
            "'30', 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "HORA, MINUTO, STATUS) VALUES (12, 1, 1, '0', '15', 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "STATUS) VALUES (13, 1, 0, 'I');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "STATUS) VALUES (21, 2, 0, 'A');\n");
        conn = test::Connect(db);
        // The factory gets a borrowed pointer; `conn` is declared before `factory`, so it outlives
        // it.
        factory.SetConnection(conn.get());
    }
    FirebirdDb db;
    std::unique_ptr<TSQLConnection> conn;
    TQor_FactoryDAO factory;
};

TEST_F(PontoEntradaTest, OnlyActiveAutonomousProgramsAreRead) {
    TQor_PontoEntradaDAO dao(&factory);
    TQor_PontoEntradaDTO dto;
    auto q = dao.BuscarLista(&dto);
    ASSERT_NE(q, nullptr);
    // `BuscarLista` returns a query that is not yet open; the test opens it.
    EXPECT_FALSE(q->Active());
    std::map<int, std::pair<std::string, std::string>> rows;
    for (q->Open(); !q->Eof(); q->Next())
        rows[q->FieldByName("PKPONTOENTRADA").AsInteger()] = {
            q->FieldByName("PONTOENTRADA").AsString(), q->FieldByName("CODIGO_FONTE").AsString()};
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].first, "010 - Envio diário");
    EXPECT_EQ(rows[1].second, "begin\n  WriteLn('Olá');\nend.");
    EXPECT_EQ(rows[4].first, "040 - Sem agenda");
    // A null DTO yields no query instead of an error.
    EXPECT_EQ(dao.BuscarLista(nullptr), nullptr);
}

TEST_F(PontoEntradaTest, OnlyActiveScheduleRowsOfTheProgramAreRead) {
    TQor_PontoEntrada_AgendaDAO dao(&factory);
    TQor_PontoEntrada_AgendaDTO dto;
    EXPECT_EQ(dto.Nome(), "Qor_PontoEntrada_Agenda");
    dto.SetFkPontoEntrada(1);
    auto q = dao.BuscarLista(&dto);
    std::vector<std::string> rows;
    for (q->Open(); !q->Eof(); q->Next()) {
        std::string r;
        // Fields are joined with a trailing `|`, so a row of seven fields reads as
        // "11|0|*|5|*|08|30|".
        for (int i = 0; i < q->FieldCount(); ++i) r += q->Fields(i).AsString() + "|";
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    // Row 12 was inserted without month, day and weekday, and these come back as `*`. Rows are
    // sorted first because the query's order is not checked.
    EXPECT_EQ(rows, (std::vector<std::string>{"11|0|*|5|*|08|30|", "12|1|*|*|*|0|15|"}));

    dto.SetFkPontoEntrada(4);  // a program without schedule rows
    q = dao.BuscarLista(&dto);
    q->Open();
    EXPECT_TRUE(q->Eof());
    // The field list exists even when no row matches.
    EXPECT_EQ(q->Fields(0).FieldName(), "PKPONTOENTRADA_AGENDA");
}

TEST(DBConnection, OpensFromTheCommandLineAndReportsDriverErrors) {
    FirebirdDb db;
    // The path has spaces around it and the user has a leading space, yet the connection opens, so
    // both values are trimmed.
    SetProcessArguments({"quorvaneservice", "-pathdb", "  " + db.path() + " ", "-userdb", " SYSDBA",
                         "-passdb", "masterkey", "-reloadtime", "1"});
    {
        TDBConnection c;
        ASSERT_TRUE(c.Connection()->Connected());
        EXPECT_EQ(test::Scalar(*c.Connection(), "SELECT COUNT(*) FROM QOR_PONTOENTRADA"), "0");
    }
    SetProcessArguments({"quorvaneservice", "-pathdb", db.path() + ".nada", "-userdb", "SYSDBA",
                         "-passdb", "masterkey", "-reloadtime", "1"});
    // A path that does not exist surfaces as the driver's `EDatabaseError` from the constructor.
    EXPECT_THROW(TDBConnection(), EDatabaseError);
    // Without user, password and reload time the constructor throws `EParametros` and prints its
    // usage text to stdout, which is captured so the test output stays quiet.
    SetProcessArguments({"quorvaneservice", "-pathdb", db.path()});
    testing::internal::CaptureStdout();  // the usage text
    EXPECT_THROW(TDBConnection(), EParametros);
    testing::internal::GetCapturedStdout();
    // Resets the process arguments so later tests do not inherit this database's path.
    SetProcessArguments(std::vector<std::string>{"test"});
}

}  // namespace
}  // namespace qv
