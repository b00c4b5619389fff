#pragma once
// One scheduled autonomous program: its record, its schedule rows, its executor thread while
// it runs and its timing. A calendar task (first row of type Agendado) is due when month,
// day, weekday, hour and minute match one of its rows, at most once per row and clock hour; a
// periodic task (Periodico) is due at its next execution, the end of its last run plus the
// interval of its first row. The memory file keeps both from repeating after a restart.
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "service/arquivo_memoria.h"
#include "service/dto_qor_pontoentrada.h"
#include "service/dto_qor_pontoentrada_agenda.h"
#include "service/generic_object.h"

namespace qv {

class TGenericThread;

// The current moment split up once per calendar check; day of week 1 = Monday .. 7 = Sunday.
struct TDecodedDateTime {
    uint16_t Ano, Mes, Dia, Hora, Minuto, Segundo, Milissegundo, DiaSemana;
};
TDecodedDateTime DecodificarDataHora(TDateTime valor);

// A calendar field that is neither "*" nor an integer; the message names the field.
QV_DECLARE_EXCEPTION(ECampoAgendaInvalido, EConvertError);

class TTaskTime : public TGenericObject {
public:
    using Agenda = TQor_PontoEntrada_AgendaDTO;
    using ListaAgenda = std::vector<std::unique_ptr<Agenda>>;

    // Tasks share one copy of the memory file; without one the task opens the default file.
    explicit TTaskTime(std::shared_ptr<TArquivoMemoria> memoria = nullptr);
    const char* ClassName() const override { return "TTaskTime"; }

    TGenericThread* Thread() const { return FThread; }
    void SetThread(TGenericThread* thread) { FThread = thread; }
    bool TaskNova() const { return FTaskNova; }
    void SetTaskNova(bool nova) { FTaskNova = nova; }
    TQor_PontoEntradaDTO& Dto() { return *FDto; }
    const TQor_PontoEntradaDTO& Dto() const { return *FDto; }
    // Add rows here; remove them with ExcluirAgendas, which keeps DtoAgendaProxima valid.
    ListaAgenda& DtoAgenda() { return FDtoAgenda; }
    const ListaAgenda& DtoAgenda() const { return FDtoAgenda; }
    const Agenda* DtoAgendaProxima() const { return FDtoAgendaProxima; }
    TDateTime ProximaExecucao() const { return FProximaExecucao; }
    // True when the first row makes this a periodic task.
    bool Periodica() const;
    // A periodic task's interval in minutes (the first row's hours and minutes; text that is
    // not a number counts as 0); -1 for a calendar task.
    int IntervaloMinutos() const;
    // A periodic task's next execution, set from what the run history knows (another
    // instance's last run); truncated to the minute.
    void DefinirProximaExecucao(TDateTime valor) { FProximaExecucao = RemoverSegundos(valor); }

    // The run going on: its claim in the run history (0 without one), when it began, and
    // whether it was asked to stop. Kept by the schedule thread, reset at each start.
    struct TExecucao {
        int64_t PkExecucao = 0;
        std::chrono::steady_clock::time_point Inicio{};
        bool ParadaSolicitada = false;
    };
    TExecucao& Execucao() { return FExecucao; }
    const TExecucao& Execucao() const { return FExecucao; }
    TArquivoMemoria& ArqMem() { return *FArqMem; }

    // Clears TaskNova; a periodic task gets its next execution: now plus the first row's
    // hours and minutes, truncated to the minute.
    void CalcularProximaExecucao();
    // Whether the task is due now; a true answer has been recorded in the memory file.
    bool GetExecutar();
    bool Executar() { return GetExecutar(); }

    // A calendar row with a field that is neither "*" nor an integer is never due; the other
    // rows are checked as usual. Its error is handed out once (AvisosAgenda) until
    // EsquecerAvisosAgenda, which the schedule thread calls at every reload.
    bool GetExecutarAgendado();
    bool GetExecutarPeriodico();
    // Raises ECampoAgendaInvalido for a field that is neither "*" nor an integer, when reached:
    // the fields are tested in order and the test stops at the first that does not match.
    bool VerificarExecAgendado(const Agenda& agenda, const TDecodedDateTime& agora) const;
    bool VerificarUltimaExecAgendado(const Agenda& agenda, const TDecodedDateTime& agora);
    static TDateTime RemoverSegundos(TDateTime valor) { return qv::RemoverSegundos(valor); }

    // Deletes the rows for which `excluir` is true. A periodic task whose chosen row goes
    // takes its new first row, keeping its next execution.
    template <class Pred>
    void ExcluirAgendas(Pred excluir) {
        bool perdeu_proxima = false;
        std::erase_if(FDtoAgenda, [&](const std::unique_ptr<Agenda>& agenda) {
            if (!excluir(*agenda)) return false;
            perdeu_proxima |= agenda.get() == FDtoAgendaProxima;
            return true;
        });
        if (perdeu_proxima) FDtoAgendaProxima = Periodica() ? FDtoAgenda.front().get() : nullptr;
    }

    // The errors of invalid schedule rows found since the last call, for the log.
    std::vector<std::string> AvisosAgenda() { return std::exchange(FAvisosAgenda, {}); }
    void EsquecerAvisosAgenda() { FAgendasAvisadas.clear(); }

    void CarregarMem() { FArqMem->Carregar(); }
    bool VerificarMem(const Agenda& agenda, TDateTime& data_mem);
    void SalvarMem(const Agenda& agenda);

private:
    TGenericThread* FThread = nullptr;  // not owned
    bool FTaskNova = true;
    std::unique_ptr<TQor_PontoEntradaDTO> FDto;
    ListaAgenda FDtoAgenda;
    const Agenda* FDtoAgendaProxima = nullptr;  // one of FDtoAgenda
    TDateTime FProximaExecucao = 0;
    std::shared_ptr<TArquivoMemoria> FArqMem;
    TExecucao FExecucao;
    std::vector<std::string> FAvisosAgenda;
    std::set<int> FAgendasAvisadas;  // rows whose error was handed out since the last reload
};

}  // namespace qv
