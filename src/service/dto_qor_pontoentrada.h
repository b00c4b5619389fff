#pragma once
// An autonomous program as read from QOR_PONTOENTRADA: key, display name ("code -
// description", used in every log message about it), script source, and its code alone (the
// key of its settings and of its run history).
#include <string>

#include "data/generic_layers.h"

namespace qv {

class TQor_PontoEntradaDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_PontoEntradaDTO)
    TQor_PontoEntradaDTO() { FNome = "Qor_PontoEntrada"; }
    const TTabelaPropriedades& Propriedades() const override;

    int PkPontoEntrada() const { return FPkPontoEntrada; }
    void SetPkPontoEntrada(int v) { FPkPontoEntrada = v; }
    const std::string& DsPontoEntrada() const { return FDsPontoEntrada; }
    void SetDsPontoEntrada(const std::string& v) { FDsPontoEntrada = v; }
    const std::string& Codigo_Fonte() const { return FCodigo_Fonte; }
    void SetCodigo_Fonte(const std::string& v) { FCodigo_Fonte = v; }
    const std::string& CdPontoEntrada() const { return FCdPontoEntrada; }
    void SetCdPontoEntrada(const std::string& v) { FCdPontoEntrada = v; }

private:
    int FPkPontoEntrada = 0;
    std::string FDsPontoEntrada;
    std::string FCodigo_Fonte;
    std::string FCdPontoEntrada;
};

}  // namespace qv
