/*
 * Runs one stored program at the operator's request, through the same history machinery as the
 * scheduler. ExecutarManual opens a run registry and claims the run, returning at once if another
 * instance holds it. Otherwise it fills a task record, starts an executor thread it owns, and
 * polls that thread's completion every 200 ms. While polling it forwards a stop request once and
 * sends a heartbeat every 10 seconds. The thread's end handler classifies and logs the outcome,
 * and after the loop pending records are written and the registry is closed.
 */
#include "service/execucao_manual.h"

#include <chrono>
#include <memory>

#include "service/exceptions.h"
#include "service/generic_object.h"
#include "service/log.h"
#include "service/task_time.h"
#include "service/thread_executor.h"

namespace qv {
namespace {

// The sender of the records the service's schedule thread would write.
class TExecucaoManual : public TGenericObject {
public:
    const char* ClassName() const override { return "TExecucaoManual"; }
};

// Any std::exception yields its what(); any other thrown type yields a fixed text.
std::string MensagemDe(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) { return e.what(); } catch (...) {
        return "Erro desconhecido.";
    }
}

// No exception means success. A compile error counts as such even if a stop was requested; any
// other exception counts as an interruption when the thread had been asked to terminate, and as an
// execution error otherwise.
TResultadoExecucao ResultadoDe(const std::exception_ptr& erro, bool interrompido) {
    if (!erro) return TResultadoExecucao::Sucesso;
    try {
        std::rethrow_exception(erro);
    } catch (const ECompilador&) { return TResultadoExecucao::ErroCompilacao; } catch (...) {
        return interrompido ? TResultadoExecucao::Interrompido : TResultadoExecucao::ErroExecucao;
    }
}

}  // namespace

TResultadoManual ExecutarManual(const TDadosConexao& dados, const TProgramaCadastrado& programa,
                                const std::string& instancia, int inativa_segundos, TLog& log,
                                const std::atomic<bool>& parar) {
    TRegistroExecucoes registro(dados, instancia, inativa_segundos);
    std::string aviso;
    // A warning from Iniciar is only logged; the run still goes ahead.
    registro.Iniciar(aviso);
    const TExecucaoManual remetente;
    if (!aviso.empty()) log.Escrever(remetente, TTipoLog::Erro, aviso);

    TResultadoManual resultado;
    const TReivindicacao r = registro.Reivindicar({programa.Pk, programa.Codigo, 0, 0, -1});
    // Unless the claim is won, nothing runs: the holding instance is reported to the caller and to
    // the log, and the registry is closed.
    if (r.Situacao != TReivindicacao::TSituacao::Ganha) {
        resultado.Instancia = r.Instancia;
        log.Escrever(remetente, TTipoLog::Info,
                     "O seguinte PA não foi iniciado pois está em execução em outra instância (" +
                         r.Instancia + "): " + programa.Nome);
        registro.Encerrar();
        return resultado;
    }
    resultado.Iniciada = true;

    TTaskTime task;
    task.Dto().SetPkPontoEntrada(programa.Pk);
    task.Dto().SetCdPontoEntrada(programa.Codigo);
    task.Dto().SetDsPontoEntrada(programa.Nome);
    task.Dto().SetCodigo_Fonte(programa.Fonte);
    task.Execucao().PkExecucao = r.PkExecucao;
    log.Escrever(remetente, TTipoLog::Info, "Iniciado PA: " + programa.Nome);

    // Owned here (not freeing itself), so that a stop request can never reach a thread object
    // that is gone; its end is reported here, on the main thread.
    auto executor = std::make_unique<TExecutorThread>(task, &log, &registro);
    executor->SetFreeOnTerminate(false);
    executor->SetDadosConexao(dados);
    // The handler captures this function's locals by reference, so it must not outlive
    // ExecutarManual. Logging failures are swallowed so that the handler never throws.
    executor->SetOnTerminate([&](TGenericThread& sender) {
        const std::exception_ptr erro = sender.FatalException();
        resultado.Resultado = ResultadoDe(erro, sender.Terminated());
        try {
            if (erro)
                log.Escrever(sender, TTipoLog::Erro,
                             "Ocorreu uma exceção na execução de um PA!\r\nPA: " + programa.Nome +
                                 "\r\nErro: " + MensagemDe(erro));
            log.Escrever(sender, TTipoLog::Info, "Finalizado PA: " + programa.Nome);
        } catch (...) {
            // The records reached standard output.
        }
    });
    // The completion object is taken as a shared pointer before Start, so it stays alive for the
    // wait whatever happens to the thread object.
    const std::shared_ptr<const TThreadCompletion> fim = executor->Completion();
    executor->Start();
    bool parada_pedida = false;
    auto proximo_sinal = std::chrono::steady_clock::now();
    // Polling every 200 ms forwards a stop request promptly; the parada_pedida flag ensures
    // Terminate is called at most once.
    while (!fim->WaitFor(std::chrono::milliseconds(200))) {
        if (parar.load() && !parada_pedida) {
            parada_pedida = true;
            executor->Terminate();
            log.Escrever(remetente, TTipoLog::Info,
                         "Solicitada a interrupção do seguinte PA: " + programa.Nome);
        }
        // A sign of life, so that the instances of the service do not take this run for one
        // left behind.
        if (std::chrono::steady_clock::now() >= proximo_sinal) {
            // Advancing from the previous deadline rather than from now keeps a 10-second cadence.
            // The first heartbeat goes out on the first pass, because proximo_sinal starts at the
            // current time. After a long stall, several heartbeats follow 200 ms apart until the
            // deadline catches up.
            proximo_sinal += std::chrono::seconds(10);
            // A failed heartbeat is only logged; the run keeps going.
            try {
                registro.Sinalizar();
            } catch (const std::exception& e) { log.Escrever(remetente, TTipoLog::Erro, e.what()); }
        }
    }
    // Reached only after completion is signalled, so the thread's pending records are flushed
    // before the registry closes. A failure here is logged and the result is still returned.
    try {
        registro.GravarPendentes();
        registro.Encerrar();
    } catch (const std::exception& e) { log.Escrever(remetente, TTipoLog::Erro, e.what()); }
    return resultado;
}

}  // namespace qv
