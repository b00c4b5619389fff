// Scripts working on the ERP database and on datasets through the database and dataset
// routines, on a real embedded database.
#include <gtest/gtest.h>

#include <string>

#include "data/factory_dao.h"
#include "db/sql_connection.h"
#include "routines/rotinas_script.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using test::RodarPA;

// Each test gets its own embedded database and a connection opened on it through Abrir. TearDown
// destroys the DAO factory singleton, so no factory instance outlives the test's connection.
class RotinasDadosScript : public ::testing::Test {
protected:
    // The setup SQL runs through isql before the connection opens, so the tables and rows exist
    // before any script sees the database. Each test calls this once, before RodarPA.
    void Abrir(const std::string& preparo) {
        db.Isql(preparo);
        conn.Params = db.ConnectionParams();
        conn.Open();
    }
    void TearDown() override { TQor_FactoryDAO::DestruirInstancia(); }

    test::FirebirdDb db;
    TSQLConnection conn;
};

TEST_F(RotinasDadosScript, KeysTransactionsAndQueries) {
    // The company row and the CDEMPRESA_FISICA parameter row are the setup that GerarPrimaryKey
    // runs against when it fills the key and the code columns.
    Abrir(
        "CREATE TABLE PEDIDO (PK_PEDIDO INTEGER, CODIGO VARCHAR(20), SEQ_COUNT INTEGER, "
        "CDEMPRESA_FISICA INTEGER);"
        "CREATE GENERATOR GEN_PEDIDO; SET GENERATOR GEN_PEDIDO TO 56;"
        "INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (1);"
        "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', '1');");
    // The exported query file lands here. Trocar replaces %DIR% with this path before the script
    // compiles.
    test::TempDir dir;
    // The script inserts and rolls back, then inserts and commits, which prints 157 and then 158.
    // It reads the committed row back and runs an empty query, whose Eof is TRUE, and exports that
    // query. Last, it inserts a third time (159) inside a transaction it never finishes.
    auto r = RodarPA(test::Trocar(R"(
var Q: TSQLQuery; C: TClientDataSet;
procedure Inserir;
begin
  Q := PrepararQuery;
  Q.SQL.Add('INSERT INTO PEDIDO (PK_PEDIDO, CODIGO, SEQ_COUNT, CDEMPRESA_FISICA)');
  Q.SQL.Add('VALUES (:PK_PEDIDO, :CODIGO, :SEQ_COUNT, :CDEMPRESA_FISICA)');
  WriteLn(GerarPrimaryKey(Q, 'PEDIDO', 'PK_PEDIDO', 'CODIGO'));
  ExecutarOperacao(Q);
  Q.Free;
end;
begin
  IniciarTransacao;
  Inserir;
  WriteLn(VerificarTransacaoAberta);
  FinalizarTransacao(FALSE);
  IniciarTransacao;
  Inserir;
  FinalizarTransacao(TRUE);
  WriteLn(VerificarTransacaoAberta);
  Q := PrepararQuery;
  Q.SQL.Add('SELECT PK_PEDIDO, CODIGO FROM PEDIDO');
  C := ExecutarConsultaCDS(Q);
  WriteLn(C.RecordCount, ' ', C.FieldByName('CODIGO').AsString);
  C.Free;
  Q := PrepararQuery;
  Q.SQL.Add('SELECT CODIGO FROM PEDIDO WHERE 1 = 0');
  ExecutarConsulta(Q);
  WriteLn(Q.Eof);
  ExportarQuery(Q, '%DIR%\consulta.sql');
  Q.Free;
  IniciarTransacao;
  Inserir;
end.)",
                                  "%DIR%", dir.path().string()),
                     &conn);
    // Any script error stops the test before the output checks, and the output gathered so far is
    // printed to show where the script got to.
    ASSERT_EQ(r.erro, "") << r.saida;
    // The first key was rolled back; the generator had moved on.
    EXPECT_EQ(r.saida, "157\nTRUE\n158\nFALSE\n1 1.58\nTRUE\n159\n");
    // The exported file holds the query's SQL text, so the WHERE clause must appear in it
    // verbatim.
    const std::string exportado = test::ReadFile(dir.path().string() + "/consulta.sql");
    EXPECT_NE(exportado.find("WHERE 1 = 0"), std::string::npos) << exportado;
    // The transaction the script left open was rolled back at the end of the run.
    TQor_FactoryDAO::DestruirInstancia();
    // The count is read through a separate isql process, so it only sees committed data. It must
    // find the single committed row and not the row from the transaction the script left open.
    conn.Close();
    EXPECT_NE(db.Isql("SELECT COUNT(*) FROM PEDIDO;").find("1"), std::string::npos);
}

TEST_F(RotinasDadosScript, DatasetRoutines) {
    Abrir(
        "CREATE TABLE VENDA (ID INTEGER, CLIENTE VARCHAR(10), VALOR NUMERIC(15,2), "
        "STATUS CHAR(1));"
        "INSERT INTO VENDA VALUES (1, 'A', 10, 'P');"
        "INSERT INTO VENDA VALUES (2, 'B', 20, 'F');"
        "INSERT INTO VENDA VALUES (3, 'A', 30.5, 'P');");
    // Trace of the expected output. The sum over STATUS P is 10 + 30.5, shown as 40,5. The CLIENTE
    // values collapse to A,B, and the next ID is 3 + 1 = 4. Setting STATUS to F for client A
    // through the clone empties the origin's P-filtered view, and CDSLimpar empties both. After
    // CDSCopiarColunas, N holds only V's current record (ID 1, A). The locate is case-sensitive,
    // so 'b' fails and 'B' succeeds.
    auto r = RodarPA(R"(
var V, N, Cl, Dist: TClientDataSet; Q: TSQLQuery;
begin
  Q := PrepararQuery;
  Q.SQL.Add('SELECT ID, CLIENTE, VALOR, STATUS FROM VENDA ORDER BY ID');
  V := CDSCriar;
  CDSUnirQuery(V, Q);
  Q.Free;
  WriteLn(FloatToStr(CDSSomarCampo(V, 'SUM(VALOR)', 'STATUS = ''P''')));
  WriteLn(CDSRetornarValores(V, 'CLIENTE', ',', ''));
  WriteLn(CDSRetornarProximaSequencia(V, 'ID'));
  Dist := CDSDistinct(V, 'CLIENTE', '');
  WriteLn(Dist.RecordCount, ' ', Dist.FieldByName('OCORRENCIAS').AsInteger);
  Dist.Free;

  CDSFiltrar(V, 'STATUS = ''P''');
  CDSGerarClone(V, Cl);
  WriteLn(V.RecordCount, ' ', Cl.RecordCount);
  CDSAplicarValorCampo(Cl, 'STATUS', 'F', 'CLIENTE = ''A''');
  WriteLn(V.RecordCount);
  CDSLimpar(V);
  WriteLn(V.RecordCount, ' ', Cl.RecordCount);
  Cl.Free;

  Q := PrepararQuery;
  Q.SQL.Add('SELECT ID, CLIENTE, VALOR, STATUS FROM VENDA ORDER BY ID');
  V.Free;
  V := ExecutarConsultaCDS(Q);
  N := CDSCriar;
  CDSAdicionarCDS(V, N, 'VALOR > 15', FALSE);
  WriteLn(N.Active);
  CDSAdicionarCDS(V, N, 'VALOR > 15', TRUE);
  WriteLn(N.RecordCount);
  CDSCopiarColunas(V, N);
  CDSAdicionarRegistro(V, N, TRUE);
  WriteLn(N.RecordCount, ' ', N.FieldByName('CLIENTE').AsString);
  CDSCopiar(V, N);
  WriteLn(N.RecordCount);
  WriteLn(CDSLocalizarRegistro(N, 'CLIENTE', 'b'), ' ', CDSLocalizarRegistro(N, 'CLIENTE', 'B'),
    ' ', N.FieldByName('ID').AsInteger);
  CDSAdicionarIndice(N, 'STATUS', FALSE);
  N.First;
  WriteLn(N.FieldByName('ID').AsInteger);
  CDSFiltrar(N, 'ID = 2');
  WriteLn(CDSGerarHTML(N));
  N.Free;
  V.Free;
end.)",
                     &conn);
    ASSERT_EQ(r.erro, "") << r.saida;
    // Numbers print with a comma as the decimal sign, in FloatToStr and in the HTML cell 20,00.
    EXPECT_EQ(r.saida,
              "40,5\n"
              "A,B\n"
              "4\n"
              "2 2\n"
              "2 3\n"  // the clone does not take the origin's filter
              "0\n"    // the records changed through the clone left the origin's view
              "0 0\n"
              "FALSE\n"  // a dataset never created gets nothing without CriarColunas
              "2\n"
              "1 A\n"
              "3\n"
              "FALSE TRUE 2\n"
              "2\n"  // the only F comes first by STATUS
              "<table border = \"1\"><tr><td><b>ID</b></td><td><b>CLIENTE</b></td><td><b>VALOR"
              "</b></td><td><b>STATUS</b></td></tr><tr><td><center>2</center></td><td><center>B"
              "</center></td><td><center>20,00</center></td><td><center>F</center></td></tr>"
              "</table>\n");
}

TEST_F(RotinasDadosScript, DatasetErrorsCarryTheRoutineEvent) {
    Abrir("");
    // A nil dataset passed to CDSDistinct must fail with a message that names the routine's event.
    auto r = RodarPA("begin CDSDistinct(nil, 'X', ''); end.", &conn);
    EXPECT_NE(r.erro.find("TQor_Rotinas_Utilitario.CDSDistinct"), std::string::npos) << r.erro;
    // A nil dataset passed to CDSSomarCampo is not an error and sums to 0.
    r = RodarPA("begin WriteLn(FloatToStr(CDSSomarCampo(nil, 'SUM(X)', ''))); end.", &conn);
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida, "0\n");
}

}  // namespace
}  // namespace qv
