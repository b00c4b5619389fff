// The schedule thread's use of the run registry: claims before a start, signs of life, the
// runs of instances that are gone, retention, and the maximum time of a run.
#include "platform/format.h"
#include "service/thread_schedule.h"

namespace qv {
namespace {

// The hour a calendar run belongs to: a calendar row runs at most once per clock hour.
TDateTime HoraCheia(TDateTime valor) {
    // Rebuilds the value with minutes, seconds and milliseconds set to zero, so any time from
    // 14:00:00 to 14:59:59 on a day gives that day at 14:00:00.
    const DateParts d = DecodeDate(valor);
    const TimeParts t = DecodeTime(valor);
    return EncodeDateTime(d.year, d.month, d.day, t.hour, 0, 0, 0);
}

}  // namespace

void TScheduleThread::SetRegistro(std::shared_ptr<TRegistroExecucoes> registro,
                                  std::shared_ptr<const TConfiguracaoExecucao> configuracao) {
    FRegistro = std::move(registro);
    FConfiguracao = std::move(configuracao);
}

// FRegistroIniciado is set only after Iniciar returns. If Iniciar raises, the flag stays false,
// and the next due ManterRegistro or the next claim tries again. The warning Iniciar fills in is
// logged as an error, and any runs it found unfinished are reported.
void TScheduleThread::IniciarRegistro() {
    std::string aviso;
    const auto interrompidas = FRegistro->Iniciar(aviso);
    FRegistroIniciado = true;
    if (!aviso.empty()) Escrever(TTipoLog::Erro, aviso);
    Escrever(TTipoLog::Info, "Instância: " + FRegistro->Instancia());
    RelatarInterrompidas(interrompidas);
}

// Without a registry this does nothing. FProximoSinal starts at the clock's epoch, so the first
// call is always due.
void TScheduleThread::ManterRegistro() {
    if (!FRegistro) return;
    const auto agora = std::chrono::steady_clock::now();
    try {
        if (agora >= FProximoSinal) {
            // A sign of life well within the silence the other instances allow; also the
            // rhythm of new attempts while the database fails.
            const int inativa = FConfiguracao ? FConfiguracao->InstanciaInativaSegundos() : 60;
            // The next attempt is set before the database is touched, so a failing attempt waits
            // the same interval instead of retrying on every pass. The interval is a sixth of the
            // allowed silence, with a floor of one second: 60 s gives 10000 ms, and 3 s gives 500
            // ms, which is raised to 1000 ms.
            FProximoSinal = agora + std::chrono::milliseconds(std::max(1000, inativa * 1000 / 6));
            if (!FRegistroIniciado)
                IniciarRegistro();
            else
                RelatarInterrompidas(FRegistro->Sinalizar());
            // Reached only when starting the registry or the sign of life did not raise, and then
            // on each due tick.
            FRegistro->GravarPendentes();
        }
    } catch (...) { LogarExcecao(std::current_exception()); }
}

void TScheduleThread::RelatarInterrompidas(const std::vector<TExecucaoInterrompida>& lista) {
    for (const TExecucaoInterrompida& e : lista)
        Escrever(TTipoLog::Erro, "Execução não concluída encontrada no histórico: PA " +
                                     e.CdPontoEntrada + ", iniciado em " + DateTimeToStr(e.Inicio) +
                                     " pela instância " + e.Instancia +
                                     "; registrada como interrompida.");
}

bool TScheduleThread::Reivindicar(TTaskTime& task) {
    const std::string& nome = task.Dto().DsPontoEntrada();
    TPedidoExecucao pedido;
    pedido.PkPontoEntrada = task.Dto().PkPontoEntrada();
    pedido.CdPontoEntrada = task.Dto().CdPontoEntrada();
    if (const auto* agenda = task.DtoAgendaProxima())
        pedido.PkAgenda = agenda->PkPontoEntrada_Agenda();
    // A periodic run is identified by its due time. A calendar run is identified by the current
    // clock hour, which matches the rule that a calendar row runs at most once per hour.
    if (task.Periodica()) {
        pedido.Previsto = task.ProximaExecucao();
        pedido.IntervaloMinutos = task.IntervaloMinutos();
    } else {
        pedido.Previsto = HoraCheia(Now());
    }
    TReivindicacao r;
    try {
        // If ManterRegistro has not managed to start the registry yet, the start is tried here. A
        // failure goes to the catch below like a failed claim.
        if (!FRegistroIniciado) IniciarRegistro();
        r = FRegistro->Reivindicar(pedido);
    } catch (...) {
        // No run without its claim. A periodic task waits its interval, as after a failed run.
        task.CalcularProximaExecucao();
        Escrever(TTipoLog::Erro,
                 "O seguinte PA não foi iniciado pois não foi possível registrar sua execução no "
                 "banco de dados: " +
                     nome + "\r\n" + TextoExcecao(std::current_exception()));
        return false;
    }
    using S = TReivindicacao::TSituacao;
    switch (r.Situacao) {
        // The run's key is kept in the task. If the start then fails, VerificarExecucoes uses it
        // to record the run as a failed execution.
        case S::Ganha: task.Execucao().PkExecucao = r.PkExecucao; return true;
        case S::JaExecutada:
            Escrever(TTipoLog::Info, "O seguinte PA já foi iniciado por outra instância (" +
                                         r.Instancia + "): " + nome);
            break;
        case S::EmExecucao:
            Escrever(TTipoLog::Info,
                     "O seguinte PA não foi iniciado pois está em execução em outra instância (" +
                         r.Instancia + "): " + nome);
            break;
        case S::Recente:
            // Minutes are converted to TDateTime days. For example, an end at 10:00 with a
            // 30-minute interval gives 10:00 + 30/1440 day, which is 10:30. This case returns
            // before the recalculation below.
            task.DefinirProximaExecucao(r.Fim + task.IntervaloMinutos() / 1440.0);
            Escrever(TTipoLog::Info, "O seguinte PA foi executado pela instância " + r.Instancia +
                                         ", que o finalizou em " + DateTimeToStr(r.Fim) + ": " +
                                         nome +
                                         ", Próx exec: " + DateTimeToStr(task.ProximaExecucao()));
            return false;
    }
    // Run elsewhere: a periodic task counts its interval from now, as if it had run it.
    if (task.Periodica()) task.CalcularProximaExecucao();
    return false;
}

void TScheduleThread::AjustarPeriodicaNova(TTaskTime& task) {
    // A new periodic task is checked only once the registry has started. The key used is that of
    // the task's first schedule row.
    if (!FRegistro || !task.Periodica() || !FRegistroIniciado) return;
    try {
        const TDateTime fim =
            FRegistro->UltimoFim(task.DtoAgenda().front()->PkPontoEntrada_Agenda());
        // An end of zero or less is taken as no end recorded.
        if (fim <= 0) return;
        // The interval runs from the last end, whoever ran it; a due time already past is not
        // made up.
        const TDateTime proxima = RemoverSegundos(fim + task.IntervaloMinutos() / 1440.0);
        if (proxima > Now()) task.DefinirProximaExecucao(proxima);
    } catch (...) { LogarExcecao(std::current_exception()); }
}

void TScheduleThread::Aparar() {
    if (!FRegistro || !FConfiguracao || !FRegistroIniciado) return;
    const int dias = FConfiguracao->RetencaoHistoricoDias();
    // A retention of zero days or less turns trimming off. The caller, Recarregar, runs this once
    // per reload.
    if (dias <= 0) return;
    try {
        const int64_t removidas = FRegistro->Aparar(dias);
        if (removidas > 0)
            Escrever(TTipoLog::Info, "Histórico de execuções: " + std::to_string(removidas) +
                                         " execução(ões) com mais de " + std::to_string(dias) +
                                         " dias removida(s)");
    } catch (...) { LogarExcecao(std::current_exception()); }
}

void TScheduleThread::VerificarTempoMaximo() {
    if (!FConfiguracao) return;
    const auto agora = std::chrono::steady_clock::now();
    for (auto* lista : {&FLista, &FListaPendentes}) {
        for (TTaskTime* task : *lista) {
            TGenericThread* executor = task->Thread();
            // ParadaSolicitada makes each run be stopped and logged only once, even when its time
            // is checked again on later passes.
            if (!executor || task->Execucao().ParadaSolicitada) continue;
            const int limite = FConfiguracao->TempoMaximoSegundos(task->Dto().CdPontoEntrada());
            // A limit of zero or less means no limit. The run's age is measured from
            // Execucao().Inicio, which ExecutarPA sets on the steady clock. For example, with a
            // limit of 300 s, a run started 301 s ago is stopped.
            if (limite <= 0 || agora - task->Execucao().Inicio < std::chrono::seconds(limite))
                continue;
            task->Execucao().ParadaSolicitada = true;
            executor->Terminate();
            Escrever(TTipoLog::Erro,
                     "O seguinte PA excedeu o tempo máximo de execução (" + std::to_string(limite) +
                         " segundos) e será interrompido: " + task->Dto().DsPontoEntrada());
        }
    }
}

void TScheduleThread::PararExecucoes() {
    // Unlike VerificarTempoMaximo, whose callers already hold FTarefas, this takes the lock itself
    // because other threads call it.
    std::lock_guard<std::mutex> lock(FTarefas);
    for (auto* lista : {&FLista, &FListaPendentes}) {
        for (TTaskTime* task : *lista) {
            TGenericThread* executor = task->Thread();
            if (!executor || task->Execucao().ParadaSolicitada) continue;
            // The flag is shared with VerificarTempoMaximo, so a run already stopped for its time
            // is not asked to stop again.
            task->Execucao().ParadaSolicitada = true;
            executor->Terminate();
            // A failing log must not keep the remaining runs from their stop request.
            try {
                Escrever(TTipoLog::Info, "Solicitada a interrupção do seguinte PA: " +
                                             task->Dto().DsPontoEntrada());
            } catch (...) {
                // The record has reached standard output.
            }
        }
    }
}

void TScheduleThread::EncerrarRegistro() {
    if (!FRegistro || !FRegistroIniciado) return;
    try {
        FRegistro->GravarPendentes();
    } catch (...) {
        // The log records how many ends were lost. Encerrar is still attempted afterwards.
        Escrever(TTipoLog::Erro, "O fim de " + std::to_string(FRegistro->Pendentes()) +
                                     " execução(ões) não pôde ser gravado no histórico:\r\n" +
                                     TextoExcecao(std::current_exception()));
    }
    try {
        FRegistro->Encerrar();
    } catch (...) { LogarExcecao(std::current_exception()); }
}

}  // namespace qv
