#pragma once
// The panel routines' data access: the user's image, a panel's data query and a panel's key,
// all through the calling thread's DAO factory (SQL in TQor_RotinasFirebirdDAO).
#include <memory>

#include "data/generic_layers.h"
#include "indicators/rotinas_dto.h"

namespace qv {

class TQor_RotinasDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_RotinasDAO)
    TQor_RotinasDAO();

    // True when the user PkUsuarioLogado has an image: then Logo holds its bytes and
    // Extensao_Logo its extension.
    bool BuscarImagemGrVendas(TQor_RotinasDTO* dto);
    // An unopened query whose rows are the data of panel CdPainelIndicador (no rows for a
    // code without an active panel); the caller owns it.
    std::unique_ptr<TSQLQuery> BuscarSqlPainelIndicador(TQor_PainelIndicadorDto* dto);
    // True when the panel CdPainelIndicador exists: then PkPainelIndicador holds its key.
    bool BuscarPkPainelIndicador(TQor_PainelIndicadorDto* dto);
};

}  // namespace qv
