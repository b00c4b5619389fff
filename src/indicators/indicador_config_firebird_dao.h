#pragma once
// The SQL of indicator configuration entries (table QOR_INDICADOR_CONFIG). Reached through
// the DAO factory only.
//   BuscarDtoPk  the entry PkIndicador_Config into the record; false when absent
//   BuscarLista  unopened query of the entries of FkIndicador, in the order they were stored
//   Gravar       stores the record under PkIndicador_Config, taking a new key from the
//                generator GEN_QOR_INDICADOR_CONFIG when it is 0
//   Excluir      deletes every entry of the indicator FkIndicador
#include <memory>

#include "data/firebird_dao.h"
#include "indicators/indicador_config_dto.h"

namespace qv {

class TQOR_Indicador_ConfigFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQOR_Indicador_ConfigFirebirdDAO)

    bool BuscarDtoPk(TQOR_Indicador_ConfigDTO* dto);
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_Indicador_ConfigDTO* dto);
    bool Gravar(TQOR_Indicador_ConfigDTO* dto);
    bool Excluir(TQOR_Indicador_ConfigDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarIndicadorConfigFirebirdDAO();

}  // namespace qv
