#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/exception.h"
#include "support/db_test_util.h"

namespace qv {
namespace {

using test::Connect;
using test::FirebirdDb;
using test::Scalar;

TEST(SqlConnection, WrongPathRaisesFirebirdsOwnMessage) {
    TSQLConnection c;
    c.Params = {"DataBase=/nonexistent/folder/x.fdb", "User_Name=SYSDBA", "Password=masterkey"};
    try {
        c.Open();
        FAIL() << "opened a database that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/x.fdb"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST(SqlConnection, SessionUsesDialect3Latin1AndWaitingReadCommitted) {
    FirebirdDb db;
    auto c = Connect(db);
    // Dialect 3: integer division stays integer (dialect 1 would give 0.5).
    EXPECT_EQ(Scalar(*c, "SELECT 1/2 FROM RDB$DATABASE"), "0");
    EXPECT_EQ(Scalar(*c,
                     "SELECT MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS "
                     "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              "21");  // ISO8859_1
    // 2 = read committed, record version; -1 = wait for locks without a time limit.
    c->StartTransaction();
    EXPECT_EQ(Scalar(*c,
                     "SELECT MON$ISOLATION_MODE || '/' || MON$LOCK_TIMEOUT "
                     "FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
              "2/-1");
    c->Rollback();
}

TEST(SqlConnection, ExplicitTransactionsCommitAndRollBack) {
    FirebirdDb db;
    auto a = Connect(db);
    auto b = Connect(db);
    EXPECT_FALSE(a->InTransaction());

    a->StartTransaction();
    a->ExecuteDirect("INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (1)");
    EXPECT_EQ(Scalar(*b, "SELECT COUNT(*) FROM BA_EMPRESA"), "0");  // not yet committed
    a->Rollback();
    EXPECT_FALSE(a->InTransaction());
    EXPECT_EQ(Scalar(*b, "SELECT COUNT(*) FROM BA_EMPRESA"), "0");

    TDBXTransaction* tx = a->BeginTransaction();  // begun by other code: still reported
    EXPECT_TRUE(a->InTransaction());
    a->ExecuteDirect("INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (2)");
    a->CommitFreeAndNil(tx);
    EXPECT_EQ(tx, nullptr);
    EXPECT_EQ(Scalar(*b, "SELECT COUNT(*) FROM BA_EMPRESA"), "1");

    // Outside a transaction a command commits at once.
    a->ExecuteDirect("INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (3)");
    EXPECT_EQ(Scalar(*b, "SELECT COUNT(*) FROM BA_EMPRESA"), "2");

    EXPECT_THROW(a->Commit(), EDatabaseError);
    TDBXTransaction* none = nullptr;
    EXPECT_THROW(a->RollbackFreeAndNil(none), EDatabaseError);
}

TEST(SqlConnection, WriterWaitsForTheLockHolderInsteadOfFailing) {
    FirebirdDb db;
    auto a = Connect(db);
    auto b = Connect(db);
    a->ExecuteDirect("INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'x')");
    a->StartTransaction();
    a->ExecuteDirect("UPDATE BA_EMPRESA SET FANTASIA = 'a' WHERE CDEMPRESA = 1");

    std::atomic<bool> done{false};
    std::string error;
    std::thread t([&] {
        try {
            b->ExecuteDirect("UPDATE BA_EMPRESA SET FANTASIA = 'b' WHERE CDEMPRESA = 1");
        } catch (const std::exception& e) { error = e.what(); }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the second writer did not wait: " << error;
    // Rolling back frees the row; the waiting update then goes through.
    a->Rollback();
    t.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(Scalar(*a, "SELECT FANTASIA FROM BA_EMPRESA"), "b");
}

TEST(SqlConnection, CommitClosesCursorsOpenedInTheTransaction) {
    FirebirdDb db;
    auto c = Connect(db);
    c->StartTransaction();
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT 1 FROM RDB$DATABASE");
    q.Open();
    c->Commit();
    EXPECT_FALSE(q.Active());
    q.Open();  // reopens on its own transaction
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST(SqlConnection, QueryOutlivingItsConnectionIsDetached) {
    FirebirdDb db;
    auto c = Connect(db);
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT 1 FROM RDB$DATABASE");
    q.Open();
    c.reset();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.SQLConnection(), nullptr);
    EXPECT_THROW(q.Open(), EDatabaseError);
}

// A statement that runs for minutes: a four-way cross join of a system table of hundreds of
// rows.
constexpr const char* kConsultaLonga =
    "SELECT COUNT(*) FROM RDB$TYPES A CROSS JOIN RDB$TYPES B CROSS JOIN RDB$TYPES C CROSS JOIN "
    "RDB$TYPES D";

// Another thread stops a connection's work: the statement running on it fails at once, and so
// does whatever the owner tries next; its transaction is rolled back, not committed.
TEST(SqlConnection, CancelStopsTheRunningStatementAndEveryLaterOne) {
    FirebirdDb db;
    auto c = Connect(db);
    auto outra = Connect(db);
    c->StartTransaction();
    c->ExecuteDirect("INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (1)");
    std::thread cancelar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        c->CancelStatements();
    });
    const auto inicio = std::chrono::steady_clock::now();
    std::string erro;
    try {
        Scalar(*c, kConsultaLonga);
    } catch (const EDatabaseError& e) { erro = e.what(); }
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    cancelar.join();
    EXPECT_EQ(erro, "operation was cancelled");
    EXPECT_LT(duracao, std::chrono::seconds(3));
    EXPECT_TRUE(c->Cancelled());

    for (const char* sql : {"SELECT 1 FROM RDB$DATABASE",
                            "INSERT INTO BA_EMPRESA (CDEMPRESA) "
                            "VALUES (2)"}) {
        SCOPED_TRACE(sql);
        erro.clear();
        try {
            TSQLQuery q(c.get());
            q.SQL().Add(sql);
            q.ExecSQL();
        } catch (const EDatabaseError& e) { erro = e.what(); }
        EXPECT_EQ(erro, "operation was cancelled");
    }
    EXPECT_THROW(c->Commit(), EDatabaseError);
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(Scalar(*outra, "SELECT COUNT(*) FROM BA_EMPRESA"), "0");
    c->Close();
    EXPECT_FALSE(c->Connected());
}

// A cursor being read stops at its next fetch; a cancel between statements stops the next one.
TEST(SqlConnection, CancelBetweenStatementsStopsTheNextFetchOrStatement) {
    FirebirdDb db;
    auto c = Connect(db);
    TSQLQuery q(c.get());
    q.SQL().Add("SELECT RDB$TYPE_NAME FROM RDB$TYPES");
    q.Open();
    q.Next();
    c->CancelStatements();
    EXPECT_THROW(q.Next(), EDatabaseError);
    q.Close();
    EXPECT_THROW(Scalar(*c, "SELECT 1 FROM RDB$DATABASE"), EDatabaseError);
}

// The cancelling thread may run while the owner opens and closes the attachment.
TEST(SqlConnection, CancelIsSafeWhileTheConnectionOpensAndCloses) {
    FirebirdDb db;
    TSQLConnection c;
    c.Params = db.ConnectionParams();
    std::atomic<bool> fim{false};
    std::thread cancelar([&] {
        while (!fim.load()) c.CancelStatements();
    });
    for (int i = 0; i < 20; ++i) {
        c.Open();
        c.Close();
    }
    fim = true;
    cancelar.join();
    EXPECT_FALSE(c.Connected());
    EXPECT_THROW(Scalar(c, "SELECT 1 FROM RDB$DATABASE"), EDatabaseError);
}

}  // namespace
}  // namespace qv
