/*
 * Decides which read programs and schedule rows are run, returning the accepted ones and appending
 * a TProblemaCarga to `problemas` for each problem found. ValidarCarga first counts every program
 * key across all read programs. It then drops programs whose key is shared, that have no rows, or
 * whose source is blank, and gathers the row keys of the programs left. For each remaining program
 * it refuses rows whose key is shared or that AnalisarAgenda refuses, and keeps only the rows that
 * agree with the kind of the lowest-key row. Acrescentar skips any problem equal to one already in
 * the list, and TextoLog turns a problem into its log sentence.
 */
#include "service/validacao_agenda.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/text.h"
#include "service/agenda_texto.h"

namespace qv {
namespace {

// "A, B e C".
std::string Lista(const std::vector<std::string>& nomes) {
    std::string texto;
    for (size_t i = 0; i < nomes.size(); ++i) {
        // The last name gets " e " and the others ", "; for {"A","B","C"} this gives ", " at i=1
        // and " e " at i=2, producing "A, B e C". An empty list gives an empty string.
        if (i > 0) texto += i + 1 == nomes.size() ? " e " : ", ";
        texto += nomes[i];
    }
    return texto;
}

// Each name once, in the order first met.
std::vector<std::string> SemRepetir(const std::vector<std::string>& nomes) {
    std::vector<std::string> unicos;
    for (const std::string& n : nomes)
        if (std::find(unicos.begin(), unicos.end(), n) == unicos.end()) unicos.push_back(n);
    return unicos;
}

// The comparison uses TProblemaCarga's operator== against everything already in the vector,
// including entries the caller put there before this call.
void Acrescentar(std::vector<TProblemaCarga>& problemas, TProblemaCarga p) {
    if (std::find(problemas.begin(), problemas.end(), p) == problemas.end())
        problemas.push_back(std::move(p));
}

}  // namespace

std::string TProblemaCarga::TextoLog() const {
    // A zero PkAgenda marks a problem of the whole program; otherwise the row is named, and Recusa
    // picks between a notice (the row still runs) and a refusal.
    if (PkAgenda == 0) return "O PA " + Programa + " não será executado: " + Mensagem + ".";
    const std::string linha =
        "do PA " + Programa + ", linha de agenda " + std::to_string(PkAgenda) + ": " + Mensagem;
    if (!Recusa) return "Agendamento " + linha + ".";
    return "Agendamento inválido " + linha + "; esta linha não será executada até ser corrigida.";
}

std::vector<TProgramaComAgendas> ValidarCarga(const std::vector<TProgramaComAgendas>& lidos,
                                              std::vector<TProblemaCarga>& problemas) {
    // Program keys read more than once, with the programs that carry them.
    std::map<int, std::vector<std::string>> por_chave;
    for (const TProgramaComAgendas& l : lidos)
        por_chave[l.Programa.PkPontoEntrada].push_back(l.Programa.PontoEntrada);

    // Programs that can run at all; their rows grouped by key, to find shared row keys.
    std::vector<const TProgramaComAgendas*> candidatos;
    std::map<int, std::vector<std::string>> linhas_por_chave;
    for (const TProgramaComAgendas& l : lidos) {
        const TProgramaLido& p = l.Programa;
        const std::vector<std::string>& mesma_chave = por_chave[p.PkPontoEntrada];
        if (mesma_chave.size() > 1) {
            // Every program sharing the key is refused. If two of them also share a name, their
            // problems are equal and Acrescentar records the problem once, while the count still
            // says 2.
            Acrescentar(problemas, {p.PkPontoEntrada, p.PontoEntrada, 0,
                                    "a chave PKPONTOENTRADA " + std::to_string(p.PkPontoEntrada) +
                                        " se repete em " + std::to_string(mesma_chave.size()) +
                                        " programas (" + Lista(SemRepetir(mesma_chave)) +
                                        "); nenhum deles será executado até que a chave seja "
                                        "corrigida",
                                    true});
            continue;
        }
        if (l.Agendas.empty()) continue;  // not scheduled, as the service always did
        // A source made only of blanks counts as no source.
        if (Trim(p.Codigo_Fonte).empty()) {
            Acrescentar(problemas, {p.PkPontoEntrada, p.PontoEntrada, 0,
                                    "não tem código-fonte (CODIGO_FONTE vazio)", true});
            continue;
        }
        // The pointer points into `lidos` and is used only within this call.
        candidatos.push_back(&l);
        // Only rows of candidate programs are counted. A row key also used by a dropped program
        // therefore does not count as shared. Two rows of the same program with one key do count:
        // each row pushes its own entry, for example "2 linhas de agenda (PA P)".
        for (const TAgendaLida& a : l.Agendas)
            linhas_por_chave[a.PkPontoEntrada_Agenda].push_back("PA " + p.PontoEntrada);
    }

    std::vector<TProgramaComAgendas> aceitos;
    for (const TProgramaComAgendas* l : candidatos) {
        const TProgramaLido& p = l->Programa;
        std::vector<TAgendaLida> agendas = l->Agendas;
        // The rows are copied and sorted by key. The stable sort keeps the read order among equal
        // keys, and those rows are refused anyway.
        std::stable_sort(agendas.begin(), agendas.end(), [](const auto& a, const auto& b) {
            return a.PkPontoEntrada_Agenda < b.PkPontoEntrada_Agenda;
        });
        auto problema = [&](const TAgendaLida& a, std::string mensagem, bool recusa) {
            Acrescentar(problemas, {p.PkPontoEntrada, p.PontoEntrada, a.PkPontoEntrada_Agenda,
                                    std::move(mensagem), recusa});
        };
        std::vector<TAgendaLida> validas;
        for (const TAgendaLida& a : agendas) {
            const std::vector<std::string>& mesma_chave = linhas_por_chave[a.PkPontoEntrada_Agenda];
            if (mesma_chave.size() > 1) {
                problema(a,
                         "a chave PKPONTOENTRADA_AGENDA " +
                             std::to_string(a.PkPontoEntrada_Agenda) + " se repete em " +
                             std::to_string(mesma_chave.size()) + " linhas de agenda (" +
                             Lista(SemRepetir(mesma_chave)) + ")",
                         true);
                continue;
            }
            bool recusada = false;
            // Every analysis is reported, notices included. Any refusing analysis drops the row,
            // and the analyses after it are still reported.
            for (TProblemaAgenda& analise : AnalisarAgenda(a)) {
                recusada |= analise.Recusa;
                problema(a, std::move(analise.Texto), analise.Recusa);
            }
            if (!recusada) validas.push_back(a);
        }
        // A program whose rows were all refused is dropped without a further problem.
        if (validas.empty()) continue;

        // The row of lowest key decides the kind.
        const TAgendaLida& decide = validas.front();
        const std::string chave = std::to_string(decide.PkPontoEntrada_Agenda);
        std::vector<TAgendaLida> usadas;
        // Suppose the valid keys are 3 (Tipo 1), 5 (Tipo 0) and 8 (Tipo 1). Row 3 decides the
        // program is periodic and is used. Row 5 is refused as scheduled, and row 8 is refused as
        // a second periodic row. When the deciding row has Tipo 0, every Tipo 0 row is kept.
        for (const TAgendaLida& a : validas) {
            if (a.Tipo != decide.Tipo)
                problema(a,
                         a.Tipo == 1 ? "é periódica, mas o programa é agendado pela linha " +
                                           chave + ", a de menor chave"
                                     : "é agendada, mas o programa é periódico pela linha " +
                                           chave + ", a de menor chave",
                         true);
            else if (a.Tipo == 1 && !usadas.empty())
                problema(a,
                         "o programa já segue o intervalo da linha periódica " + chave +
                             ", a de menor chave",
                         true);
            else
                usadas.push_back(a);
        }
        // The accepted programs follow the order of the candidates, which is the order read.
        aceitos.push_back({p, std::move(usadas)});
    }
    return aceitos;
}

}  // namespace qv
