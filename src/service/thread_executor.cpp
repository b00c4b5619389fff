#include "service/thread_executor.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "db/sql_connection.h"
#include "platform/datetime.h"
#include "script/script.h"
#include "script/thread_output.h"
#include "scripthost/programa_autonomo.h"
#include "service/db_connection.h"
#include "service/exceptions.h"
#include "service/log.h"
#include "service/registro_execucoes.h"
#include "service/task_time.h"
#include "utils/mensagem.h"

namespace qv {

TExecutorThread::TExecutorThread(TTaskTime& ATaskTime, TLog* ALog, TRegistroExecucoes* ARegistro)
    : FTaskTime(ATaskTime),
      FLog(ALog),
      FRegistro(ARegistro),
      FPkExecucao(ATaskTime.Execucao().PkExecucao) {
    SetFreeOnTerminate(true);
}

void TExecutorThread::Execute() {
    const auto inicio = std::chrono::steady_clock::now();
    auto segundos = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    };
    // A terminate request reaches the script as a stop request.
    script::SetThreadStopRequest(&TerminateRequest());
    try {
        ExecutarPrograma();
        // Asked to stop, the run is interrupted even when the script went on to its end.
        if (Terminated()) throw EExecucaoInterrompida();
    } catch (...) {
        script::SetThreadStopRequest(nullptr);
        RegistrarFim(std::current_exception(), segundos());
        throw;
    }
    script::SetThreadStopRequest(nullptr);
    RegistrarFim(nullptr, segundos());
}

void TExecutorThread::TerminateRequested() {
    std::lock_guard<std::mutex> lock(FConexaoAtivaMutex);
    if (FConexaoAtiva) FConexaoAtiva->CancelStatements();
}

void TExecutorThread::DefinirConexaoAtiva(TSQLConnection* conexao) {
    std::lock_guard<std::mutex> lock(FConexaoAtivaMutex);
    FConexaoAtiva = conexao;
    // A request that came while the connection was being opened.
    if (conexao && Terminated()) conexao->CancelStatements();
}

void TExecutorThread::RegistrarFim(const std::exception_ptr& erro, double segundos) {
    if (!FRegistro || FPkExecucao == 0) return;
    TResultadoExecucao resultado = TResultadoExecucao::Sucesso;
    std::string mensagem;
    if (erro) {
        try {
            std::rethrow_exception(erro);
        } catch (const ECompilador& e) {
            resultado = TResultadoExecucao::ErroCompilacao;
            mensagem = e.what();
        } catch (const std::exception& e) {
            resultado =
                Terminated() ? TResultadoExecucao::Interrompido : TResultadoExecucao::ErroExecucao;
            mensagem = e.what();
        } catch (...) {
            resultado =
                Terminated() ? TResultadoExecucao::Interrompido : TResultadoExecucao::ErroExecucao;
            mensagem = "Erro desconhecido.";
        }
    }
    if (FRegistro->Finalizar(FPkExecucao, resultado, mensagem, Now(),
                             static_cast<int64_t>(segundos * 1000 + 0.5)) ||
        !FLog)
        return;
    try {
        FLog->Escrever(*this, TTipoLog::Erro,
                       "Não foi possível gravar no histórico o fim do PA " +
                           FTaskTime.Dto().DsPontoEntrada() +
                           "; será gravado quando o banco de dados responder.");
    } catch (const Exception&) {
        // The record reached standard output.
    }
}

void TExecutorThread::ExecutarPrograma() {
    // The routines' messages and the script's Write/WriteLn lines become Info records of
    // this thread.
    std::optional<TQor_SaidaMensagem> mensagens;
    std::optional<script::TThreadOutput> escrita;
    if (FLog) {
        auto registrar = [this](std::string_view texto) {
            try {
                FLog->Escrever(*this, TTipoLog::Info, texto);
            } catch (const Exception&) {
                // The record reached standard output; a full disk must not fail the script.
            }
        };
        mensagens.emplace(registrar);
        escrita.emplace(registrar);
    }

    // Declared in the reverse of the order they are released in: container, utilities,
    // connection; whatever was created goes, also when a step fails.
    std::unique_ptr<TDBConnection> conexao;
    std::unique_ptr<TQor_ProgramaAutonomoCompiladorUtils> utils;
    std::unique_ptr<TQor_ProgramaAutonomo_Container> container;

    container = std::make_unique<TQor_ProgramaAutonomo_Container>();
    utils = std::make_unique<TQor_ProgramaAutonomoCompiladorUtils>();
    conexao = FDadosConexao ? std::make_unique<TDBConnection>(*FDadosConexao)
                            : std::make_unique<TDBConnection>();
    // Declared after the connection, so that no stop request reaches it once it starts closing.
    struct ConexaoCancelavel {
        TExecutorThread& executor;
        ~ConexaoCancelavel() { executor.DefinirConexaoAtiva(nullptr); }
    } cancelavel{*this};
    DefinirConexaoAtiva(conexao->Connection());

    container->SetCodigo_Fonte(FTaskTime.Dto().Codigo_Fonte());
    container->SetConexaoBanco(conexao->Connection());
    utils->Executar(container.get(), true);

    // A script that does not compile is reported through the container, not raised.
    const TQor_CompiladorOutput& saida = *container->CompiladorOutput();
    if (!saida.ExecucaoSucesso()) throw ECompilador(saida.MensagemExcecao());
}

}  // namespace qv
