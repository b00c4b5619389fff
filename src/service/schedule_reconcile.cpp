#include <algorithm>

#include "service/schedule_load.h"

namespace qv {
namespace {

TTaskTime* Procurar(const std::vector<TTaskTime*>& lista, int pk) {
    for (TTaskTime* task : lista)
        if (task->Dto().PkPontoEntrada() == pk) return task;
    return nullptr;
}

const TProgramaLido* ProcurarPrograma(const std::vector<TProgramaLido>& programas, int pk) {
    for (const auto& p : programas)
        if (p.PkPontoEntrada == pk) return &p;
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

void ReconciliarTarefas(TFonteTarefas& fonte, const std::shared_ptr<TArquivoMemoria>& memoria,
                        std::vector<TTaskTime*>& lista, std::vector<TTaskTime*>& pendentes) {
    const std::vector<TProgramaLido> programas = fonte.BuscarProgramas();

    // Tasks whose program is gone, or has no active row any more, are set aside. They are
    // collected first and moved in one step that cannot fail: a read failing part-way leaves
    // the lists as they were, so a task is never both active and pending (and later freed
    // twice).
    std::vector<TTaskTime*> sumidas;
    for (TTaskTime* task : lista) {
        const int pk = task->Dto().PkPontoEntrada();
        if (ProcurarPrograma(programas, pk) && !fonte.BuscarAgendas(pk).empty()) continue;
        sumidas.push_back(task);
    }
    pendentes.reserve(pendentes.size() + sumidas.size());
    for (TTaskTime* task : sumidas)
        if (std::find(pendentes.begin(), pendentes.end(), task) == pendentes.end())
            pendentes.push_back(task);
    // Out of the active list; freed at once unless still running.
    std::vector<std::unique_ptr<TTaskTime>> remover;
    for (TTaskTime* task : pendentes) {
        std::erase(lista, task);
        if (!task->Thread()) remover.emplace_back(task);
    }
    for (const auto& task : remover) std::erase(pendentes, task.get());
    remover.clear();

    for (const TProgramaLido& programa : programas) {
        TTaskTime* task = Procurar(lista, programa.PkPontoEntrada);
        const std::vector<TAgendaLida> agendas = fonte.BuscarAgendas(programa.PkPontoEntrada);
        if (agendas.empty()) continue;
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
        AtualizarAgendas(*task, programa.PkPontoEntrada, agendas);
        if (nova) lista.push_back(nova.release());
    }
}

}  // namespace qv
