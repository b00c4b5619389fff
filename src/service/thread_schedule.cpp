#include "service/thread_schedule.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "service/exceptions.h"
#include "service/schedule_load.h"
#include "service/systemd.h"

namespace qv {
namespace {

std::string MensagemDe(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) { return e.what(); } catch (...) {
        return "Erro desconhecido.";
    }
}

void Retirar(std::vector<TTaskTime*>& lista, TTaskTime* task) {
    lista.erase(std::remove(lista.begin(), lista.end(), task), lista.end());
}

}  // namespace

std::string TextoProximaExecucao(const TTaskTime& task) {
    std::string texto;
    if (const auto* agenda = task.DtoAgendaProxima()) {
        texto += " Config exec: " + agenda->Mes() + " " + agenda->Dia() + " " +
                 agenda->DiaSemana() + " " + agenda->Hora() + " " + agenda->Minuto() + ",";
    }
    return texto + " Próx exec: " + DateTimeToStr(task.ProximaExecucao());
}

int TScheduleThread::IntervaloPassagemMs() {
    const char* valor = std::getenv("QUORVANE_PASS_MS");
    const int64_t ms = valor ? StrToIntDef(valor, 0) : 0;
    return ms > 0 && ms <= 3600000 ? static_cast<int>(ms) : 5000;
}

TScheduleThread::TScheduleThread(FILE* saida)
    : FParametros(std::make_unique<TParametros>()),
      FLog(std::make_unique<TLog>(FParametros->LogFile(), saida)),
      FMemoria(std::make_shared<TArquivoMemoria>()),
      FIntervaloMs(IntervaloPassagemMs()) {
    FMemoria->SetAviso([this](bool erro, const std::string& mensagem) {
        try {
            Escrever(erro ? TTipoLog::Erro : TTipoLog::Info, mensagem);
        } catch (...) {
            // The notice has reached standard output.
        }
    });
}

TScheduleThread::~TScheduleThread() {
    // The loop must be over before the members it uses go away.
    Terminate();
    if (Started()) WaitFor();
    for (TTaskTime* task : FLista) delete task;
    for (TTaskTime* task : FListaPendentes) delete task;
}

void TScheduleThread::Escrever(TTipoLog tipo, const std::string& mensagem) {
    FLog->Escrever(*this, tipo, mensagem, true);
}

std::string TextoExcecao(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const EServiceGeneric& e) { return e.what(); } catch (const Exception& e) {
        return std::string("Ocorreu uma exceção desconhecida:\r\n") + e.ClassName() + ": " +
               e.what();
    } catch (const std::exception& e) {
        return std::string("Ocorreu uma exceção desconhecida:\r\nException: ") + e.what();
    } catch (...) { return "Ocorreu uma exceção desconhecida:\r\nException: Erro desconhecido."; }
}

void TScheduleThread::LogarExcecao(std::exception_ptr erro, const TTaskTime& task) {
    LogarExcecaoTexto("Ocorreu uma exceção ao calcular a próxima execução de um PA!\r\nPA: " +
                      task.Dto().DsPontoEntrada() + "\r\nErro: " + MensagemDe(erro));
}

void TScheduleThread::LogarExcecao(std::exception_ptr erro) {
    LogarExcecaoTexto(TextoExcecao(erro));
}

void TScheduleThread::LogarExcecaoTexto(const std::string& texto) {
    try {
        Escrever(TTipoLog::Erro, texto);
    } catch (...) {
        // The record has reached standard output; a failing log file must not stop the loop.
    }
}

void TScheduleThread::Execute() {
    try {
        Escrever(TTipoLog::Info, "Iniciando a aplicação com os seguintes parâmetros: " +
                                     FParametros->ParametrosMascarados());
        for (const std::string& aviso : FAvisosPartida) Escrever(TTipoLog::Erro, aviso);
        // The first pass reloads at once. A zero or negative interval is never reached again.
        int64_t passagens = FParametros->GetReloadTime();
        NotificarSystemd("READY=1");
        while (!Terminated()) {
            ExecutarPassagem(passagens);
            NotificarSystemd("WATCHDOG=1");
            ++passagens;
            SleepUnlessTerminated(FIntervaloMs);
        }
        for (TTaskTime* task : std::vector<TTaskTime*>(FLista)) FinalizarPA(task);
        for (TTaskTime* task : std::vector<TTaskTime*>(FListaPendentes)) FinalizarPA(task);
        // Threads whose end was already reported may still be finishing.
        for (const auto& fim : FExecutores) fim->Wait();
        FExecutores.clear();
        EncerrarRegistro();
        Escrever(TTipoLog::Info, "Aplicação finalizada");
    } catch (...) { LogarExcecao(std::current_exception()); }
}

void TScheduleThread::ExecutarPassagem(int64_t& passagens) {
    std::lock_guard<std::mutex> lock(FTarefas);
    ManterRegistro();
    try {
        if (passagens == FParametros->GetReloadTime()) {
            passagens = 0;
            Recarregar();
        }
        VerificarExecucoes();
    } catch (...) { LogarExcecao(std::current_exception()); }
    VerificarTempoMaximo();
    const size_t executando = FExecutores.size();
    std::erase_if(FExecutores, [](const auto& fim) { return fim->Done(); });
    // Programs that ran side by side leave what they freed in the allocator's per-thread
    // arenas, where it stays for the life of the process; once the last of them has ended,
    // the free pages go back to the system.
    if (executando > 0 && FExecutores.empty()) malloc_trim(0);
}

std::vector<TProblemaCarga> TScheduleThread::CarregarTasks() {
    TScheduleLoad carregador(FMemoria);
    return carregador.GetTaskTimes(FLista, FListaPendentes);
}

void TScheduleThread::Recarregar() {
    const std::vector<TProblemaCarga> problemas = CarregarTasks();
    // An invalid schedule row met by a due check is reported again after each reload, not on
    // every pass.
    for (TTaskTime* task : FLista) task->EsquecerAvisosAgenda();
    Escrever(TTipoLog::Info,
             "Conectado no servidor e carregado " + std::to_string(FLista.size()) + " PA");
    std::set<std::string> avisados;
    for (const TProblemaCarga& problema : problemas) {
        std::string texto = problema.TextoLog();
        // A row the service does not run is an error; one it runs otherwise than it reads, a
        // notice.
        if (!FProblemasAvisados.contains(texto))
            Escrever(problema.Recusa ? TTipoLog::Erro : TTipoLog::Info, texto);
        avisados.insert(std::move(texto));
    }
    FProblemasAvisados = std::move(avisados);
    Aparar();
    for (size_t i = 0; i < FLista.size(); ++i) {
        TTaskTime& task = *FLista[i];
        if (!task.TaskNova()) continue;
        // One task that cannot be scheduled must not keep the others from their report.
        try {
            task.CalcularProximaExecucao();
        } catch (...) {
            LogarExcecao(std::current_exception(), task);
            continue;
        }
        AjustarPeriodicaNova(task);
        std::string texto = "PA " + std::to_string(i + 1) + ": " + task.Dto().DsPontoEntrada();
        if (task.Periodica()) texto += TextoProximaExecucao(task);
        Escrever(TTipoLog::Info, texto);
    }
}

void TScheduleThread::VerificarExecucoes() {
    for (TTaskTime* task : FLista) {
        const bool devida = task->GetExecutar();
        for (const std::string& aviso : task->AvisosAgenda()) Escrever(TTipoLog::Erro, aviso);
        if (!devida) continue;
        const std::string& nome = task->Dto().DsPontoEntrada();
        if (task->Thread()) {
            Escrever(TTipoLog::Info,
                     "O seguinte PA não foi inicado pois sua última execução ainda não "
                     "finalizou: " +
                         nome);
            continue;
        }
        task->Execucao() = {};
        if (FRegistro && !Reivindicar(*task)) continue;
        Escrever(TTipoLog::Info, "Iniciado PA: " + nome);
        try {
            ExecutarPA(*task);
        } catch (...) {
            // The claim was taken: the run it stands for failed at once.
            if (FRegistro && task->Execucao().PkExecucao != 0)
                FRegistro->Finalizar(task->Execucao().PkExecucao, TResultadoExecucao::ErroExecucao,
                                     TextoExcecao(std::current_exception()), Now(), 0);
            task->Execucao() = {};
            throw;
        }
    }
}

void TScheduleThread::ExecutarPA(TTaskTime& task) {
    if (!FFabricaExecutor)
        throw EServiceGeneric("Nenhum executor de PA disponível para: " +
                              task.Dto().DsPontoEntrada());
    task.Execucao().Inicio = std::chrono::steady_clock::now();
    task.Execucao().ParadaSolicitada = false;
    TGenericThread* executor = FFabricaExecutor(task);
    executor->SetFreeOnTerminate(true);
    executor->SetOnTerminate([this](TGenericThread& sender) { OnTerminateThreadTask(sender); });
    task.SetThread(executor);
    FExecutores.push_back(executor->Completion());
    try {
        executor->Start();
    } catch (...) {
        // A thread that never ran must not leave the task waiting for its end forever.
        task.SetThread(nullptr);
        FExecutores.pop_back();
        delete executor;
        throw;
    }
}

void TScheduleThread::FinalizarPA(TTaskTime* task) {
    std::shared_ptr<const TThreadCompletion> fim;
    {
        std::lock_guard<std::mutex> lock(FTarefas);
        if (TGenericThread* executor = task->Thread()) {
            Escrever(TTipoLog::Info, "Aguardando o seguinte PA finalizar sua execução: " +
                                         task->Dto().DsPontoEntrada());
            fim = executor->Completion();
        }
    }
    // Not holding the tasks: the executor's end is reported by the main thread, which takes
    // them to clear the task's thread. Meanwhile the instance still gives signs of life (or
    // another would take its runs for interrupted), runs past their maximum time are stopped
    // and the watchdog hears from the loop.
    if (fim) {
        while (!fim->WaitFor(std::chrono::seconds(1))) {
            std::lock_guard<std::mutex> lock(FTarefas);
            ManterRegistro();
            VerificarTempoMaximo();
            NotificarSystemd("WATCHDOG=1");
        }
    }
    std::lock_guard<std::mutex> lock(FTarefas);
    Retirar(FLista, task);
    Retirar(FListaPendentes, task);
    delete task;
}

void TScheduleThread::OnTerminateThreadTask(TGenericThread& sender) {
    std::lock_guard<std::mutex> lock(FTarefas);
    TTaskTime* task = nullptr;
    for (auto* lista : {&FLista, &FListaPendentes})
        for (TTaskTime* t : *lista)
            if (t->Thread() == &sender) task = t;
    if (!task) return;
    const std::string nome = task->Dto().DsPontoEntrada();
    // The task is idle again whatever the log does below.
    task->SetThread(nullptr);
    task->Execucao() = {};
    std::exception_ptr erroProxima;
    try {
        task->CalcularProximaExecucao();
    } catch (...) { erroProxima = std::current_exception(); }
    try {
        if (sender.FatalException())
            FLog->Escrever(sender, TTipoLog::Erro,
                           "Ocorreu uma exceção na execução de um PA!\r\nPA: " + nome +
                               "\r\nErro: " + MensagemDe(sender.FatalException()));
        if (erroProxima)
            FLog->Escrever(sender, TTipoLog::Erro,
                           "Ocorreu uma exceção ao calcular a próxima execução de um PA!\r\nPA: " +
                               nome + "\r\nErro: " + MensagemDe(erroProxima));
        std::string texto = "Finalizado PA: " + nome;
        if (task->Periodica()) texto += ", Próx exec: " + DateTimeToStr(task->ProximaExecucao());
        FLog->Escrever(sender, TTipoLog::Info, texto);
    } catch (...) {
        // Records reach standard output before a failing log file raises.
    }
}

}  // namespace qv
