#pragma once
// The SQL of the panel routines. Reached through the DAO factory only.
//   BuscarImagemGrVendas      the active image of user PkUsuarioLogado (QOR_USUARIOIMAGEM)
//                             into Logo and Extensao_Logo; false when there is none
//   BuscarSqlPainelIndicador  an unopened query of the SQL text stored with the active panel
//                             CdPainelIndicador (QOR_PAINELINDICADOR.SQL_PAINEL); for a code
//                             without an active panel, a query of that panel's row, which
//                             gives no rows
//   BuscarPkPainelIndicador   PkPainelIndicador := the key of the active panel
//                             CdPainelIndicador; false (key unchanged) when there is none
#include <memory>

#include "data/firebird_dao.h"
#include "indicators/rotinas_dto.h"

namespace qv {

class TQor_RotinasFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_RotinasFirebirdDAO)

    bool BuscarImagemGrVendas(TQor_RotinasDTO* dto);
    std::unique_ptr<TSQLQuery> BuscarSqlPainelIndicador(TQor_PainelIndicadorDto* dto);
    bool BuscarPkPainelIndicador(TQor_PainelIndicadorDto* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarRotinasFirebirdDAO();

}  // namespace qv
