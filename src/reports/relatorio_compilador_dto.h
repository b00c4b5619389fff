#pragma once
// The record of one report row (QOR_RELATORIO): its code, description and stored layout.
#include <cstdint>
#include <string>

#include "data/generic_layers.h"

namespace qv {

class TQor_RelatorioCompiladorDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_RelatorioCompiladorDTO)
    TQor_RelatorioCompiladorDTO() { FNome = "Qor_RelatorioCompilador"; }
    const TTabelaPropriedades& Propriedades() const override;

    int32_t PkRelatorio() const { return FPkRelatorio; }
    void SetPkRelatorio(int32_t v) { FPkRelatorio = v; }
    const std::string& CdRelatorio() const { return FCdRelatorio; }
    void SetCdRelatorio(const std::string& v) { FCdRelatorio = v; }
    const std::string& DsRelatorio() const { return FDsRelatorio; }
    void SetDsRelatorio(const std::string& v) { FDsRelatorio = v; }
    // The stored layout's bytes; empty when the report has none.
    std::string& Report() { return FReport; }
    const std::string& Report() const { return FReport; }
    const std::string& Status() const { return FStatus; }
    void SetStatus(const std::string& v) { FStatus = v; }
    int32_t CdEmpresa() const { return FCdEmpresa; }
    void SetCdEmpresa(int32_t v) { FCdEmpresa = v; }

private:
    int32_t FPkRelatorio = 0;
    std::string FCdRelatorio;
    std::string FDsRelatorio;
    std::string FReport;
    std::string FStatus;
    int32_t FCdEmpresa = 0;
};

}  // namespace qv
