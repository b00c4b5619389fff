#pragma once
// A configuration entry of a published indicator: a property and its value as text, which
// the panel reads.
#include <string>

#include "data/generic_layers.h"

namespace qv {

class TQOR_Indicador_ConfigDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQOR_Indicador_ConfigDTO)
    TQOR_Indicador_ConfigDTO() { FNome = "QOR_Indicador_Config"; }
    const TTabelaPropriedades& Propriedades() const override;

    int PkIndicador_Config() const { return FPkIndicador_Config; }
    void SetPkIndicador_Config(int v) { FPkIndicador_Config = v; }
    int FkIndicador() const { return FFkIndicador; }
    void SetFkIndicador(int v) { FFkIndicador = v; }
    const std::string& Propriedade() const { return FPropriedade; }
    void SetPropriedade(const std::string& v) { FPropriedade = v; }
    const std::string& Valor() const { return FValor; }
    void SetValor(const std::string& v) { FValor = v; }
    const std::string& Status() const { return FStatus; }
    void SetStatus(const std::string& v) { FStatus = v; }
    int CdEmpresa() const { return FCdEmpresa; }
    void SetCdEmpresa(int v) { FCdEmpresa = v; }

private:
    int FPkIndicador_Config = 0;
    int FFkIndicador = 0;
    std::string FPropriedade;
    std::string FValor;
    std::string FStatus;
    int FCdEmpresa = 0;
};

}  // namespace qv
