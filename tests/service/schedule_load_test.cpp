// Task reloads against a real embedded database, situation by situation.
#include "service/schedule_load.h"

#include <gtest/gtest.h>

#include "platform/process_args.h"
#include "service/thread_generic.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// A thread whose `Execute` does nothing; passing its address to `SetThread` is enough to make a
// task count as running.
class ThreadParada : public TGenericThread {
protected:
    void Execute() override {}
};

class TScheduleLoadTest : public testing::Test {
protected:
    void SetUp() override {
        // Each reload reads the connection settings from the process arguments, so they point at
        // this test's database.
        SetProcessArguments({"quorvaneservice", "-pathdb", db_.path(), "-userdb",
                             test::FirebirdDb::user(), "-passdb", test::FirebirdDb::password(),
                             "-reloadtime", "1"});
        // Expected result of a first reload: program 1 with rows 11 and 12 (13 is inactive), and
        // program 5 with periodic row 51. Program 2 is inactive, program 3 has type 2, and program
        // 4 has no rows.
        db_.Isql(
            "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
            "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (1, '010', 'Envio diário', 'v1', 1, "
            "'A');\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (2, '020', 'Inativo', 'x', 1, 'I', NULL, NULL, "
            "NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (3, '030', 'Tela do ERP', 'x', 2, 'A', NULL, "
            "NULL, NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (4, '040', 'Sem agenda', 'x', 1, 'A', NULL, "
            "NULL, NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA VALUES (5, '050', 'Backup', 'b1', 1, 'A', NULL, NULL, "
            "NULL);\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "HORA, MINUTO, STATUS) VALUES (11, 1, 0, '8', '30', 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "HORA, MINUTO, STATUS) VALUES (12, 1, 0, '9', '15', 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "STATUS) VALUES (13, 1, 0, 'I');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "STATUS) VALUES (21, 2, 0, 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "STATUS) VALUES (31, 3, 0, 'A');\n"
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "HORA, MINUTO, STATUS) VALUES (51, 5, 1, '1', '0', 'A');\n");
    }
    void TearDown() override {
        // Both vectors own their tasks, so any task a test leaves behind is deleted here.
        for (TTaskTime* t : lista_) delete t;
        for (TTaskTime* t : pendentes_) delete t;
    }
    // Every reload builds a fresh `TScheduleLoad` over the same memory file and reconciles into
    // the same two vectors, as the service does between reloads.
    void Recarregar() { TScheduleLoad(memoria_).GetTaskTimes(lista_, pendentes_); }
    // The program keys of a list, in order.
    static std::vector<int> Chaves(const std::vector<TTaskTime*>& lista) {
        std::vector<int> v;
        for (TTaskTime* t : lista) v.push_back(t->Dto().PkPontoEntrada());
        return v;
    }
    static std::vector<int> Linhas(const TTaskTime& t) {
        std::vector<int> v;
        for (const auto& a : t.DtoAgenda()) v.push_back(a->PkPontoEntrada_Agenda());
        return v;
    }

    test::FirebirdDb db_;
    test::TempDir dir_;
    std::shared_ptr<TArquivoMemoria> memoria_ =
        std::make_shared<TArquivoMemoria>(dir_.file("quorvaneservice.mem"));
    std::vector<TTaskTime*> lista_, pendentes_;
    ThreadParada rodando_;
};

TEST_F(TScheduleLoadTest, FirstReloadCreatesTasksOfActiveProgramsWithRows) {
    Recarregar();
    ASSERT_EQ(Chaves(lista_), (std::vector<int>{1, 5}));
    EXPECT_TRUE(pendentes_.empty());
    const TTaskTime& t = *lista_[0];
    // A task created by this reload is reported as new.
    EXPECT_TRUE(t.TaskNova());
    EXPECT_EQ(t.Dto().DsPontoEntrada(), "010 - Envio diário");
    EXPECT_EQ(t.Dto().Codigo_Fonte(), "v1");
    EXPECT_EQ(Linhas(t), (std::vector<int>{11, 12}));
    const auto& a = *t.DtoAgenda()[1];
    EXPECT_EQ(a.Tipo(), TTipoAgenda::Agendado);
    EXPECT_EQ(a.FkPontoEntrada(), 1);
    EXPECT_EQ(a.Hora(), "9");
    EXPECT_EQ(a.Minuto(), "15");
    EXPECT_EQ(t.DtoAgenda()[0]->Mes(), "*");
}

TEST_F(TScheduleLoadTest, IdleTaskIsUpdatedInPlace) {
    Recarregar();
    TTaskTime* tarefa = lista_[0];
    // Computes a next run first, so the reload has to keep the idle task's state rather than
    // rebuild it.
    tarefa->CalcularProximaExecucao();
    db_.Isql(
        "UPDATE QOR_PONTOENTRADA SET CODIGO_FONTE = 'v2', DSPONTOENTRADA = 'Envio' WHERE "
        "PKPONTOENTRADA = 1;\n"
        "DELETE FROM QOR_PONTOENTRADA_AGENDA WHERE PKPONTOENTRADA_AGENDA = 11;\n"
        "UPDATE QOR_PONTOENTRADA_AGENDA SET MINUTO = '20' WHERE PKPONTOENTRADA_AGENDA = 12;\n"
        "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
        "STATUS) VALUES (14, 1, 0, 'A');\n");
    Recarregar();
    ASSERT_EQ(Chaves(lista_), (std::vector<int>{1, 5}));
    // The same object is kept. Its program text and description are refreshed, row 11 is dropped,
    // row 12 gets its new minute and row 14 is added, giving rows 12 and 14.
    EXPECT_EQ(lista_[0], tarefa);
    EXPECT_FALSE(tarefa->TaskNova());  // a row survived: not new, not reported again
    EXPECT_EQ(tarefa->Dto().Codigo_Fonte(), "v2");
    EXPECT_EQ(tarefa->Dto().DsPontoEntrada(), "010 - Envio");
    EXPECT_EQ(Linhas(*tarefa), (std::vector<int>{12, 14}));
    EXPECT_EQ(tarefa->DtoAgenda()[0]->Minuto(), "20");

    // Every row replaced by new ones: the task starts afresh.
    db_.Isql(
        "DELETE FROM QOR_PONTOENTRADA_AGENDA WHERE FKPONTOENTRADA = 1;\n"
        "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
        "HORA, MINUTO, STATUS) VALUES (15, 1, 1, '0', '5', 'A');\n");
    Recarregar();
    EXPECT_EQ(lista_[0], tarefa);
    // No row of the earlier set survived, so the kept object is marked new again.
    EXPECT_TRUE(tarefa->TaskNova());
    EXPECT_EQ(Linhas(*tarefa), (std::vector<int>{15}));
}

TEST_F(TScheduleLoadTest, RunningTaskIsLeftAloneAndParkedWhenItsProgramGoes) {
    Recarregar();
    // The task now counts as running, so the next reload must not touch its program text or rows.
    lista_[0]->SetThread(&rodando_);
    db_.Isql(
        "UPDATE QOR_PONTOENTRADA SET CODIGO_FONTE = 'v2' WHERE PKPONTOENTRADA = 1;\n"
        "DELETE FROM QOR_PONTOENTRADA_AGENDA WHERE PKPONTOENTRADA_AGENDA = 11;\n");
    Recarregar();
    EXPECT_EQ(lista_[0]->Dto().Codigo_Fonte(), "v1");
    EXPECT_EQ(Linhas(*lista_[0]), (std::vector<int>{11, 12}));

    // Deactivated: the running task is parked, the idle one freed.
    db_.Isql("UPDATE QOR_PONTOENTRADA SET STATUS = 'I';\n");
    TTaskTime* parada = lista_[0];
    Recarregar();
    EXPECT_TRUE(lista_.empty());
    ASSERT_EQ(pendentes_, std::vector<TTaskTime*>{parada});

    // Active again while the parked run goes on: a new task, the parked one untouched.
    db_.Isql("UPDATE QOR_PONTOENTRADA SET STATUS = 'A' WHERE PKPONTOENTRADA = 1;\n");
    Recarregar();
    ASSERT_EQ(Chaves(lista_), std::vector<int>{1});
    // The reactivated program gets a new task object, while the parked one stays in `pendentes_`.
    EXPECT_NE(lista_[0], parada);
    EXPECT_EQ(pendentes_, std::vector<TTaskTime*>{parada});

    // The run ended: the first reload after frees the parked task.
    parada->SetThread(nullptr);
    Recarregar();
    EXPECT_TRUE(pendentes_.empty());
    EXPECT_EQ(Chaves(lista_), std::vector<int>{1});
}

TEST_F(TScheduleLoadTest, ProgramLosingItsRowsOrUnreachableDatabase) {
    Recarregar();
    // Program 5's only row goes inactive, so its task drops out although the program is still
    // active.
    db_.Isql("UPDATE QOR_PONTOENTRADA_AGENDA SET STATUS = 'I' WHERE FKPONTOENTRADA = 5;\n");
    Recarregar();
    EXPECT_EQ(Chaves(lista_), std::vector<int>{1});
    EXPECT_TRUE(pendentes_.empty());

    SetProcessArguments({"quorvaneservice", "-pathdb", dir_.file("nao_existe.fdb"), "-userdb",
                         "SYSDBA", "-passdb", "masterkey", "-reloadtime", "1"});
    // A database that cannot be reached makes the reload throw and leaves the list as it was.
    EXPECT_THROW(Recarregar(), Exception);
    EXPECT_EQ(Chaves(lista_), std::vector<int>{1});
}

// The reconciliation itself, fed by a source that fails part-way: a program deactivated while
// the connection drops. The vanished program's task has been set aside when the read of the
// next program's rows fails; the next good reload must free it exactly once (and a running
// one must be parked once).
struct FonteQueFalha : TFonteTarefas {
    std::vector<TProgramaLido> programas;
    int falhas = 0;  // reads of schedule rows that fail before they work again
    // Every call returns the same programs, which the test changes between reconciliations.
    std::vector<TProgramaLido> BuscarProgramas() override { return programas; }
    std::vector<TAgendaLida> BuscarAgendas(int pk) override {
        // While `falhas` is positive, each read of rows throws once and counts down. After that,
        // every program gets one row whose key is its own key times ten plus seven, with every
        // schedule field set to `*`.
        if (falhas > 0) {
            --falhas;
            throw EDatabaseError("Error reading data from the connection.");
        }
        return {{pk * 10 + 7, 0, "*", "*", "*", "*", "*"}};
    }
};

TEST(ReconciliarTarefas, ReloadFailingPartWayThenAGoodOneFreesEachTaskOnce) {
    // Runs the same sequence once with program 1 idle and once with it running.
    for (bool rodando : {false, true}) {
        test::TempDir dir;
        auto memoria = std::make_shared<TArquivoMemoria>(dir.file("quorvaneservice.mem"));
        FonteQueFalha fonte;
        fonte.programas = {{1, "010 - Some", "x", "010"}, {2, "020 - Fica", "y", "020"}};
        std::vector<TTaskTime*> lista, pendentes;
        ReconciliarTarefas(fonte, memoria, lista, pendentes);
        ASSERT_EQ(lista.size(), 2u);
        ThreadParada executando;
        if (rodando) lista[0]->SetThread(&executando);

        // Program 1 disappears, and the read of program 2's rows fails part-way through this
        // reconciliation.
        fonte.programas = {{2, "020 - Fica", "y", "020"}};
        fonte.falhas = 1;
        EXPECT_THROW(ReconciliarTarefas(fonte, memoria, lista, pendentes), EDatabaseError);
        ReconciliarTarefas(fonte, memoria, lista, pendentes);
        ASSERT_EQ(lista.size(), 1u) << rodando;
        EXPECT_EQ(lista[0]->Dto().PkPontoEntrada(), 2);
        // An idle vanished task is freed; a running one is parked exactly once.
        ASSERT_EQ(pendentes.size(), rodando ? 1u : 0u);
        if (rodando) {
            EXPECT_EQ(pendentes[0]->Dto().PkPontoEntrada(), 1);
            pendentes[0]->SetThread(nullptr);
            // Once its thread is cleared, the parked task is freed by the next reconciliation.
            ReconciliarTarefas(fonte, memoria, lista, pendentes);
            EXPECT_TRUE(pendentes.empty());
        }
        // `pendentes` is empty in both passes by this point, so only the list still holds tasks to
        // delete.
        for (TTaskTime* t : lista) delete t;
    }
}

}  // namespace
}  // namespace qv
