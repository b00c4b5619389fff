#include "service/schedule_load.h"

#include "data/factory_dao.h"
#include "db/sql_query.h"
#include "service/dao_qor_pontoentrada.h"
#include "service/dao_qor_pontoentrada_agenda.h"
#include "service/db_connection.h"

namespace qv {

TScheduleLoad::TScheduleLoad(std::shared_ptr<TArquivoMemoria> memoria)
    : memoria_(std::move(memoria)),
      FDbConnection(std::make_unique<TDBConnection>()),
      FFactoryDAO(std::make_unique<TQor_FactoryDAO>()) {
    FFactoryDAO->SetConnection(FDbConnection->Connection());
}

// The factory goes before the connection it uses.
TScheduleLoad::~TScheduleLoad() { FFactoryDAO.reset(); }

void TScheduleLoad::GetTaskTimes(std::vector<TTaskTime*>& lista,
                                 std::vector<TTaskTime*>& pendentes) {
    ReconciliarTarefas(*this, memoria_, lista, pendentes);
}

std::vector<TProgramaLido> TScheduleLoad::BuscarProgramas() {
    TQor_PontoEntradaDAO dao(FFactoryDAO.get());
    TQor_PontoEntradaDTO filtro;
    std::unique_ptr<TSQLQuery> query = dao.BuscarLista(&filtro);
    std::vector<TProgramaLido> programas;
    query->Open();
    for (; !query->Eof(); query->Next()) {
        TProgramaLido p;
        p.PkPontoEntrada = query->FieldByName("PKPONTOENTRADA").AsInteger();
        p.PontoEntrada = query->FieldByName("PONTOENTRADA").AsString();
        p.Codigo_Fonte = query->FieldByName("CODIGO_FONTE").AsString();
        programas.push_back(std::move(p));
    }
    return programas;
}

std::vector<TAgendaLida> TScheduleLoad::BuscarAgendas(int pk_ponto_entrada) {
    TQor_PontoEntrada_AgendaDAO dao(FFactoryDAO.get());
    TQor_PontoEntrada_AgendaDTO filtro;
    filtro.SetFkPontoEntrada(pk_ponto_entrada);
    std::unique_ptr<TSQLQuery> query = dao.BuscarLista(&filtro);
    std::vector<TAgendaLida> agendas;
    query->Open();
    for (; !query->Eof(); query->Next()) {
        TAgendaLida a;
        a.PkPontoEntrada_Agenda = query->FieldByName("PKPONTOENTRADA_AGENDA").AsInteger();
        a.Tipo = query->FieldByName("TIPO").AsInteger();
        a.DiaSemana = query->FieldByName("DIASEMANA").AsString();
        a.Mes = query->FieldByName("MES").AsString();
        a.Dia = query->FieldByName("DIA").AsString();
        a.Hora = query->FieldByName("HORA").AsString();
        a.Minuto = query->FieldByName("MINUTO").AsString();
        agendas.push_back(std::move(a));
    }
    return agendas;
}

}  // namespace qv
