/*
 * TScheduleLoad reads programs and their schedule rows through DAOs on a database connection of
 * its own, and hands itself to ReconciliarTarefas as the TFonteTarefas that supplies them. The
 * constructor opens the connection and gives it to the DAO factory. BuscarProgramas reads the
 * programs with an empty filter. BuscarAgendas is then called once per program with that program's
 * key.
 */
#include "service/schedule_load.h"

#include "data/factory_dao.h"
#include "dataset/client_dataset.h"
#include "db/sql_query.h"
#include "service/dao_qor_pontoentrada.h"
#include "service/dao_qor_pontoentrada_agenda.h"
#include "service/db_connection.h"
#include "utils/cds_utils.h"

namespace qv {

TScheduleLoad::TScheduleLoad(std::shared_ptr<TArquivoMemoria> memoria)
    : FMemoria(std::move(memoria)),
      FDbConnection(std::make_unique<TDBConnection>()),
      FFactoryDAO(std::make_unique<TQor_FactoryDAO>()) {
    // FDbConnection is initialised before FFactoryDAO because the header declares it first, so its
    // connection exists here; every DAO built from the factory below queries through it.
    FFactoryDAO->SetConnection(FDbConnection->Connection());
}

// The factory goes before the connection it uses.
TScheduleLoad::~TScheduleLoad() { FFactoryDAO.reset(); }

std::vector<TProblemaCarga> TScheduleLoad::GetTaskTimes(std::vector<TTaskTime*>& lista,
                                                        std::vector<TTaskTime*>& pendentes) {
    // Passing *this makes the reconciliation read through BuscarProgramas and BuscarAgendas below;
    // its problem list is returned unchanged.
    return ReconciliarTarefas(*this, FMemoria, lista, pendentes);
}

std::vector<TProgramaLido> TScheduleLoad::BuscarProgramas() {
    TQor_PontoEntradaDAO dao(FFactoryDAO.get());
    TQor_PontoEntradaDTO filtro;
    TClientDataSet cds;
    TQor_CDSUtils().UnirQueryCDS(&cds, dao.BuscarLista(&filtro).release(), true, true);
    // The field references are looked up once; the loops rely on each one reading the record under
    // the cursor as First and Next move it.
    TDataSetField& pk = cds.FieldByName("PKPONTOENTRADA");
    TDataSetField& nome = cds.FieldByName("PONTOENTRADA");
    TDataSetField& fonte = cds.FieldByName("CODIGO_FONTE");
    TDataSetField& codigo = cds.FieldByName("CDPONTOENTRADA");
    std::vector<TProgramaLido> programas;
    // An empty result leaves the loop at once and yields an empty vector.
    for (cds.First(); !cds.Eof(); cds.Next())
        programas.push_back({pk.AsInteger(), nome.AsString(), fonte.AsString(), codigo.AsString()});
    return programas;
}

std::vector<TAgendaLida> TScheduleLoad::BuscarAgendas(int pk_ponto_entrada) {
    TQor_PontoEntrada_AgendaDAO dao(FFactoryDAO.get());
    TQor_PontoEntrada_AgendaDTO filtro;
    // Only this program's rows are read.
    filtro.SetFkPontoEntrada(pk_ponto_entrada);
    TClientDataSet cds;
    TQor_CDSUtils().UnirQueryCDS(&cds, dao.BuscarLista(&filtro).release(), true, true);
    TDataSetField& pk = cds.FieldByName("PKPONTOENTRADA_AGENDA");
    TDataSetField& tipo = cds.FieldByName("TIPO");
    TDataSetField& dia_semana = cds.FieldByName("DIASEMANA");
    TDataSetField& mes = cds.FieldByName("MES");
    TDataSetField& dia = cds.FieldByName("DIA");
    TDataSetField& hora = cds.FieldByName("HORA");
    TDataSetField& minuto = cds.FieldByName("MINUTO");
    std::vector<TAgendaLida> agendas;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        TAgendaLida a;
        a.PkPontoEntrada_Agenda = pk.AsInteger();
        a.Tipo = tipo.AsInteger();
        a.DiaSemana = dia_semana.AsString();
        a.Mes = mes.AsString();
        a.Dia = dia.AsString();
        a.Hora = hora.AsString();
        a.Minuto = minuto.AsString();
        agendas.push_back(std::move(a));
    }
    return agendas;
}

}  // namespace qv
