#pragma once
// Publishing an indicator on a panel, and the handle of a published indicator through which a
// script attaches its configuration entries:
//
//   std::unique_ptr<TQor_Indicador> i = TQor_Indicador::GravarQorIndicador(
//       "Vendas do dia", "VENDAS", 1, 1);
//   i->GravarQorIndicadorConfig("Cor", "verde")->GravarQorIndicadorConfig("Meta", "1000");
//
// A publication replaces the indicator already published for the same panel and companies:
// the old one and its entries are deleted and the new one is stored under a new key, all in
// one transaction. When the calling thread's connection holds a transaction (the script's),
// the work joins it and is committed or rolled back with it; otherwise it runs in one of its
// own, so a failure never leaves the panel without its indicator.
#include <memory>
#include <string>

#include "data/generic_layers.h"
#include "scripthost/reflexao.h"

namespace qv {

class TQor_Indicador : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_Indicador)
    static const TClasseInfo& Classe();

    // Publishes an indicator named Descricao on panel CdPainelIndicador (key 0 when there is no
    // such panel) showing company EmpresaIndicador, by a user of company EmpresaLogada.
    static std::unique_ptr<TQor_Indicador> GravarQorIndicador(const std::string& Descricao,
                                                              const std::string& CdPainelIndicador,
                                                              int EmpresaIndicador,
                                                              int EmpresaLogada);
    // Stores one configuration entry of this indicator; returns this handle, for chaining.
    // Errors leave wrapped with event "GravarQorIndicadorConfig".
    TQor_Indicador* GravarQorIndicadorConfig(const std::string& Propriedade,
                                             const std::string& Valor);

    int PkQorIndicador() const { return FPkQorIndicador; }
    int CdEmpresaLogada() const { return FCdEmpresaLogada; }

private:
    int FPkQorIndicador = 0;
    int FCdEmpresaLogada = 0;
};

}  // namespace qv

QV_CLASSE_SCRIPT(qv::TQor_Indicador, qv::TQor_Indicador::Classe);
