#pragma once
// Which stored programs and schedule rows the service runs, decided when the programs are
// loaded; quorvanectl check names the same problems. What is left out costs only itself:
//   - a program without source code (NULL or blank) is not run (an empty program would run
//     and be recorded as a success);
//   - programs that share a key, and rows that share a key, are not run: the memory file, the
//     run claims and the history tell runs apart by these keys (a database without its primary
//     keys can hold such rows);
//   - a row that AnalisarAgenda refuses is not run (a type other than 0 or 1, a calendar field
//     out of its range, a periodic interval beyond the integer range, negative, zero or longer
//     than 100 years);
//   - among the remaining rows, the one of lowest key decides the program's kind: rows of the
//     other kind are not run, and a periodic program follows its periodic row of lowest key
//     alone;
//   - a program left without rows is not run.
#include <vector>

#include "service/schedule_load.h"

namespace qv {

struct TProgramaComAgendas {
    TProgramaLido Programa;
    std::vector<TAgendaLida> Agendas;  // its active rows
};

// The programs to schedule, in the order read, each with the rows to run in key order.
// `problemas` receives each problem once: programs in the order read, their rows by key.
std::vector<TProgramaComAgendas> ValidarCarga(const std::vector<TProgramaComAgendas>& lidos,
                                              std::vector<TProblemaCarga>& problemas);

}  // namespace qv
