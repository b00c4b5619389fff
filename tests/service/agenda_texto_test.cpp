// Schedule rows in words, their problems and their next due time, as quorvanectl shows them.
#include "service/agenda_texto.h"

#include <gtest/gtest.h>

#include "platform/format.h"

namespace qv {
namespace {

TAgendaLida Agenda(int tipo, const char* mes, const char* dia, const char* semana, const char* hora,
                   const char* minuto) {
    return {1, tipo, mes, dia, semana, hora, minuto};
}

TEST(AgendaTexto, WordsAndProblems) {
    const struct {
        TAgendaLida agenda;
        const char* texto;
        size_t problemas;
    } casos[] = {
        {Agenda(1, "*", "*", "*", "0", "15"), "a cada 15 min", 0},
        {Agenda(1, "*", "*", "*", "1", "30"), "a cada 1 h 30 min", 0},
        {Agenda(1, "*", "*", "*", "x", "0"),
         "a cada 0 min (HORA = \"x\" não é um número inteiro (o serviço o conta como 0))", 2},
        {Agenda(0, "*", "*", "*", "8", "0"), "todo dia, às 08:00", 0},
        {Agenda(0, "*", "*", "1", "8", "30"), "toda segunda-feira, às 08:30", 0},
        {Agenda(0, "*", "*", "7", "*", "*"), "todo domingo, de hora em hora", 0},
        {Agenda(0, "3", "15", "*", "23", "*"), "no dia 15 de março, uma vez entre 23:00 e 23:59",
         0},
        {Agenda(0, "*", "13", "5", "*", "5"),
         "no dia 13 de cada mês, se cair numa sexta-feira, de hora em hora aos 05 min", 0},
        {Agenda(0, "12", "*", "*", "*", "*"), "todo dia de dezembro, de hora em hora", 0},
        {Agenda(0, "*", "*", "*", "25", "0"),
         "agenda inválida: HORA = 25 fora de 0 a 23: nunca é devida", 1},
        {Agenda(0, "*", "*", "*", "0", "60"),
         "agenda inválida: MINUTO = 60 fora de 0 a 59: nunca é devida", 1},
        {Agenda(0, "13", "32", "8", "*", "*"),
         "agenda inválida: MES = 13 fora de 1 a 12: nunca é devida", 3},
        {Agenda(0, "*", "x", "*", "*", "*"),
         "agenda inválida: DIA = \"x\" não é \"*\" nem um número inteiro", 1},
        {Agenda(0, "4", "31", "*", "*", "*"),
         "agenda inválida: o dia 31 não existe em abril: nunca é devida", 1},
        {Agenda(0, "2", "29", "*", "10", "0"), "no dia 29 de fevereiro, às 10:00", 0},
        {Agenda(2, "*", "*", "*", "*", "*"),
         "agenda inválida: TIPO = 2: nunca é devida (0 agendado, 1 periódico)", 1},
        {Agenda(1, "*", "*", "*", "0", "0"),
         "a cada 0 min (intervalo zero: executa uma vez após a carga e não volta a ser devida)", 1},
        {Agenda(1, "*", "*", "*", "70000000", "0"),
         "a cada 70000000 h (intervalo de 70000000 h passa do máximo de 876000 h (100 anos): "
         "nunca é devida)",
         1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DescreverAgenda(c.agenda), c.texto);
        EXPECT_EQ(ProblemasAgenda(c.agenda).size(), c.problemas) << c.texto;
    }
}

TEST(AgendaTexto, NextCalendarDueTime) {
    // 2026-03-04 (a Wednesday) 10:07:40.
    const TDateTime agora = EncodeDateTime(2026, 3, 4, 10, 7, 40, 0);
    const struct {
        TAgendaLida agenda;
        bool executada;
        const char* proxima;
    } casos[] = {
        {Agenda(0, "*", "*", "*", "*", "*"), false, "04/03/2026 10:07:00"},
        {Agenda(0, "*", "*", "*", "*", "*"), true, "04/03/2026 11:00:00"},
        {Agenda(0, "*", "*", "*", "*", "30"), false, "04/03/2026 10:30:00"},
        {Agenda(0, "*", "*", "*", "*", "5"), false, "04/03/2026 11:05:00"},
        {Agenda(0, "*", "*", "*", "8", "0"), false, "05/03/2026 08:00:00"},
        {Agenda(0, "*", "*", "1", "8", "0"), false, "09/03/2026 08:00:00"},
        {Agenda(0, "2", "29", "*", "0", "0"), false, "29/02/2028"},
        {Agenda(0, "*", "13", "5", "9", "15"), false, "13/03/2026 09:15:00"},
        {Agenda(0, "4", "31", "*", "*", "*"), false, ""},
        {Agenda(1, "*", "*", "*", "0", "15"), false, ""},
    };
    for (const auto& c : casos) {
        const TDateTime p = ProximaAgendada(c.agenda, agora, c.executada);
        EXPECT_EQ(p == 0 ? "" : DateTimeToStr(p), c.proxima) << DescreverAgenda(c.agenda);
    }
}

}  // namespace
}  // namespace qv
