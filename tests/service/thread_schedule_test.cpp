/*
 * Drives TScheduleThread one pass at a time through ScheduleDeTeste. FonteFalsa supplies the
 * programs and rows the reload reads, and the executor factory yields ExecutorFalso threads that
 * block on one Portao per program and may throw a compile error. Terminar opens a program's gate
 * and waits for that run to end. The fixture sets the executable folder, an atomic clock the
 * service reads and the command line carrying the reload time, and it logs to a temporary file
 * that Mensagens reads back with each line cut to its level. Tests compare log text and the sizes
 * of the active and pending lists.
 */
#include "service/thread_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <sstream>
#include <thread>

#include "platform/paths.h"
#include "platform/process_args.h"
#include "service/exceptions.h"
#include "service/schedule_load.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// The database as the reload reads it, editable between passes.
struct FonteFalsa : TFonteTarefas {
    std::vector<TProgramaLido> programas;
    std::map<int, std::vector<TAgendaLida>> agendas;
    std::vector<TProgramaLido> BuscarProgramas() override { return programas; }
    // operator[] yields an empty row list for a key that was never set, so a program listed
    // without rows reads as having none.
    std::vector<TAgendaLida> BuscarAgendas(int pk) override { return agendas[pk]; }
};

// A gate an executor waits at until the test opens it.
struct Portao {
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m; the predicate wait returns at once if Abrir ran before Esperar, and it ignores
    // spurious wakeups.
    bool aberto = false;
    void Abrir() {
        std::lock_guard<std::mutex> l(m);
        aberto = true;
        cv.notify_all();
    }
    void Esperar() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return aberto; });
    }
};

class ExecutorFalso : public TGenericThread {
public:
    ExecutorFalso(std::shared_ptr<Portao> portao, std::string erro)
        : portao_(std::move(portao)), erro_(std::move(erro)) {}
    // This is the sender name in log lines; ReportsStartsSkipsAndEnds counts the lines that begin
    // with it.
    const char* ClassName() const override { return "TExecutorThread"; }

protected:
    void Execute() override {
        portao_->Esperar();
        // An empty erro_ ends the run normally; otherwise the ECompilador text appears as the last
        // "Erro:" line of the logged exception.
        if (!erro_.empty()) throw ECompilador(erro_);
    }

private:
    std::shared_ptr<Portao> portao_;
    std::string erro_;
};

class ScheduleDeTeste : public TScheduleThread {
public:
    explicit ScheduleDeTeste(FILE* saida) : TScheduleThread(saida) {
        SetFabricaExecutor([this](TTaskTime& task) -> TGenericThread* {
            // One gate per program key, created closed on first use or reused if a test registered
            // it beforehand; erros[pk] is empty unless a test set it.
            auto& portao = portoes[task.Dto().PkPontoEntrada()];
            if (!portao) portao = std::make_shared<Portao>();
            return new ExecutorFalso(portao, erros[task.Dto().PkPontoEntrada()]);
        });
    }
    // The loop body, run on the calling thread.
    void Passar(int vezes = 1) {
        for (int i = 0; i < vezes; ++i) {
            // Each pass gets the running counter, which starts at the reload value read from
            // Parametros, not at zero.
            ExecutarPassagem(passagens_);
            ++passagens_;
        }
    }
    // Lets the program's run end and waits (servicing its notification) until it has.
    void Terminar(int pk) {
        // The completion is looked up under FTarefas in either list and taken before the gate
        // opens, because the executor can end as soon as it passes the gate.
        std::shared_ptr<const TThreadCompletion> fim;
        {
            std::lock_guard<std::mutex> l(FTarefas);
            for (auto* lista : {&FLista, &FListaPendentes})
                for (TTaskTime* t : *lista)
                    if (t->Dto().PkPontoEntrada() == pk && t->Thread())
                        fim = t->Thread()->Completion();
        }
        portoes[pk]->Abrir();
        ASSERT_TRUE(fim);
        fim->Wait();
        // Dropped so that the program's next run gets a fresh, closed gate from the factory.
        portoes.erase(pk);
    }
    void Recarregar() {
        // Holds FTarefas around the base reload, the same lock Terminar takes to read the lists.
        std::lock_guard<std::mutex> l(FTarefas);
        TScheduleThread::Recarregar();
    }
    size_t Ativas() { return FLista.size(); }
    size_t Pendentes() { return FListaPendentes.size(); }

    FonteFalsa fonte;
    std::map<int, std::shared_ptr<Portao>> portoes;
    std::map<int, std::string> erros;

protected:
    std::vector<TProblemaCarga> CarregarTasks() override {
        // Reconciles the fake source with the memory and both lists, and returns the load problems
        // found.
        return ReconciliarTarefas(fonte, FMemoria, FLista, FListaPendentes);
    }

private:
    // Read when the object is built, so a test must set the command line before constructing the
    // schedule, as Linha does in ReloadRhythm.
    int64_t passagens_ = Parametros().GetReloadTime();
};

class TScheduleThreadTest : public testing::Test {
protected:
    void SetUp() override {
        SetExecutableDirForTesting(dir_.path().string());
        SetClockForTesting([this] { return agora_.load(); });
        // The reload time is 1 unless a test calls Linha again before building its schedule.
        Linha("1");
        saida_ = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(saida_);
        SetClockForTesting(nullptr);
        SetExecutableDirForTesting("");
    }
    void Linha(const char* reload) {
        SetProcessArguments({"quorvaneservice", "-pathdb", "x.fdb", "-userdb", "u", "-passdb", "p",
                             "-reloadtime", reload});
    }
    // The messages logged so far (the part after the level), one per line.
    std::vector<std::string> Mensagens() {
        // Flushed and rewound to read everything written so far, then moved to the end so that
        // later writes append.
        std::fflush(saida_);
        std::rewind(saida_);
        std::string texto;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, saida_)) > 0) texto.append(buf, n);
        std::fseek(saida_, 0, SEEK_END);
        std::vector<std::string> msgs;
        std::istringstream in(texto);
        for (std::string l; std::getline(in, l);) {
            // A line with a level keeps the text from the level on, skipping " | " with p + 3, so
            // "... | Info | Conectado" becomes "Info | Conectado"; any other line gets two leading
            // spaces.
            const size_t p = l.find(" | Info | ") != std::string::npos ? l.find(" | Info | ")
                                                                       : l.find(" | Erro | ");
            msgs.push_back(p == std::string::npos ? "  " + l : l.substr(p + 3));
        }
        return msgs;
    }
    static TProgramaLido Programa(int pk, const std::string& nome) {
        // The fourth field is the code before " - ": "010 - Envio diário" gives "010".
        return {pk, nome, "begin end.", nome.substr(0, nome.find(" - "))};
    }

    test::TempDir dir_;
    FILE* saida_ = nullptr;
    // Atomic because in ShutdownWaitsForRunningPrograms the schedule's own thread also reads it
    // through the clock lambda; it starts on day 4 at 10:07:40.
    std::atomic<TDateTime> agora_{EncodeDateTime(2026, 3, 4, 10, 7, 40)};
};

TEST_F(TScheduleThreadTest, ReloadRhythm) {
    struct Case {
        const char* minutos;
        int recargas_em_26_passagens;
    } cases[] = {{"1", 3}, {"2", 2}, {"0", 1}, {"-1", 1}, {"abc", 2}};
    // Each case gets a new log file and a new schedule, so the count covers only its own 26
    // passes; every expected count is at least one.
    for (const auto& c : cases) {
        Linha(c.minutos);
        std::fclose(saida_);
        saida_ = std::tmpfile();
        ScheduleDeTeste s(saida_);
        s.Passar(26);
        int recargas = 0;
        for (const auto& m : Mensagens())
            recargas += m == "Info | Conectado no servidor e carregado 0 PA";
        EXPECT_EQ(recargas, c.recargas_em_26_passagens) << c.minutos;
    }
}

TEST_F(TScheduleThreadTest, ReportsStartsSkipsAndEnds) {
    ScheduleDeTeste s(saida_);
    s.fonte.programas = {Programa(1, "010 - Envio diário"), Programa(2, "020 - Backup"),
                         Programa(3, "030 - Sem agenda")};
    s.fonte.agendas[1] = {{101, 0, "*", "*", "*", "*", "*"}};
    s.fonte.agendas[2] = {{201, 1, "*", "*", "*", "0", "53"}};
    s.erros[2] = "Identificador não declarado: x";
    // The first pass, at 10:07:40, loads two programs (030 has no rows and is not counted), starts
    // 010 and sets 020's next run to 10:07 + 53 min = 11:00.
    s.Passar();
    agora_ = EncodeDateTime(2026, 3, 4, 11, 0, 0);  // both due; the calendar one still runs
    s.Passar();
    s.Terminar(1);
    agora_ = EncodeDateTime(2026, 3, 4, 11, 0, 5);
    s.Passar();  // same hour, same minute: nothing
    agora_ = EncodeDateTime(2026, 3, 4, 11, 1, 10);
    // 020's run throws its compile error and ends at 11:01:10, so the next run is 11:01 + 53 min =
    // 11:54.
    s.Terminar(2);
    EXPECT_EQ(
        Mensagens(),
        (std::vector<std::string>{
            "Info | Conectado no servidor e carregado 2 PA",
            "Info | PA 1: 010 - Envio diário",
            "Info | PA 2: 020 - Backup Config exec: * * * 0 53, Próx exec: 04/03/2026 11:00:00",
            "Info | Iniciado PA: 010 - Envio diário",
            "Info | O seguinte PA não foi inicado pois sua última execução ainda não finalizou: "
            "010 - Envio diário",
            "Info | Iniciado PA: 020 - Backup",
            "Info | Finalizado PA: 010 - Envio diário",
            "Erro | Ocorreu uma exceção na execução de um PA!\r",
            "  PA: 020 - Backup\r",
            "  Erro: Ocorreu um erro ao compilar o código-fonte!\r",
            "  Erro: Identificador não declarado: x",
            "Info | Finalizado PA: 020 - Backup, Próx exec: 04/03/2026 11:54:00",
        }));
    // The end of a run is reported with the executor thread as sender.
    std::rewind(saida_);
    char linha[512];
    int do_executor = 0;
    // Three lines are expected to begin with the executor's class name as sender.
    while (std::fgets(linha, sizeof linha, saida_))
        do_executor += std::string(linha).rfind("TExecutorThread : ", 0) == 0;
    EXPECT_EQ(do_executor, 3);
}

// A next run that cannot be computed (it would fall past the last date) is logged; the end
// of the run is still reported.
TEST_F(TScheduleThreadTest, ANextRunThatCannotBeComputedIsLogged) {
    ScheduleDeTeste s(saida_);
    s.fonte.programas = {Programa(2, "020 - Backup")};
    s.fonte.agendas[2] = {{201, 1, "*", "*", "*", "0", "53"}};
    s.Passar();
    agora_ = EncodeDateTime(2026, 3, 4, 11, 0, 0);
    s.Passar();
    // At the very end of the date range, 53 more minutes give no valid date, so "Data inválida" is
    // logged and the end line still shows the earlier next run, 11:00.
    agora_ = EncodeDateTime(9999, 12, 31, 23, 30, 0);
    s.Terminar(2);
    const auto m = Mensagens();
    // The two load lines come before the five lines compared.
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(m.begin() + 2, m.end()),
              (std::vector<std::string>{
                  "Info | Iniciado PA: 020 - Backup",
                  "Erro | Ocorreu uma exceção ao calcular a próxima execução de um PA!\r",
                  "  PA: 020 - Backup\r",
                  "  Erro: Data inválida",
                  "Info | Finalizado PA: 020 - Backup, Próx exec: 04/03/2026 11:00:00",
              }));
}

TEST_F(TScheduleThreadTest, VanishedProgramIsParkedUntilItsRunEnds) {
    // Reload time 0, set before the schedule reads it.
    Linha("0");
    ScheduleDeTeste s(saida_);
    s.fonte.programas = {Programa(1, "010 - A"), Programa(2, "020 - B")};
    s.fonte.agendas[1] = {{101, 0, "*", "*", "*", "*", "*"}};
    s.fonte.agendas[2] = {{201, 0, "*", "*", "*", "*", "*"}};
    s.Passar();
    s.fonte.programas = {};  // both deactivated; 1 is running, 2 is idle after its run
    s.Terminar(2);
    // Program 2 is idle and is dropped; program 1 is still running, so it is parked among the
    // pending tasks.
    s.Recarregar();
    EXPECT_EQ(s.Ativas(), 0u);
    EXPECT_EQ(s.Pendentes(), 1u);
    s.Terminar(1);
    EXPECT_EQ(s.Pendentes(), 1u);  // freed by the next reload only
    // The first reload after its run has ended frees the parked task.
    s.Recarregar();
    EXPECT_EQ(s.Pendentes(), 0u);
    // Active again: a new task.
    s.fonte.programas = {Programa(1, "010 - A")};
    // A new task is created, and the parked one is not brought back.
    s.Recarregar();
    EXPECT_EQ(s.Ativas(), 1u);
}

TEST_F(TScheduleThreadTest, ErrorsEndThePassOnly) {
    ScheduleDeTeste s(saida_);
    s.fonte.programas = {Programa(1, "010 - A"), Programa(2, "020 - B")};
    s.fonte.agendas[1] = {{101, 0, "*", "*", "*", "*", "*"}};
    s.fonte.agendas[2] = {{201, 0, "*", "*", "*", "*", "*"}};
    // With no factory every start fails; the expected log shows the pass stopping at the first
    // failure, so program 2 is never started.
    s.SetFabricaExecutor(nullptr);
    s.Passar();
    agora_ = EncodeDateTime(2026, 3, 4, 11, 0, 0);
    s.Passar();
    const auto m = Mensagens();
    // Three load lines, then the start and the error of 010 in each of the two passes.
    ASSERT_EQ(m.size(), 7u) << m.back();
    EXPECT_EQ(m[3], "Info | Iniciado PA: 010 - A");
    EXPECT_EQ(m[4], "Erro | Nenhum executor de PA disponível para: 010 - A");
    // The pass ended there: task 2, though due, was not reached; the next pass goes on.
    EXPECT_EQ(m[5], "Info | Iniciado PA: 010 - A");
    EXPECT_EQ(m[6], "Erro | Nenhum executor de PA disponível para: 010 - A");
}

// The real thread: stopping waits for each running program in list order.
TEST_F(TScheduleThreadTest, ShutdownWaitsForRunningPrograms) {
    // Set only around construction, so this schedule reads the 10 ms pass value and later ones do
    // not.
    setenv("QUORVANE_PASS_MS", "10", 1);
    auto s = std::make_unique<ScheduleDeTeste>(saida_);
    unsetenv("QUORVANE_PASS_MS");
    s->fonte.programas = {Programa(1, "010 - A"), Programa(2, "020 - B")};
    s->fonte.agendas[1] = {{101, 0, "*", "*", "*", "*", "*"}};
    s->fonte.agendas[2] = {{201, 0, "*", "*", "*", "*", "*"}};
    // Registered before the factory runs, so the executors wait on these gates and the helper can
    // open them.
    auto portao_a = std::make_shared<Portao>(), portao_b = std::make_shared<Portao>();
    s->portoes[1] = portao_a;
    s->portoes[2] = portao_b;
    const std::string caminho = dir_.file("saida.txt");
    auto contem = [&](const std::string& texto) {
        std::fflush(saida_);
        std::rewind(saida_);
        std::string tudo;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, saida_)) > 0) tudo.append(buf, n);
        return tudo.find(texto) != std::string::npos;
    };
    s->Start();
    // A helper opens each gate once the schedule thread waits for that program.
    std::thread ajudante([&] {
        // Polls the log every 10 ms, for about 5 s at most per message.
        auto esperar = [&](const std::string& texto) {
            for (int i = 0; i < 500 && !contem(texto); ++i) std::this_thread::sleep_for(10ms);
        };
        esperar("Iniciado PA: 020 - B");
        // Terminate is called only after 020 has started, so both programs are running when
        // shutdown begins, and A is awaited first.
        s->Terminate();
        esperar("Aguardando o seguinte PA finalizar sua execução: 010 - A");
        portao_a->Abrir();
        esperar("Aguardando o seguinte PA finalizar sua execução: 020 - B");
        portao_b->Abrir();
    });
    s->WaitFor();  // services the termination notifications
    ajudante.join();
    auto m = Mensagens();
    ASSERT_GE(m.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(m.end() - 5, m.end()),
              (std::vector<std::string>{
                  "Info | Aguardando o seguinte PA finalizar sua execução: 010 - A",
                  "Info | Finalizado PA: 010 - A",
                  "Info | Aguardando o seguinte PA finalizar sua execução: 020 - B",
                  "Info | Finalizado PA: 020 - B",
                  "Info | Aplicação finalizada",
              }));
}

}  // namespace
}  // namespace qv
