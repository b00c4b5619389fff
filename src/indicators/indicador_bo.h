#pragma once
// Business object of indicators; forwards to its DAO. What the callers rely on:
//   TQOR_IndicadorBO::Gravar          stores a new indicator (PkIndicador 0) and sets its key
//   TQOR_IndicadorBO::Excluir         deletes the indicator PkIndicador (nothing when absent)
//   TQOR_IndicadorBO::BuscarPkOrigem  sets PkIndicador to the indicator already published for
//                                     the source (TpOrigem, PkOrigem) and the companies
//                                     (Indicador_Empresa, CdEmpresa); unchanged when none
#include <memory>

#include "indicators/indicador_dao.h"

namespace qv {

class TQOR_IndicadorBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQOR_IndicadorBO)
    TQOR_IndicadorBO() : FQorIndicadorDAO(std::make_unique<TQOR_IndicadorDAO>()) {}

    bool BuscarDtoPk(TQOR_IndicadorDTO* d) { return FQorIndicadorDAO->BuscarDtoPk(d); }
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_IndicadorDTO* d) {
        return FQorIndicadorDAO->BuscarLista(d);
    }
    bool Gravar(TQOR_IndicadorDTO* d) { return FQorIndicadorDAO->Gravar(d); }
    bool Excluir(TQOR_IndicadorDTO* d) { return FQorIndicadorDAO->Excluir(d); }
    bool BuscarPkOrigem(TQOR_IndicadorDTO* d) { return FQorIndicadorDAO->BuscarPkOrigem(d); }

private:
    std::unique_ptr<TQOR_IndicadorDAO> FQorIndicadorDAO;
};

}  // namespace qv
