#include "service/thread_schedule.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "service/exceptions.h"
#include "service/schedule_load.h"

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
      intervalo_ms_(IntervaloPassagemMs()) {}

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

void TScheduleThread::LogarExcecao(std::exception_ptr erro) {
    std::string texto;
    try {
        std::rethrow_exception(erro);
    } catch (const EServiceGeneric& e) { texto = e.what(); } catch (const Exception& e) {
        texto =
            std::string("Ocorreu uma exceção desconhecida:\r\n") + e.ClassName() + ": " + e.what();
    } catch (const std::exception& e) {
        texto = std::string("Ocorreu uma exceção desconhecida:\r\nException: ") + e.what();
    } catch (...) { texto = "Ocorreu uma exceção desconhecida:\r\nException: Erro desconhecido."; }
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
        // The first pass reloads at once. A zero or negative interval is never reached again.
        int64_t passagens = FParametros->GetReloadTime();
        while (!Terminated()) {
            ExecutarPassagem(passagens);
            ++passagens;
            SleepUnlessTerminated(intervalo_ms_);
        }
        for (TTaskTime* task : std::vector<TTaskTime*>(FLista)) FinalizarPA(task);
        for (TTaskTime* task : std::vector<TTaskTime*>(FListaPendentes)) FinalizarPA(task);
        // Threads whose end was already reported may still be finishing.
        for (const auto& fim : FExecutores) fim->Wait();
        FExecutores.clear();
        Escrever(TTipoLog::Info, "Aplicação finalizada");
    } catch (...) { LogarExcecao(std::current_exception()); }
}

void TScheduleThread::ExecutarPassagem(int64_t& passagens) {
    std::lock_guard<std::mutex> lock(FTarefas);
    try {
        if (passagens == FParametros->GetReloadTime()) {
            passagens = 0;
            Recarregar();
        }
        VerificarExecucoes();
    } catch (...) { LogarExcecao(std::current_exception()); }
    std::erase_if(FExecutores, [](const auto& fim) { return fim->Done(); });
}

void TScheduleThread::CarregarTasks() {
    TScheduleLoad carregador(FMemoria);
    carregador.GetTaskTimes(FLista, FListaPendentes);
}

void TScheduleThread::Recarregar() {
    CarregarTasks();
    Escrever(TTipoLog::Info,
             "Conectado no servidor e carregado " + std::to_string(FLista.size()) + " PA");
    for (size_t i = 0; i < FLista.size(); ++i) {
        TTaskTime& task = *FLista[i];
        if (!task.TaskNova()) continue;
        task.CalcularProximaExecucao();
        std::string texto = "PA " + std::to_string(i + 1) + ": " + task.Dto().DsPontoEntrada();
        if (task.Periodica()) texto += TextoProximaExecucao(task);
        Escrever(TTipoLog::Info, texto);
    }
}

void TScheduleThread::VerificarExecucoes() {
    for (TTaskTime* task : FLista) {
        if (!task->GetExecutar()) continue;
        const std::string& nome = task->Dto().DsPontoEntrada();
        if (task->Thread()) {
            Escrever(TTipoLog::Info,
                     "O seguinte PA não foi inicado pois sua última execução ainda não "
                     "finalizou: " +
                         nome);
        } else {
            Escrever(TTipoLog::Info, "Iniciado PA: " + nome);
            ExecutarPA(*task);
        }
    }
}

void TScheduleThread::ExecutarPA(TTaskTime& task) {
    if (!fabrica_executor_)
        throw EServiceGeneric("Nenhum executor de PA disponível para: " +
                              task.Dto().DsPontoEntrada());
    TGenericThread* executor = fabrica_executor_(task);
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
    // them to clear the task's thread.
    if (fim) fim->Wait();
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
