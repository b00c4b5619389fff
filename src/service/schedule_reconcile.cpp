#include <algorithm>

#include "service/schedule_load.h"
#include "service/validacao_agenda.h"

namespace qv {
namespace {

TTaskTime* Procurar(const std::vector<TTaskTime*>& lista, int pk) {
    for (TTaskTime* task : lista)
        if (task->Dto().PkPontoEntrada() == pk) return task;
    return nullptr;
}

const TProgramaComAgendas* ProcurarPrograma(const std::vector<TProgramaComAgendas>& programas,
                                            int pk) {
    for (const auto& p : programas)
        if (p.Programa.PkPontoEntrada == pk) return &p;
    return nullptr;
}

void AtualizarAgendas(TTaskTime& task, int pk_programa, const std::vector<TAgendaLida>& lidas) {
    auto& agendas = task.DtoAgenda();
    // Rows no longer read go away; surviving rows keep their place.
    task.ExcluirAgendas([&](const TQor_PontoEntrada_AgendaDTO& agenda) {
        return std::none_of(lidas.begin(), lidas.end(), [&](const TAgendaLida& l) {
            return l.PkPontoEntrada_Agenda == agenda.PkPontoEntrada_Agenda();
        });
    });
    // With no earlier row left the task starts afresh: next execution and report.
    if (agendas.empty()) task.SetTaskNova(true);
    for (const TAgendaLida& l : lidas) {
        auto existente = std::find_if(agendas.begin(), agendas.end(), [&](const auto& agenda) {
            return agenda->PkPontoEntrada_Agenda() == l.PkPontoEntrada_Agenda;
        });
        TQor_PontoEntrada_AgendaDTO* agenda;
        if (existente == agendas.end()) {
            auto nova = std::make_unique<TQor_PontoEntrada_AgendaDTO>();
            nova->SetPkPontoEntrada_Agenda(l.PkPontoEntrada_Agenda);
            nova->SetFkPontoEntrada(pk_programa);
            agenda = nova.get();
            agendas.push_back(std::move(nova));
        } else {
            agenda = existente->get();
        }
        agenda->SetTipo(static_cast<TTipoAgenda>(l.Tipo));
        agenda->SetDiaSemana(l.DiaSemana);
        agenda->SetMes(l.Mes);
        agenda->SetDia(l.Dia);
        agenda->SetHora(l.Hora);
        agenda->SetMinuto(l.Minuto);
    }
}

}  // namespace

std::vector<TProblemaCarga> ReconciliarTarefas(TFonteTarefas& fonte,
                                               const std::shared_ptr<TArquivoMemoria>& memoria,
                                               std::vector<TTaskTime*>& lista,
                                               std::vector<TTaskTime*>& pendentes) {
    // Everything is read before anything changes: a read failing part-way leaves the lists as
    // they were, so a task is never both active and pending (and later freed twice).
    std::vector<TProgramaComAgendas> lidos;
    for (TProgramaLido& programa : fonte.BuscarProgramas()) {
        std::vector<TAgendaLida> agendas = fonte.BuscarAgendas(programa.PkPontoEntrada);
        lidos.push_back({std::move(programa), std::move(agendas)});
    }
    std::vector<TProblemaCarga> problemas;
    const std::vector<TProgramaComAgendas> programas = ValidarCarga(lidos, problemas);

    // Tasks whose program is gone, or is left with nothing to run, are set aside: out of the
    // active list, freed at once unless still running.
    for (TTaskTime* task : lista) {
        if (ProcurarPrograma(programas, task->Dto().PkPontoEntrada())) continue;
        if (std::find(pendentes.begin(), pendentes.end(), task) == pendentes.end())
            pendentes.push_back(task);
    }
    std::vector<std::unique_ptr<TTaskTime>> remover;
    for (TTaskTime* task : pendentes) {
        std::erase(lista, task);
        if (!task->Thread()) remover.emplace_back(task);
    }
    for (const auto& task : remover) std::erase(pendentes, task.get());
    remover.clear();

    for (const TProgramaComAgendas& lido : programas) {
        const TProgramaLido& programa = lido.Programa;
        TTaskTime* task = Procurar(lista, programa.PkPontoEntrada);
        if (task && task->Thread()) continue;  // running: changed after its run only
        std::unique_ptr<TTaskTime> nova;
        if (!task) {
            nova = std::make_unique<TTaskTime>(memoria);
            nova->Dto().SetPkPontoEntrada(programa.PkPontoEntrada);
            task = nova.get();
        }
        task->Dto().SetCodigo_Fonte(programa.Codigo_Fonte);
        task->Dto().SetDsPontoEntrada(programa.PontoEntrada);
        task->Dto().SetCdPontoEntrada(programa.CdPontoEntrada);
        AtualizarAgendas(*task, programa.PkPontoEntrada, lido.Agendas);
        if (nova) lista.push_back(nova.release());
    }
    return problemas;
}

}  // namespace qv
