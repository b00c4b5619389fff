/*
 * Exercises TTaskTime's due decision against a clock the fixture owns. SetUp routes the test clock
 * to agora_, Tarefa builds a task for entry point 1 whose rows all share one memory file, and
 * Perguntar moves agora_ through moments and records each GetExecutar answer as '1' or '0'.
 * Calendar rows are expected to fire at most once per matching hour and to leave a "key=moment"
 * entry in that file, which a new TArquivoMemoria on the same file reads back. Periodic rows fire
 * only in the minute of ProximaExecucao, which CalcularProximaExecucao sets.
 */
#include "service/task_time.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// One schedule row as the tests write it: key, then type (0 calendar, 1 periodic, 2 never due in
// these tests), then month, day, weekday, hour and minute as text, with "*" matching anything;
// {10, 0, "*", "*", "1", "8", "0"} means weekday 1 at 08:00.
struct Linha {
    int pk;
    int tipo;
    const char *mes, *dia, *dia_semana, *hora, *minuto;
};

// Tasks driven by a settable clock, with a memory file in a temporary folder.
class TTaskTimeTest : public testing::Test {
protected:
    void SetUp() override {
        // The lambda reads agora_ on every call, so assigning agora_ is all a test needs to do to
        // move time for the task.
        SetClockForTesting([this] { return agora_; });
    }
    // Clears the override so nothing calls a lambda that captured this fixture after the fixture
    // is destroyed.
    void TearDown() override { SetClockForTesting(nullptr); }

    // Rows are appended in the order given, so DtoAgenda()[0] is the first one listed; each row's
    // FkPontoEntrada is 1 to match the task's own key.
    std::unique_ptr<TTaskTime> Tarefa(std::initializer_list<Linha> linhas) {
        auto task = std::make_unique<TTaskTime>(memoria_);
        task->Dto().SetPkPontoEntrada(1);
        for (const Linha& l : linhas) {
            auto a = std::make_unique<TQor_PontoEntrada_AgendaDTO>();
            a->SetPkPontoEntrada_Agenda(l.pk);
            a->SetFkPontoEntrada(1);
            a->SetTipo(static_cast<TTipoAgenda>(l.tipo));
            a->SetMes(l.mes);
            a->SetDia(l.dia);
            a->SetDiaSemana(l.dia_semana);
            a->SetHora(l.hora);
            a->SetMinuto(l.minuto);
            task->DtoAgenda().push_back(std::move(a));
        }
        return task;
    }
    // Asks the task at each moment in turn; returns the answers as a string of 0/1.
    std::string Perguntar(TTaskTime& task, std::initializer_list<TDateTime> momentos) {
        std::string respostas;
        for (TDateTime m : momentos) {
            agora_ = m;
            respostas += task.GetExecutar() ? '1' : '0';
        }
        return respostas;
    }
    std::string Memoria() { return test::ReadFile(dir_.file("quorvaneservice.mem")); }

    test::TempDir dir_;
    // Built after dir_ because members are constructed in declaration order and dir_.file needs
    // the folder; tests that simulate a restart replace this pointer with a fresh reader of the
    // same file.
    std::shared_ptr<TArquivoMemoria> memoria_ =
        std::make_shared<TArquivoMemoria>(dir_.file("quorvaneservice.mem"));
    TDateTime agora_ = 0;
};

TDateTime Em(int d, int h, int n, int s = 0) { return EncodeDateTime(2026, 3, d, h, n, s); }
// 2026-03-02 is a Monday.

TEST_F(TTaskTimeTest, CalendarRowsRunOncePerMatchingHour) {
    // Each case starts a fresh task and expects one answer per moment. For "segunda 08:00":
    // 07:59:55 is the wrong hour, 08:00:00 fires, 08:00:05 falls in the same hour, 08:01 is the
    // wrong minute and day 3 is a Tuesday, while day 9, the next Monday, fires again, giving
    // "010001".
    struct Case {
        const char* nome;
        Linha linha;
        std::vector<TDateTime> momentos;
        const char* respostas;
    } cases[] = {
        {"segunda 08:00",
         {10, 0, "*", "*", "1", "8", "0"},
         {Em(2, 7, 59, 55), Em(2, 8, 0, 0), Em(2, 8, 0, 5), Em(2, 8, 1), Em(3, 8, 0), Em(9, 8, 0)},
         "010001"},
        {"todos asteriscos",
         {11, 0, "*", "*", "*", "*", "*"},
         {Em(4, 10, 17), Em(4, 10, 17, 5), Em(4, 10, 59, 55), Em(4, 11, 0), Em(4, 11, 30)},
         "10010"},
        {"dia e mes fixos",
         {12, 0, "3", "15", "*", "23", "59"},
         {Em(14, 23, 59), Em(15, 23, 58), Em(15, 23, 59, 30), Em(15, 23, 59, 35)},
         "0010"},
    };
    // The memory file persists across cases; the distinct row keys 10, 11 and 12 keep one case's
    // entry from suppressing another.
    for (const auto& c : cases) {
        auto task = Tarefa({c.linha});
        std::string respostas;
        for (TDateTime m : c.momentos) {
            agora_ = m;
            respostas += task->GetExecutar() ? '1' : '0';
        }
        EXPECT_EQ(respostas, c.respostas) << c.nome;
    }
}

// At 09:30:10 both rows match, yet one run is reported. DtoAgendaProxima names row 21, and each
// row gets its own entry with the seconds dropped.
TEST_F(TTaskTimeTest, TwoMatchingRowsGiveOneRunAndTwoEntries) {
    auto task = Tarefa({{20, 0, "*", "*", "*", "9", "*"}, {21, 0, "*", "*", "*", "*", "30"}});
    EXPECT_EQ(Perguntar(*task, {Em(4, 9, 30, 10)}), "1");
    ASSERT_NE(task->DtoAgendaProxima(), nullptr);
    EXPECT_EQ(task->DtoAgendaProxima()->PkPontoEntrada_Agenda(), 21);
    EXPECT_EQ(Memoria(), "20=04/03/2026 09:30:00\r\n21=04/03/2026 09:30:00\r\n");
    // Later in the same hour neither row runs again; at 10:30 only the second row matches.
    EXPECT_EQ(Perguntar(*task, {Em(4, 9, 45), Em(4, 10, 30)}), "01");
    EXPECT_EQ(task->DtoAgendaProxima()->PkPontoEntrada_Agenda(), 21);
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 31)}), "0");
    // After a moment with no match, DtoAgendaProxima is expected to be null again rather than keep
    // the last row.
    EXPECT_EQ(task->DtoAgendaProxima(), nullptr);
}

TEST_F(TTaskTimeTest, InvalidCalendarFieldMakesOnlyItsRowNotDue) {
    // Row 30's month "x" is neither "*" nor an integer; the direct call below shows the
    // EConvertError text that the later warning reuses.
    auto task = Tarefa({{30, 0, "x", "*", "*", "*", "*"}, {32, 0, "*", "*", "*", "*", "*"}});
    // The warning quotes this description as the program's name.
    task->Dto().SetDsPontoEntrada("010 - Envio");
    agora_ = Em(4, 10, 0);
    try {
        task->VerificarExecAgendado(*task->DtoAgenda()[0], DecodificarDataHora(agora_));
        FAIL() << "no error for MES x";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "MES = \"x\", que não é \"*\" nem um número inteiro");
    }
    // The valid row still runs; the invalid one is reported once until the next reload.
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 0), Em(4, 10, 5), Em(4, 11, 0)}), "101");
    // AvisosAgenda drains the list: the first call returns the single warning, the second returns
    // nothing, and the query at 10:05 added no duplicate.
    EXPECT_EQ(task->AvisosAgenda(),
              std::vector<std::string>{
                  "Agendamento inválido do PA 010 - Envio: a linha de agenda 30 tem MES = \"x\", "
                  "que não é \"*\" nem um número inteiro; esta linha não será executada até ser "
                  "corrigida."});
    EXPECT_TRUE(task->AvisosAgenda().empty());
    // Forgetting resets the once-only rule, so the next query reports row 30 again even though
    // nothing runs at 11:01.
    task->EsquecerAvisosAgenda();
    EXPECT_EQ(Perguntar(*task, {Em(4, 11, 1)}), "0");
    EXPECT_EQ(task->AvisosAgenda().size(), 1u);
    // The month does not match, so the invalid day is never converted.
    auto invalido_tarde = Tarefa({{31, 0, "1", "x", "*", "*", "*"}});
    EXPECT_EQ(Perguntar(*invalido_tarde, {Em(4, 10, 0)}), "0");
    EXPECT_TRUE(invalido_tarde->AvisosAgenda().empty());
}

// Row 40 runs at 10:00. A new memory object and task on the same file then refuse 10:30, because
// the stored entry is from that hour, and accept 11:00.
TEST_F(TTaskTimeTest, RestartWithinTheHourDoesNotRepeat) {
    auto antes = Tarefa({{40, 0, "*", "*", "*", "*", "*"}});
    EXPECT_EQ(Perguntar(*antes, {Em(4, 10, 0)}), "1");
    antes.reset();
    memoria_ = std::make_shared<TArquivoMemoria>(dir_.file("quorvaneservice.mem"));
    auto depois = Tarefa({{40, 0, "*", "*", "*", "*", "*"}});
    EXPECT_EQ(Perguntar(*depois, {Em(4, 10, 30), Em(4, 11, 0)}), "01");
}

// A run at 00:00:03 is stored as the date alone, with no time part; reading that back as midnight
// keeps 00:00:08 from firing again.
TEST_F(TTaskTimeTest, MidnightEntryHasTheDateAlone) {
    auto task = Tarefa({{50, 0, "*", "*", "*", "0", "0"}});
    EXPECT_EQ(Perguntar(*task, {Em(4, 0, 0, 3)}), "1");
    EXPECT_EQ(Memoria(), "50=04/03/2026\r\n");
    EXPECT_EQ(Perguntar(*task, {Em(4, 0, 0, 8)}), "0");  // and reads back as that midnight
}

TEST_F(TTaskTimeTest, PeriodicRunsFromTheEndOfTheLastRun) {
    // Hour "0" and minute "15" give a 15-minute interval counted from the moment of recompute with
    // its seconds dropped: 10:07:40 gives 10:22, and a run that ends at 10:23:10 gives 10:38.
    auto task = Tarefa({{60, 1, "*", "*", "*", "0", "15"}});
    agora_ = Em(4, 10, 7, 40);  // reloaded
    task->CalcularProximaExecucao();
    EXPECT_FALSE(task->TaskNova());
    EXPECT_DOUBLE_EQ(task->ProximaExecucao(), Em(4, 10, 22));
    // Only 10:22:00 fires: 10:22:05 and 10:22:55 fall in the minute already run, and 10:23 is past
    // it.
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 21, 55), Em(4, 10, 22, 0), Em(4, 10, 22, 5),
                                Em(4, 10, 22, 55), Em(4, 10, 23)}),
              "01000");
    agora_ = Em(4, 10, 23, 10);  // the run ended
    task->CalcularProximaExecucao();
    EXPECT_DOUBLE_EQ(task->ProximaExecucao(), Em(4, 10, 38));
    // A missed minute leaves the task idle until it is recomputed.
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 39), Em(5, 10, 38)}), "00");
}

// From 10:07:59 the interval is added to 10:07: 1 h 30 gives 11:37, 25 h gives 11:07 on the next
// day, and 0 or non-numeric fields leave it at 10:07.
TEST_F(TTaskTimeTest, PeriodicIntervalsAndGuard) {
    struct Case {
        const char *hora, *minuto;
        TDateTime esperado;
    } cases[] = {
        {"1", "30", Em(4, 11, 37)},
        {"25", "0", Em(5, 11, 7)},
        {"x", "y", Em(4, 10, 7)},  // unusable values count as 0: due this very minute
        {"0", "0", Em(4, 10, 7)},
    };
    for (const auto& c : cases) {
        auto task = Tarefa({{70, 1, "*", "*", "*", c.hora, c.minuto}});
        agora_ = Em(4, 10, 7, 59);
        task->CalcularProximaExecucao();
        EXPECT_DOUBLE_EQ(task->ProximaExecucao(), c.esperado) << c.hora << " " << c.minuto;
    }
    // An entry of an earlier day at the same clock minute does not block today's run.
    test::WriteFile(dir_.file("quorvaneservice.mem"), "80=03/03/2026 10:22:00\r\n");
    memoria_ = std::make_shared<TArquivoMemoria>(dir_.file("quorvaneservice.mem"));
    auto task = Tarefa({{80, 1, "*", "*", "*", "0", "15"}});
    agora_ = Em(4, 10, 7);
    task->CalcularProximaExecucao();
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 22, 1), Em(4, 10, 22, 6)}), "10");
}

TEST_F(TTaskTimeTest, OtherFirstRowTypeNeverRuns) {
    // Row 90, of type 2, comes first. With it the task gets no next run and never fires, even
    // though row 91 alone would match every hour, and nothing is written to memory.
    auto task = Tarefa({{90, 2, "*", "*", "*", "*", "*"}, {91, 0, "*", "*", "*", "*", "*"}});
    agora_ = Em(4, 10, 0);
    task->CalcularProximaExecucao();
    EXPECT_FALSE(task->TaskNova());
    EXPECT_EQ(task->ProximaExecucao(), 0);
    EXPECT_EQ(Perguntar(*task, {Em(4, 10, 0), Em(4, 11, 0)}), "00");
    EXPECT_EQ(Memoria(), "");
}

}  // namespace
}  // namespace qv
