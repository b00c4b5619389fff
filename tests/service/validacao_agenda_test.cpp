// What the service schedules of the programs and rows it reads, and the problems it names for
// the rest: a table of rows, each with what is kept and what is said.
#include "service/validacao_agenda.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Takes hour and minute first, with month, day and weekday defaulting to "*", but returns the
// fields in row order; Linha(11, 0, "8", "0") is a calendar row for 08:00.
TAgendaLida Linha(int pk, int tipo, const char* hora, const char* minuto, const char* mes = "*",
                  const char* dia = "*", const char* semana = "*") {
    return {pk, tipo, mes, dia, semana, hora, minuto};
}

TProgramaComAgendas Programa(int pk, std::vector<TAgendaLida> agendas,
                             const char* fonte = "begin end.") {
    // Key 1 gives code "010" and name "010 - P1", the forms the expected messages quote.
    const std::string codigo = "0" + std::to_string(pk) + "0";
    return {{pk, codigo + " - P" + std::to_string(pk), fonte, codigo}, std::move(agendas)};
}

// Keys of the rows kept per program ("1:11,12 2:21"), and the problems' log records.
std::string Aceitos(const std::vector<TProgramaComAgendas>& aceitos) {
    std::string texto;
    for (const auto& p : aceitos) {
        // A program left with no kept rows is expected to be absent from the result, so a case
        // where every row fails shows no "1:" entry at all.
        texto += (texto.empty() ? "" : " ") + std::to_string(p.Programa.PkPontoEntrada) + ":";
        for (size_t i = 0; i < p.Agendas.size(); ++i)
            texto += (i ? "," : "") + std::to_string(p.Agendas[i].PkPontoEntrada_Agenda);
    }
    return texto;
}

// Each case lists what is read, the rows expected to be kept and the log text of each problem, in
// order. An interval of 70000000 h exceeds the 876000 h maximum. In the lowest-key case, program
// 1's periodic row 11 decides, so calendar row 12 and the second periodic row 13 are refused,
// while program 2's calendar row 21 makes its periodic row 22 refused.
TEST(ValidarCarga, EachProblemCostsOnlyItsRowOrProgramAndIsNamed) {
    const struct {
        const char* caso;
        std::vector<TProgramaComAgendas> lidos;
        // Notes such as a field counted as 0 or a zero interval keep their row, as "1:12 2:21"
        // shows; only refusals remove one.
        const char* aceitos;
        // A repeated program key drops every program that holds it. A repeated row key drops each
        // copy, whether inside one program (21 in program 2) or across two (41 in programs 3 and
        // 4), and each message names both holders.
        std::vector<std::string> problemas;
    } casos[] = {
        {"sound rows of both kinds in two programs",
         {Programa(1, {Linha(11, 0, "8", "0"), Linha(12, 0, "*", "30")}),
          Programa(2, {Linha(21, 1, "0", "15")})},
         "1:11,12 2:21",
         {}},
        {"interval past the calendar: only its program is left out",
         {Programa(1, {Linha(11, 1, "70000000", "0")}), Programa(2, {Linha(21, 1, "1", "0")})},
         "2:21",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: intervalo de 70000000 h "
          "passa do máximo de 876000 h (100 anos): nunca é devida; esta linha não será "
          "executada até ser corrigida."}},
        {"minute beyond the integer range",
         {Programa(1, {Linha(11, 1, "0", "9999999999"), Linha(12, 1, "0", "5")})},
         "1:12",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: MINUTO = 9999999999 passa "
          "do maior número inteiro: nunca é devida; esta linha não será executada até ser "
          "corrigida."}},
        {"negative and zero intervals; a field that is not a number counts as 0",
         {Programa(1, {Linha(11, 1, "-1", "0"), Linha(12, 1, "*", "10")}),
          Programa(2, {Linha(21, 1, "0", "0")})},
         "1:12 2:21",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: intervalo negativo: nunca "
          "é devida; esta linha não será executada até ser corrigida.",
          "Agendamento do PA 010 - P1, linha de agenda 12: HORA = \"*\" não é um número "
          "inteiro (o serviço o conta como 0).",
          "Agendamento do PA 020 - P2, linha de agenda 21: intervalo zero: executa uma vez após "
          "a carga e não volta a ser devida."}},
        {"type outside 0 and 1",
         {Programa(1, {Linha(11, 2, "*", "*"), Linha(12, 0, "*", "*")})},
         "1:12",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: TIPO = 2: nunca é devida (0 "
          "agendado, 1 periódico); esta linha não será executada até ser corrigida."}},
        {"calendar field out of its range",
         {Programa(1, {Linha(11, 0, "25", "0")})},
         "",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: HORA = 25 fora de 0 a 23: "
          "nunca é devida; esta linha não será executada até ser corrigida."}},
        {"no source: NULL reads as empty, blanks count as empty",
         {Programa(1, {Linha(11, 0, "*", "*")}, ""), Programa(2, {Linha(21, 0, "*", "*")}, " \r\n"),
          Programa(3, {Linha(31, 0, "*", "*")})},
         "3:31",
         {"O PA 010 - P1 não será executado: não tem código-fonte (CODIGO_FONTE vazio).",
          "O PA 020 - P2 não será executado: não tem código-fonte (CODIGO_FONTE vazio)."}},
        {"no source and no row: silent, as a program without rows always was",
         {Programa(1, {}, "")},
         "",
         {}},
        {"both kinds: the row of lowest key decides, whatever the order read",
         {Programa(1, {Linha(12, 0, "8", "0"), Linha(11, 1, "0", "15"), Linha(13, 1, "1", "0")}),
          Programa(2, {Linha(22, 1, "0", "15"), Linha(21, 0, "8", "0")})},
         "1:11 2:21",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 12: é agendada, mas o programa é "
          "periódico pela linha 11, a de menor chave; esta linha não será executada até ser "
          "corrigida.",
          "Agendamento inválido do PA 010 - P1, linha de agenda 13: o programa já segue o "
          "intervalo da linha periódica 11, a de menor chave; esta linha não será executada até "
          "ser corrigida.",
          "Agendamento inválido do PA 020 - P2, linha de agenda 22: é periódica, mas o programa é "
          "agendado pela linha 21, a de menor chave; esta linha não será executada até ser "
          "corrigida."}},
        {"a refused row of lowest key does not decide",
         {Programa(1, {Linha(11, 1, "-5", "0"), Linha(12, 0, "8", "0")})},
         "1:12",
         {"Agendamento inválido do PA 010 - P1, linha de agenda 11: intervalo negativo: nunca é "
          "devida; esta linha não será executada até ser corrigida."}},
        {"duplicate keys (a database without its primary keys)",
         {Programa(1, {Linha(11, 0, "*", "*")}), Programa(1, {Linha(11, 0, "*", "*")}),
          Programa(2, {Linha(21, 0, "*", "*"), Linha(21, 0, "8", "0")}),
          Programa(3, {Linha(31, 0, "*", "*"), Linha(41, 0, "*", "*")}),
          Programa(4, {Linha(41, 0, "*", "*"), Linha(42, 0, "*", "*")})},
         "3:31 4:42",
         {"O PA 010 - P1 não será executado: a chave PKPONTOENTRADA 1 se repete em 2 programas "
          "(010 - P1); nenhum deles será executado até que a chave seja corrigida.",
          "Agendamento inválido do PA 020 - P2, linha de agenda 21: a chave "
          "PKPONTOENTRADA_AGENDA 21 se repete em 2 linhas de agenda (PA 020 - P2); esta linha "
          "não será executada até ser corrigida.",
          "Agendamento inválido do PA 030 - P3, linha de agenda 41: a chave "
          "PKPONTOENTRADA_AGENDA 41 se repete em 2 linhas de agenda (PA 030 - P3 e PA 040 - "
          "P4); esta linha não será executada até ser corrigida.",
          "Agendamento inválido do PA 040 - P4, linha de agenda 41: a chave "
          "PKPONTOENTRADA_AGENDA 41 se repete em 2 linhas de agenda (PA 030 - P3 e PA 040 - "
          "P4); esta linha não será executada até ser corrigida."}},
    };
    for (const auto& c : casos) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.caso);
        std::vector<TProblemaCarga> problemas;
        // ValidarCarga returns what it keeps and appends each problem to the vector passed in.
        EXPECT_EQ(Aceitos(ValidarCarga(c.lidos, problemas)), c.aceitos);
        std::vector<std::string> textos;
        // Compared as log text, so both the wording and the order of the problems matter.
        for (const TProblemaCarga& p : problemas) textos.push_back(p.TextoLog());
        EXPECT_EQ(textos, c.problemas);
    }
}

}  // namespace
}  // namespace qv
