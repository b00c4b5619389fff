/*
 * Holds the SQL for the active autonomous programs and registers the DAO class with the factory
 * registry under its name, mapping "BuscarLista" to the method.
 */
#include "service/firebird_dao_qor_pontoentrada.h"

#include <mutex>

#include "data/factory_dao.h"

namespace qv {

// The record argument is ignored, because the filter is fixed in the statement; a null pointer is
// therefore acceptable.
std::unique_ptr<TSQLQuery> TQor_PontoEntradaFirebirdDAO::BuscarLista(TQor_GenericDTO*) {
    auto q = PrepararQuery();
    q->SQL().Add("SELECT QOR_PONTOENTRADA.PKPONTOENTRADA, " +
                 InstrucaoCodigoDescricao("QOR_PONTOENTRADA") +
                 " AS PONTOENTRADA, QOR_PONTOENTRADA.CODIGO_FONTE,"
                 " QOR_PONTOENTRADA.CDPONTOENTRADA FROM QOR_PONTOENTRADA"
                 " WHERE QOR_PONTOENTRADA.STATUS = 'A' AND QOR_PONTOENTRADA.TPPONTOENTRADA = 1");
    return q;
}

// call_once makes repeated calls, including concurrent ones, register the class only once.
void RegistrarPontoEntradaFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQor_PontoEntradaFirebirdDAO;
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>("TQor_PontoEntradaFirebirdDAO",
                                                         {{"BuscarLista", &C::BuscarLista}}));
    });
}

}  // namespace qv
