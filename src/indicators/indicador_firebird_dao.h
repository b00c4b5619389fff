#pragma once
// The SQL of indicators (table QOR_INDICADOR). Reached through the DAO factory only.
//   BuscarDtoPk     the indicator PkIndicador into the record; false when absent
//   BuscarLista     unopened query of the indicators of the record's source (TpOrigem,
//                   PkOrigem), oldest first
//   Gravar          stores the record under PkIndicador, taking a new key from the generator
//                   GEN_QOR_INDICADOR when it is 0; DtSistema 0 is stamped by the database
//   Excluir         deletes the indicator PkIndicador (nothing when absent)
//   BuscarPkOrigem  PkIndicador := the newest indicator of the source (TpOrigem, PkOrigem)
//                   for the companies (Indicador_Empresa, CdEmpresa); unchanged when none
#include <memory>
#include <string>

#include "data/firebird_dao.h"
#include "indicators/indicador_dto.h"

namespace qv {

class TQOR_IndicadorFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQOR_IndicadorFirebirdDAO)

    bool BuscarDtoPk(TQOR_IndicadorDTO* dto);
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_IndicadorDTO* dto);
    bool Gravar(TQOR_IndicadorDTO* dto);
    bool Excluir(TQOR_IndicadorDTO* dto);
    bool BuscarPkOrigem(TQOR_IndicadorDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarIndicadorFirebirdDAO();

// The next value of a generator, through the key lookups of the calling thread's factory.
int ProximaChaveGenerator(const std::string& generator);

}  // namespace qv
