#include "service/dao_qor_pontoentrada.h"

#include "service/firebird_dao_qor_pontoentrada.h"

namespace qv {

TQor_PontoEntradaDAO::TQor_PontoEntradaDAO(TQor_FactoryDAO* factoryDAO) : FFactoryDAO(factoryDAO) {
    RegistrarPontoEntradaFirebirdDAO();
}

std::unique_ptr<TSQLQuery> TQor_PontoEntradaDAO::BuscarLista(TQor_PontoEntradaDTO* dto) {
    return FFactoryDAO->BuscaQuery(dto, "BuscarLista");
}

}  // namespace qv
