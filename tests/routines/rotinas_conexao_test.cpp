/*
 * Tests the connection routines a script calls: preparing and running queries, generating
 * composite primary keys, beginning and ending transactions, copying a result into a client
 * dataset, and exporting a statement. Each test builds its database through isql first and only
 * then opens a TSQLConnection on it and sets that connection on the thread's TQor_FactoryDAO,
 * which the routines work through. TearDown destroys the factory, and that also rolls back any
 * transaction a test left open. The key cases each get their own database, and the factory is
 * destroyed between them.
 */
#include "routines/rotinas_conexao.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/factory_dao.h"
#include "dataset/client_dataset.h"
#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using test::FirebirdDb;

// The target table: GerarPrimaryKey fills its key, its code, its sequence and its company columns.
const char* kPedido =
    "CREATE TABLE PEDIDO (PK_PEDIDO INTEGER, CODIGO VARCHAR(20), SEQ_COUNT INTEGER, "
    "CDEMPRESA_FISICA INTEGER);";

// Inserts the company and the CDEMPRESA_FISICA parameter that holds its code; for example, 12
// stores '12'.
std::string Empresa(int codigo) {
    const std::string c = std::to_string(codigo);
    return "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (" + c +
           ", 'Loja'); INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES "
           "('CDEMPRESA_FISICA', '" +
           c + "');";
}

// The thread's factory on a fresh ERP database with a PEDIDO table, as a run sets it up.
// isql prepares the database before this process opens it (the embedded engine admits one
// process at a time).
class RotinasConexaoTest : public ::testing::Test {
protected:
    void TearDown() override { TQor_FactoryDAO::DestruirInstancia(); }

    // The preparo SQL is appended to the table creation and run in a single isql call. Only after
    // that does conn open and the factory point at it.
    void Abrir(const std::string& preparo = "") {
        db.Isql(kPedido + preparo);
        conn.Params = db.ConnectionParams();
        conn.Open();
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    }
    std::unique_ptr<TSQLQuery> Insercao() {
        // An insert whose parameter names match the key columns, so GerarPrimaryKey can fill all
        // four of them.
        std::unique_ptr<TSQLQuery> q(rotinas.PrepararQuery());
        q->SQL().Add(
            "INSERT INTO PEDIDO (PK_PEDIDO, CODIGO, SEQ_COUNT, CDEMPRESA_FISICA) "
            "VALUES (:PK_PEDIDO, :CODIGO, :SEQ_COUNT, :CDEMPRESA_FISICA)");
        return q;
    }
    // tabela is concatenated as it is, so callers may append a WHERE clause.
    int Contar(const std::string& tabela) {
        std::unique_ptr<TSQLQuery> q(rotinas.PrepararQuery());
        q->SQL().Add("SELECT COUNT(*) FROM " + tabela);
        rotinas.ExecutarConsulta(q.get());
        return q->Fields(0).AsInteger();
    }

    FirebirdDb db;
    TSQLConnection conn;
    TQor_Rotinas_Conexao rotinas;
};

// The key is the company's digits followed by the sequence's digits, and the code is
// "company.sequence". The sequence is the generator's next value, or the largest SEQ_COUNT plus 1
// when there is no generator. Examples: generator 56 and company 1 give 157 and "1.57"; values 7
// and 3 give 8, so company 2 gets 28; a missing company counts as 0, giving 9 and "0.9".
TEST_F(RotinasConexaoTest, GerarPrimaryKeyComposesCompanyAndSequence) {
    struct Caso {
        const char* nome;
        int empresa;          // 0: the ERP parameter is missing
        const char* preparo;  // SQL run before the call
        int chave;
        const char* codigo;
        int sequencia;
    };
    const Caso casos[] = {
        {"generator", 1, "CREATE GENERATOR GEN_PEDIDO; SET GENERATOR GEN_PEDIDO TO 56;", 157,
         "1.57", 57},
        {"two-digit company", 12, "CREATE GENERATOR GEN_PEDIDO; SET GENERATOR GEN_PEDIDO TO 4;",
         125, "12.5", 5},
        {"no generator, empty table", 3, "", 31, "3.1", 1},
        {"no generator, largest SEQ_COUNT", 2,
         "INSERT INTO PEDIDO (SEQ_COUNT) VALUES (7); INSERT INTO PEDIDO (SEQ_COUNT) VALUES (3);",
         28, "2.8", 8},
        {"company missing", 0, "CREATE GENERATOR GEN_PEDIDO; SET GENERATOR GEN_PEDIDO TO 8;", 9,
         "0.9", 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new database and connection for each case. The factory is destroyed at the end of each
        // loop pass, so the next SetConnection goes to a new factory.
        FirebirdDb fresh;
        fresh.Isql(kPedido + (c.empresa ? Empresa(c.empresa) : "") + c.preparo);
        TSQLConnection outra;
        outra.Params = fresh.ConnectionParams();
        outra.Open();
        TQor_FactoryDAO::GetInstancia()->SetConnection(&outra);

        auto q = Insercao();
        EXPECT_EQ(rotinas.GerarPrimaryKey(q.get(), "PEDIDO", "PK_PEDIDO", "CODIGO"), c.chave);
        EXPECT_EQ(q->ParamByName("PK_PEDIDO").AsLargeInt(), c.chave);
        EXPECT_EQ(q->ParamByName("CODIGO").AsString(), c.codigo);
        EXPECT_EQ(q->ParamByName("SEQ_COUNT").AsLargeInt(), c.sequencia);
        EXPECT_EQ(q->ParamByName("CDEMPRESA_FISICA").AsLargeInt(), c.empresa);
        rotinas.ExecutarOperacao(q.get());  // the script's own insert stores the key
        TQor_FactoryDAO::DestruirInstancia();
    }
}

TEST_F(RotinasConexaoTest, GerarPrimaryKeyWithoutParametersStillMovesTheGenerator) {
    Abrir(Empresa(1) + "CREATE GENERATOR GEN_PEDIDO;");
    std::unique_ptr<TSQLQuery> q(rotinas.PrepararQuery());
    q->SQL().Add("SELECT COUNT(*) FROM PEDIDO");
    // The query has none of the key parameters, yet each call still advances the generator, from 0
    // to 1 and then 2, giving 11 and 12 for company 1.
    EXPECT_EQ(rotinas.GerarPrimaryKey(q.get(), "PEDIDO", "PK_PEDIDO", "CODIGO"), 11);
    EXPECT_EQ(rotinas.GerarPrimaryKey(q.get(), "PEDIDO", "PK_PEDIDO", "CODIGO"), 12);
}

TEST_F(RotinasConexaoTest, GerarPrimaryKeyFailsWhenTheKeyDoesNotFitAnInteger) {
    // The generator's next value is 123456789, and company 10 makes the key 10123456789. That is
    // above the 32-bit integer maximum of 2147483647, so the call fails, and the error names the
    // routine.
    Abrir(Empresa(10) + "CREATE GENERATOR GEN_PEDIDO; SET GENERATOR GEN_PEDIDO TO 123456788;");
    auto q = Insercao();
    try {
        rotinas.GerarPrimaryKey(q.get(), "PEDIDO", "PK_PEDIDO", "CODIGO");
        FAIL() << "no error";
    } catch (const TQor_ExceptionCompilador& e) {
        EXPECT_NE(std::string(e.what()).find("Evento: TQor_Rotinas_Conexao.GerarPrimaryKey\r\n"
                                             "Erro: '10123456789' não é um valor inteiro válido"),
                  std::string::npos)
            << e.what();
    }
    // A table name that is no plain identifier never reaches the SQL text.
    EXPECT_THROW(rotinas.GerarPrimaryKey(q.get(), "PEDIDO; DROP TABLE PEDIDO", "PK", "C"),
                 TQor_ExceptionCompilador);
}

TEST_F(RotinasConexaoTest, TransactionsBegunCommittedAndRolledBack) {
    Abrir();
    // Inserts a full row through the routines, so it runs inside whatever transaction is open.
    auto inserir = [&](int pk) {
        auto q = Insercao();
        q->ParamByName("PK_PEDIDO").AsInteger(pk);
        q->ParamByName("CODIGO").AsString("x");
        q->ParamByName("SEQ_COUNT").AsInteger(pk);
        q->ParamByName("CDEMPRESA_FISICA").AsInteger(1);
        rotinas.ExecutarOperacao(q.get());
    };
    EXPECT_FALSE(rotinas.VerificarTransacaoAberta());
    rotinas.IniciarTransacao();
    EXPECT_TRUE(rotinas.VerificarTransacaoAberta());
    inserir(1);
    // false rolls back, so the row with key 1 is gone.
    rotinas.FinalizarTransacao(false);
    EXPECT_FALSE(rotinas.VerificarTransacaoAberta());
    EXPECT_EQ(Contar("PEDIDO"), 0);

    rotinas.IniciarTransacao();
    inserir(2);
    rotinas.IniciarTransacao();  // the open one is rolled back first
    inserir(3);
    rotinas.FinalizarTransacao(true);
    // Only row 3 was committed; row 2 went with the transaction that the second IniciarTransacao
    // rolled back.
    EXPECT_EQ(Contar("PEDIDO WHERE PK_PEDIDO = 3"), 1);
    EXPECT_EQ(Contar("PEDIDO WHERE PK_PEDIDO = 2"), 0);

    // Finishing when no transaction is open throws.
    EXPECT_THROW(rotinas.FinalizarTransacao(true), EDatabaseError);

    // A transaction left open is rolled back when the run releases the thread's factory.
    rotinas.IniciarTransacao();
    inserir(4);
    // A new factory on the same connection is needed to check that row 4 was rolled back.
    TQor_FactoryDAO::DestruirInstancia();
    TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    EXPECT_EQ(Contar("PEDIDO WHERE PK_PEDIDO = 4"), 0);
}

TEST_F(RotinasConexaoTest, ExecutarConsultaCDSCopiesRowsAndTakesTheQuery) {
    Abrir("INSERT INTO PEDIDO (PK_PEDIDO, CODIGO) VALUES (11, '1.1');");
    std::unique_ptr<TSQLQuery> q(rotinas.PrepararQuery());
    q->SQL().Add("SELECT PK_PEDIDO, CODIGO FROM PEDIDO");
    // The routine takes ownership of the query, so the pointer is released. It returns an open
    // dataset holding the copied rows, and its fields are not Required.
    std::unique_ptr<TClientDataSet> cds(rotinas.ExecutarConsultaCDS(q.release()));
    ASSERT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldByName("CODIGO").AsString(), "1.1");
    EXPECT_FALSE(cds->FieldByName("PK_PEDIDO").Required());

    std::unique_ptr<TSQLQuery> vazio(rotinas.PrepararQuery());
    vazio->SQL().Add("SELECT PK_PEDIDO, CODIGO FROM PEDIDO WHERE 1 = 0");
    // An empty result still gives an active dataset with both columns.
    std::unique_ptr<TClientDataSet> nada(rotinas.ExecutarConsultaCDS(vazio.release()));
    EXPECT_TRUE(nada->Active());
    EXPECT_TRUE(nada->IsEmpty());
    EXPECT_EQ(nada->FieldCount(), 2);

    // The query is freed also when the statement fails (the leak check sees it otherwise).
    std::unique_ptr<TSQLQuery> ruim(rotinas.PrepararQuery());
    ruim->SQL().Add("SELECT X FROM TABELA_QUE_NAO_EXISTE");
    try {
        // The error names UnirQueryCDS; the delete would free the dataset if the call returned
        // one, before FAIL runs.
        delete rotinas.ExecutarConsultaCDS(ruim.release());
        FAIL() << "no error";
    } catch (const TQor_ExceptionCompilador& e) {
        EXPECT_NE(std::string(e.what()).find("UnirQueryCDS"), std::string::npos) << e.what();
    }
}

TEST_F(RotinasConexaoTest, ExportarQueryWritesTheStatementAndParameters) {
    Abrir();
    test::TempDir dir;
    auto q = Insercao();
    q->ParamByName("CODIGO").AsString("1.57");
    // The sql subfolder does not exist in the new TempDir, so the file's presence afterwards shows
    // ExportarQuery created the folder. The file holds the statement and the parameter values.
    rotinas.ExportarQuery(q.get(), dir.path().string() + "/sql/pedido.sql");
    const std::string texto = test::ReadFile(dir.path().string() + "/sql/pedido.sql");
    EXPECT_NE(texto.find("INSERT INTO PEDIDO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("1.57"), std::string::npos) << texto;
}

TEST_F(RotinasConexaoTest, NilQueryIsAClearError) {
    Abrir();
    // A null query throws EDatabaseError, both for a query and for an operation.
    EXPECT_THROW(rotinas.ExecutarConsulta(nullptr), EDatabaseError);
    EXPECT_THROW(rotinas.ExecutarOperacao(nullptr), EDatabaseError);
}

}  // namespace
}  // namespace qv
