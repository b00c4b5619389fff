#include "service/thread_schedule.h"

#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "service/exceptions.h"

namespace qv {

int TScheduleThread::IntervaloPassagemMs() {
    const char* valor = std::getenv("QUORVANE_PASS_MS");
    const int64_t ms = valor ? StrToIntDef(valor, 0) : 0;
    return ms > 0 && ms <= 3600000 ? static_cast<int>(ms) : 5000;
}

TScheduleThread::TScheduleThread(FILE* saida)
    : FParametros(std::make_unique<TParametros>()),
      FLog(std::make_unique<TLog>(FParametros->LogFile(), saida)),
      intervalo_ms_(IntervaloPassagemMs()) {}

TScheduleThread::~TScheduleThread() {
    // The loop must be over before the members it uses go away.
    Terminate();
    if (Started()) WaitFor();
}

void TScheduleThread::Escrever(TTipoLog tipo, const std::string& mensagem) {
    FLog->Escrever(*this, tipo, mensagem, true);
}

void TScheduleThread::LogarExcecao(std::exception_ptr erro) {
    std::string texto;
    try {
        std::rethrow_exception(erro);
    } catch (const EServiceGeneric& e) {
        texto = e.what();
    } catch (const Exception& e) {
        texto = std::string("Ocorreu uma exceção desconhecida:\r\n") + e.ClassName() + ": " +
                e.what();
    } catch (const std::exception& e) {
        texto = std::string("Ocorreu uma exceção desconhecida:\r\nException: ") + e.what();
    }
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
        // The first pass reloads at once.
        int64_t passagens = FParametros->GetReloadTime();
        while (!Terminated()) {
            ExecutarPassagem(passagens);
            ++passagens;
            SleepUnlessTerminated(intervalo_ms_);
        }
        FinalizarTasks();
        Escrever(TTipoLog::Info, "Aplicação finalizada");
    } catch (...) {
        LogarExcecao(std::current_exception());
    }
}

void TScheduleThread::ExecutarPassagem(int64_t& passagens) {
    std::lock_guard<std::mutex> lock(FTarefas);
    try {
        if (passagens == FParametros->GetReloadTime()) {
            passagens = 0;
            CarregarTasks();
        }
        VerificarExecucoes();
    } catch (...) {
        LogarExcecao(std::current_exception());
    }
}

void TScheduleThread::CarregarTasks() {}
void TScheduleThread::VerificarExecucoes() {}
void TScheduleThread::FinalizarTasks() {}

}  // namespace qv
