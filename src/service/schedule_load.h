#pragma once
// A task reload: reads the active autonomous programs and their active schedule rows and
// brings the schedule thread's task lists in line. Tasks of vanished programs are freed, or
// parked in the pending list while they still run; tasks of programs still there are updated
// in place (keeping their timing and position) unless they are running; new programs get new
// tasks at the end of the list.
#include <memory>
#include <string>
#include <vector>

#include "service/arquivo_memoria.h"
#include "service/generic_object.h"
#include "service/task_time.h"

namespace qv {

class TDBConnection;
class TQor_FactoryDAO;

// One program as the reload reads it.
struct TProgramaLido {
    int PkPontoEntrada = 0;
    std::string PontoEntrada;  // code " - " description
    std::string Codigo_Fonte;
    std::string CdPontoEntrada;  // the code alone
};

// One active schedule row as the reload reads it.
struct TAgendaLida {
    int PkPontoEntrada_Agenda = 0;
    int Tipo = 0;
    std::string Mes, Dia, DiaSemana, Hora, Minuto;
};

// A program or schedule row the service does not run (or does not run as it reads), found
// when the programs are loaded; the service logs it once, quorvanectl check lists it.
struct TProblemaCarga {
    int PkPontoEntrada = 0;
    std::string Programa;  // "code - description"
    int PkAgenda = 0;      // the row; 0 when the program as a whole is not run
    std::string Mensagem;
    bool Recusa = true;  // not run at all
    // The log record: "Agendamento inválido do PA 010 - Envio, linha de agenda 11: MES = 13
    // fora de 1 a 12: nunca é devida; esta linha não será executada até ser corrigida."
    std::string TextoLog() const;
    bool operator==(const TProblemaCarga&) const = default;
};

// Where a reload reads from.
class TFonteTarefas {
public:
    virtual ~TFonteTarefas() = default;
    virtual std::vector<TProgramaLido> BuscarProgramas() = 0;
    virtual std::vector<TAgendaLida> BuscarAgendas(int pk_ponto_entrada) = 0;
};

// The reconciliation proper: everything is read first and checked (ValidarCarga), then the
// lists are brought in line with the programs and rows the service can run. New tasks share
// `memoria`. A read failure leaves the lists untouched. Returns the problems found, each once.
std::vector<TProblemaCarga> ReconciliarTarefas(TFonteTarefas& fonte,
                                               const std::shared_ptr<TArquivoMemoria>& memoria,
                                               std::vector<TTaskTime*>& lista,
                                               std::vector<TTaskTime*>& pendentes);

class TScheduleLoad : public TGenericObject, private TFonteTarefas {
public:
    // Opens a connection of its own from the command line (raises the driver's error).
    explicit TScheduleLoad(std::shared_ptr<TArquivoMemoria> memoria);
    ~TScheduleLoad() override;
    const char* ClassName() const override { return "TScheduleLoad"; }

    // ReconciliarTarefas on this loader's connection.
    std::vector<TProblemaCarga> GetTaskTimes(std::vector<TTaskTime*>& lista,
                                             std::vector<TTaskTime*>& pendentes);

private:
    std::vector<TProgramaLido> BuscarProgramas() override;
    std::vector<TAgendaLida> BuscarAgendas(int pk_ponto_entrada) override;

    std::shared_ptr<TArquivoMemoria> FMemoria;
    std::unique_ptr<TDBConnection> FDbConnection;
    std::unique_ptr<TQor_FactoryDAO> FFactoryDAO;
};

}  // namespace qv
