#pragma once
// Schedule rows as an operator reads them: in words, checked for values that can never be due
// or are malformed, and (calendar rows) their next due time. Used by quorvanectl; the rules are
// those of the due checks of TTaskTime.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "service/schedule_load.h"

namespace qv {

// "a cada 15 min", "toda segunda-feira às 08:00", "no dia 15 de março, de hora em hora"...
// A row with a problem is described by its first problem.
std::string DescreverAgenda(const TAgendaLida& agenda);

// The longest periodic interval: 100 years. A longer one would reach past the calendar.
inline constexpr int64_t kMaiorIntervaloMinutos = 876000LL * 60;

// One thing wrong with a row. `Recusa`: the service does not run the row at all; otherwise
// the row runs, though not as it reads (a periodic field that is not a number counts as 0).
struct TProblemaAgenda {
    std::string Texto;
    bool Recusa = true;
};

// Why the row is malformed or can never be due; empty when it is sound. The type must be 0 or
// 1. A calendar field that is not "*" must be a whole number in its range (month 1-12, day
// 1-31, weekday 1-7, hour 0-23, minute 0-59), and the row must match some real date (not the
// 31st of April): any problem refuses the row. A periodic field that is not a whole number
// counts as 0, and a zero interval runs once after each load (warnings); a field beyond the
// integer range, or an interval that is negative or longer than kMaiorIntervaloMinutos,
// refuses the row.
std::vector<TProblemaAgenda> AnalisarAgenda(const TAgendaLida& agenda);
// The texts of AnalisarAgenda.
std::vector<std::string> ProblemasAgenda(const TAgendaLida& agenda);
// Whether a problem of AnalisarAgenda refuses the row.
bool AgendaRecusada(const TAgendaLida& agenda);

// The next minute, from `agora` on, at which a sound calendar row is due: each matching hour
// once, at its fixed minute or (minute "*") at its start, or now when the current hour matches
// and has not run yet (`executada_na_hora` false). 0 when it is never due.
TDateTime ProximaAgendada(const TAgendaLida& agenda, TDateTime agora, bool executada_na_hora);

}  // namespace qv
