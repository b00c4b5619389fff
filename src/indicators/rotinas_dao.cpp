#include "indicators/rotinas_dao.h"

#include "data/factory_dao.h"
#include "indicators/rotinas_firebird_dao.h"

namespace qv {

TQor_RotinasDAO::TQor_RotinasDAO() { RegistrarRotinasFirebirdDAO(); }

bool TQor_RotinasDAO::BuscarImagemGrVendas(TQor_RotinasDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarImagemGrVendas");
}

std::unique_ptr<TSQLQuery> TQor_RotinasDAO::BuscarSqlPainelIndicador(TQor_PainelIndicadorDto* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscaQuery(dto, "BuscarSqlPainelIndicador");
}

bool TQor_RotinasDAO::BuscarPkPainelIndicador(TQor_PainelIndicadorDto* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarPkPainelIndicador");
}

}  // namespace qv
