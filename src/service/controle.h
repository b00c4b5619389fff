#pragma once
// What the operator's command (quorvanectl) reads from the database: the stored autonomous
// programs with their schedule rows, the run history, and each active program's situation
// (schedule in words, next due time, last run, the instance running it now).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "service/schedule_load.h"
#include "service/validacao_agenda.h"

namespace qv {

class TSQLConnection;

struct TProgramaCadastrado {
    int Pk = 0;
    std::string Codigo;
    std::string Nome;  // "code - description", as in the log
    std::string Fonte;
    std::string Status;
    std::vector<TAgendaLida> Agendas;  // the active rows
};

struct TExecucaoRegistrada {
    int64_t Pk = 0;
    std::string Codigo, Nome;
    int PkAgenda = 0;               // 0: run by hand
    TDateTime Inicio = 0, Fim = 0;  // Fim 0: not ended
    int64_t DuracaoMs = -1;         // -1: unknown
    std::string Resultado;          // as stored (EXECUTANDO, SUCESSO...)
    std::string Instancia, Mensagem;
};

struct TSituacaoPrograma {
    TProgramaCadastrado Programa;
    std::string Agenda;        // every active row in words, "; " between them
    TDateTime Proxima = 0;     // 0: not known
    std::string ProximaTexto;  // the next due time, or why there is none
    std::optional<TExecucaoRegistrada> Ultima;
    std::string EmExecucaoPor;       // the instance running it now, or empty
    bool InstanciaSemSinal = false;  // that instance has given no sign of life lately
};

// Active autonomous programs (STATUS "A", type 1) with their active rows, by code.
std::vector<TProgramaCadastrado> LerProgramasAtivos(TSQLConnection& conexao);
// The programs as the service's load checks them (ValidarCarga).
std::vector<TProgramaComAgendas> ParaValidar(const std::vector<TProgramaCadastrado>& programas);
// The autonomous program of that code, whatever its status.
std::optional<TProgramaCadastrado> LerPrograma(TSQLConnection& conexao, const std::string& codigo);
// The last `ultimas` runs, newest first, of one program (empty code: of all).
std::vector<TExecucaoRegistrada> LerHistorico(TSQLConnection& conexao, const std::string& codigo,
                                              int ultimas);
// Every active program's situation at `agora`.
std::vector<TSituacaoPrograma> LerSituacao(TSQLConnection& conexao, TDateTime agora,
                                           int inativa_segundos);

// "850 ms", "12,4 s", "3 min 05 s", "2 h 07 min".
std::string TextoDuracao(int64_t ms);

}  // namespace qv
