/*
 * Holds the SQL for one program's active schedule rows and registers the DAO class with the
 * factory registry under its name, mapping "BuscarLista" to the method.
 */
#include "service/firebird_dao_qor_pontoentrada_agenda.h"

#include <mutex>

#include "data/factory_dao.h"

namespace qv {

std::unique_ptr<TSQLQuery> TQor_PontoEntrada_AgendaFirebirdDAO::BuscarLista(
    TQor_PontoEntrada_AgendaDTO* dto) {
    auto q = PrepararQuery();
    q->SQL().Add(
        "SELECT QOR_PONTOENTRADA_AGENDA.PKPONTOENTRADA_AGENDA, QOR_PONTOENTRADA_AGENDA.TIPO, "
        "QOR_PONTOENTRADA_AGENDA.MES, QOR_PONTOENTRADA_AGENDA.DIA, "
        "QOR_PONTOENTRADA_AGENDA.DIASEMANA, QOR_PONTOENTRADA_AGENDA.HORA, "
        "QOR_PONTOENTRADA_AGENDA.MINUTO");
    q->SQL().Add("FROM QOR_PONTOENTRADA_AGENDA");
    q->SQL().Add("WHERE QOR_PONTOENTRADA_AGENDA.FKPONTOENTRADA = :FKPONTOENTRADA");
    q->SQL().Add("AND QOR_PONTOENTRADA_AGENDA.STATUS = 'A'");
    // The parameter is bound from the record before returning, so the caller only has to open the
    // query; dto must not be null.
    q->ParamByName("FKPONTOENTRADA").AsInteger(dto->FkPontoEntrada());
    return q;
}

// Registers only once, through call_once, like its program counterpart.
void RegistrarPontoEntrada_AgendaFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQor_PontoEntrada_AgendaFirebirdDAO;
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>("TQor_PontoEntrada_AgendaFirebirdDAO",
                                                         {{"BuscarLista", &C::BuscarLista}}));
    });
}

}  // namespace qv
