#pragma once
// The working record of one report being prepared for output (or for the layout designer):
// its texts, its stored layout, the main dataset the main script fills and one dataset per
// sub-report script, and the output asked for.
#include <memory>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "dataset/client_dataset.h"
#include "scripthost/parametros_entrada.h"

namespace qv {

class TQor_RelatorioDesignerDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_RelatorioDesignerDTO)
    TQor_RelatorioDesignerDTO();
    // Frees the main dataset, the layout and the sub-report datasets, in this order.
    ~TQor_RelatorioDesignerDTO() override;
    TQor_RelatorioDesignerDTO(const TQor_RelatorioDesignerDTO&) = delete;
    TQor_RelatorioDesignerDTO& operator=(const TQor_RelatorioDesignerDTO&) = delete;

    // The report's code, for messages (filled by the dynamic report).
    const std::string& CdRelatorio() const { return FCdRelatorio; }
    void SetCdRelatorio(const std::string& v) { FCdRelatorio = v; }
    const std::string& TituloRelatorio() const { return FTituloRelatorio; }
    void SetTituloRelatorio(const std::string& v) { FTituloRelatorio = v; }
    const std::string& NomeRelatorio() const { return FNomeRelatorio; }
    void SetNomeRelatorio(const std::string& v) { FNomeRelatorio = v; }
    const std::string& EmpresaUsuario() const { return FEmpresaUsuario; }
    void SetEmpresaUsuario(const std::string& v) { FEmpresaUsuario = v; }
    // The stored layout's bytes; empty when the report has none.
    std::string& Relatorio() { return FRelatorio; }
    TClientDataSet* CDSRelatorio() const { return FCDSRelatorio.get(); }
    std::vector<std::unique_ptr<TClientDataSet>>& CDSSubRelatorioLista() {
        return FCDSSubRelatorioLista;
    }
    // The dynamic report that fills this record (not owned); the designer calls back into it.
    TQor_GenericBO* InstanciaRelatorioBO() const { return FInstanciaRelatorioBO; }
    void SetInstanciaRelatorioBO(TQor_GenericBO* v) { FInstanciaRelatorioBO = v; }
    TSaida Saida() const { return FSaida; }
    void SetSaida(TSaida v) { FSaida = v; }
    const std::string& CaminhoSaida() const { return FCaminhoSaida; }
    void SetCaminhoSaida(const std::string& v) { FCaminhoSaida = v; }

private:
    std::string FCdRelatorio;
    std::string FTituloRelatorio;
    std::string FNomeRelatorio;
    std::string FEmpresaUsuario;
    std::string FRelatorio;
    std::unique_ptr<TClientDataSet> FCDSRelatorio;
    std::vector<std::unique_ptr<TClientDataSet>> FCDSSubRelatorioLista;
    TQor_GenericBO* FInstanciaRelatorioBO = nullptr;  // not owned
    TSaida FSaida = TSaida::Padrao;
    std::string FCaminhoSaida;
};

}  // namespace qv
