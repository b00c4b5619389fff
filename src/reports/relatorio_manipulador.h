#pragma once
// Runs one report script with the report's datasets and parameters, or checks that a script
// compiles. All scripts run through one manipulator share its parameter object, made from the
// parameters given with the first script.
#include <memory>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "dataset/client_dataset.h"
#include "scripthost/parametros_compilador.h"
#include "scripthost/parametros_entrada.h"

namespace qv {

class TQor_RelatorioManipulador : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_RelatorioManipulador)
    TQor_RelatorioManipulador() = default;

    // Runs the script with "Parametros", "CDSRelatorio" and, when CDSSubRelatorio is given,
    // "CDSSubRelatorio". A script that does not compile raises "Ocorreu um erro ao compilar o
    // código-fonte do relatório!" with the compiler's message; one that fails while running
    // raises its own error. The datasets are never freed here.
    void CompilarRelatorio(const std::string& CodigoFonte,
                           const std::vector<TQor_ParametroDTO*>& Parametros,
                           TClientDataSet* CDSRelatorio, TClientDataSet* CDSSubRelatorio);
    // Compiles the script against empty datasets and no parameters, without running it.
    void ValidarCodigoFonteRelatorio(const std::string& CodigoFonte);

    TQor_ParametrosCompilador* InstanciaParametrosCompilador() const {
        return FInstanciaParametrosCompilador.get();
    }

private:
    TQor_ParametrosCompilador* CriaParametrosCompilador(
        const std::vector<TQor_ParametroDTO*>& Parametros);

    // Lists the caller's records without owning them (DestruirInstancias false).
    std::unique_ptr<TQor_ParametrosCompilador> FInstanciaParametrosCompilador;
};

}  // namespace qv
