#pragma once
// A stored program run now by the operator (quorvanectl run), as the service would run it: its
// run is claimed in the run history like a scheduled one (so it cannot overlap a run of the
// same program by any instance), it runs in an executor thread of its own with its own
// connection and transaction, its records are those of the service, and its end is recorded.
#include <atomic>
#include <string>

#include "service/controle.h"
#include "service/db_connection.h"
#include "service/registro_execucoes.h"

namespace qv {

class TLog;

struct TResultadoManual {
    bool Iniciada = false;  // false: another run of the program goes on (Instancia)
    TResultadoExecucao Resultado = TResultadoExecucao::Sucesso;
    std::string Instancia;
};

// Runs on the main thread, which receives the executor's end. `parar` becoming true (Ctrl+C)
// asks the program to stop at its next statement. Raises when the database cannot be reached.
TResultadoManual ExecutarManual(const TDadosConexao& dados, const TProgramaCadastrado& programa,
                                const std::string& instancia, int inativa_segundos, TLog& log,
                                const std::atomic<bool>& parar);

}  // namespace qv
