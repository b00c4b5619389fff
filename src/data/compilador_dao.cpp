#include "data/compilador_dao.h"

#include "data/compilador_firebird_dao.h"
#include "data/factory_dao.h"

namespace qv {

TQor_CompiladorDAO::TQor_CompiladorDAO() { RegistrarCompiladorFirebirdDAO(); }

bool TQor_CompiladorDAO::VerificarExistenciaGenerator(TQor_CompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "VerificarExistenciaGenerator");
}

bool TQor_CompiladorDAO::BuscarValorGenerator(TQor_CompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarValorGenerator");
}

bool TQor_CompiladorDAO::BuscarMaxSeqCount(TQor_CompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarMaxSeqCount");
}

bool TQor_CompiladorDAO::BuscarEmpresaFisica(TQor_CompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarEmpresaFisica");
}

}  // namespace qv
