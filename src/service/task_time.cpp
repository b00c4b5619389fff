/*
 * Decides when a task is due and records each start in the memory file, keyed by schedule row.
 * Calendar rows are matched field by field against the decoded current time. A periodic task is
 * due only in the exact minute of its stored next execution. A remembered start blocks a second
 * one within the same minute (periodic) or the same clock hour (calendar). A bad calendar field
 * raises ECampoAgendaInvalido inside the check; GetExecutarAgendado catches it per row and turns
 * it into at most one warning per row.
 */
#include "service/task_time.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/format.h"

namespace qv {
namespace {

// "*" matches anything; otherwise the field must be an integer equal to the current value.
bool CampoConfere(const std::string& campo, int atual, const char* nome) {
    if (campo == "*") return true;
    int64_t valor = 0;
    // Text such as "1,2" or "" is not an integer and raises here with the field's name.
    if (!TryStrToInt(campo, valor))
        throw ECampoAgendaInvalido(std::string(nome) + " = \"" + campo +
                                   "\", que não é \"*\" nem um número inteiro");
    // A number outside the field's range, such as MES "13", simply never matches.
    return valor == atual;
}

int ParaInteiro(const std::string& texto) {
    const int64_t v = StrToIntDef(texto, 0);
    // Non-numbers (default 0) and values outside the int range both become 0.
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int>(v);
}

}  // namespace

TDecodedDateTime DecodificarDataHora(TDateTime valor) {
    const DateParts d = DecodeDate(valor);
    const TimeParts t = DecodeTime(valor);
    // DayOfWeek gives Sunday 1 to Saturday 7: Sunday (1+5)%7+1 = 7, Monday (2+5)%7+1 = 1.
    const int dia_semana = (DayOfWeek(valor) + 5) % 7 + 1;  // Sunday=1 -> Monday=1
    auto u = [](int v) { return static_cast<uint16_t>(v); };
    return {u(d.year),   u(d.month),  u(d.day),         u(t.hour),
            u(t.minute), u(t.second), u(t.millisecond), u(dia_semana)};
}

TTaskTime::TTaskTime(std::shared_ptr<TArquivoMemoria> memoria)
    : FDto(std::make_unique<TQor_PontoEntradaDTO>()),
      FArqMem(memoria ? std::move(memoria) : std::make_shared<TArquivoMemoria>()) {}

bool TTaskTime::Periodica() const {
    return !FDtoAgenda.empty() && FDtoAgenda.front()->Tipo() == TTipoAgenda::Periodico;
}

int TTaskTime::IntervaloMinutos() const {
    if (!Periodica()) return -1;
    const Agenda& primeira = *FDtoAgenda.front();
    // The sum is computed in 64 bits because hours times 60 can exceed int; for example, Hora "1"
    // and Minuto "30" give 90.
    const int64_t minutos =
        static_cast<int64_t>(ParaInteiro(primeira.Minuto())) + ParaInteiro(primeira.Hora()) * 60LL;
    return static_cast<int>(std::clamp<int64_t>(minutos, INT32_MIN, INT32_MAX));
}

void TTaskTime::CalcularProximaExecucao() {
    // TaskNova is cleared for calendar tasks too, which have no next execution to compute.
    FTaskNova = false;
    if (!Periodica()) return;
    FDtoAgendaProxima = FDtoAgenda.front().get();
    const double segundos = ParaInteiro(FDtoAgendaProxima->Minuto()) * 60.0 +
                            ParaInteiro(FDtoAgendaProxima->Hora()) * 3600.0;
    // Dividing seconds by 86400 turns them into a fraction of a day; 90 minutes is 5400 s, or
    // 0.0625.
    FProximaExecucao = RemoverSegundos(Now() + segundos / 86400.0);
}

bool TTaskTime::GetExecutar() {
    if (FDtoAgenda.empty()) return false;
    switch (FDtoAgenda.front()->Tipo()) {
        case TTipoAgenda::Agendado: return GetExecutarAgendado();
        case TTipoAgenda::Periodico: return GetExecutarPeriodico();
    }
    // A Tipo that is neither enumerator is never due.
    return false;
}

bool TTaskTime::GetExecutarPeriodico() {
    if (!FDtoAgendaProxima) return false;
    const TDateTime agora = Now();
    const TDecodedDateTime atual = DecodificarDataHora(agora);
    const TDecodedDateTime proxima = DecodificarDataHora(FProximaExecucao);
    // Only the exact minute counts; if that minute passes unchecked, the task is not caught up
    // here.
    if (DateOf(FProximaExecucao) != DateOf(agora)) return false;
    if (proxima.Hora != atual.Hora) return false;
    if (proxima.Minuto != atual.Minuto) return false;
    // No second start within the same minute. The date takes part: an entry from another
    // day at the same clock minute says nothing about this minute.
    TDateTime lembrada = 0;
    // The remembered start is compared on date, hour and minute, so one from another day does not
    // block.
    if (VerificarMem(*FDtoAgendaProxima, lembrada)) {
        const TDecodedDateTime mem = DecodificarDataHora(lembrada);
        if (DateOf(lembrada) == DateOf(agora) && mem.Hora == atual.Hora &&
            mem.Minuto == atual.Minuto)
            return false;
    }
    // The start is saved before reporting true, so a second check in the same minute finds it.
    SalvarMem(*FDtoAgendaProxima);
    return true;
}

bool TTaskTime::GetExecutarAgendado() {
    // Reset so that afterwards it points at the last matching row, or stays null when none is due.
    FDtoAgendaProxima = nullptr;
    const TDecodedDateTime agora = DecodificarDataHora(Now());
    bool executar = false;
    // Every row is checked; several may match in one pass and each is recorded.
    for (const auto& agenda : FDtoAgenda) {
        bool confere = false;
        try {
            confere = VerificarExecAgendado(*agenda, agora);
        } catch (const ECampoAgendaInvalido& e) {
            // A typo in one row must not keep the other rows, or other programs, from running.
            if (FAgendasAvisadas.insert(agenda->PkPontoEntrada_Agenda()).second)
                FAvisosAgenda.push_back(
                    "Agendamento inválido do PA " + FDto->DsPontoEntrada() +
                    ": a linha de agenda " + std::to_string(agenda->PkPontoEntrada_Agenda()) +
                    " tem " + e.what() + "; esta linha não será executada até ser corrigida.");
            continue;
        }
        // The memory check runs only for a matching row, so rows that do not match write nothing.
        if (confere && VerificarUltimaExecAgendado(*agenda, agora)) {
            SalvarMem(*agenda);
            FDtoAgendaProxima = agenda.get();
            executar = true;
        }
    }
    return executar;
}

bool TTaskTime::VerificarExecAgendado(const Agenda& agenda, const TDecodedDateTime& agora) const {
    return CampoConfere(agenda.Mes(), agora.Mes, "MES") &&
           CampoConfere(agenda.Dia(), agora.Dia, "DIA") &&
           CampoConfere(agenda.DiaSemana(), agora.DiaSemana, "DIASEMANA") &&
           CampoConfere(agenda.Hora(), agora.Hora, "HORA") &&
           CampoConfere(agenda.Minuto(), agora.Minuto, "MINUTO");
}

bool TTaskTime::VerificarUltimaExecAgendado(const Agenda& agenda, const TDecodedDateTime& agora) {
    TDateTime lembrada = 0;
    // A row with no remembered start is due.
    if (!VerificarMem(agenda, lembrada)) return true;
    const TDecodedDateTime mem = DecodificarDataHora(lembrada);
    // The same year, month, day and hour blocks the run; a row with MINUTO "*" matches every
    // minute of the hour, but only the first of them starts.
    return !(mem.Ano == agora.Ano && mem.Mes == agora.Mes && mem.Dia == agora.Dia &&
             mem.Hora == agora.Hora);
}

bool TTaskTime::VerificarMem(const Agenda& agenda, TDateTime& data_mem) {
    // Keys are schedule-row keys, so tasks sharing one memory file do not overlap.
    return FArqMem->Verificar(agenda.PkPontoEntrada_Agenda(), data_mem);
}

void TTaskTime::SalvarMem(const Agenda& agenda) {
    FArqMem->Salvar(agenda.PkPontoEntrada_Agenda(), Now());
}

}  // namespace qv
