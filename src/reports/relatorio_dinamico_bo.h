#pragma once
// A report defined in the database, run for output: loads the definition, runs its main
// script and then its sub-report scripts (each into a dataset of its own, "CDSSubRelatorio1",
// "CDSSubRelatorio2"...) and hands the filled datasets and the stored layout to the layout
// builder, which prints or writes the PDF.
#include <memory>
#include <vector>

#include "data/generic_layers.h"
#include "db/sql_connection.h"
#include "reports/relatorio_compilador_dto.h"
#include "reports/relatorio_designer_bo.h"
#include "reports/relatorio_designer_dto.h"
#include "reports/relatorio_manipulador.h"
#include "scripthost/parametros_entrada.h"

namespace qv {

class TQor_RelatorioDinamicoBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_RelatorioDinamicoBO)
    TQor_RelatorioDinamicoBO();
    ~TQor_RelatorioDinamicoBO() override;
    TQor_RelatorioDinamicoBO(const TQor_RelatorioDinamicoBO&) = delete;
    TQor_RelatorioDinamicoBO& operator=(const TQor_RelatorioDinamicoBO&) = delete;

    // Runs the report of PkRelatorioDinamico with the input's parameters and output. A PDF
    // path that cannot be written fails before any script runs.
    void Imprimir(TQor_ParametrosEntradaDTO* ParametrosEntradaDTO);

    // Loads the report, runs its scripts as for printing and opens the designer on the working
    // record; returns once the designer has closed.
    void Desenhar(TQor_ParametrosEntradaDTO* ParametrosEntradaDTO);
    // Stores the working record's layout in the report's row (on the designer's connection).
    void SalvarRelatorio();

    TQor_RelatorioDesignerBO* QorRelatorioDesignerBO() const {
        return FQorRelatorioDesignerBO.get();
    }
    TQor_RelatorioDesignerDTO* QorRelatorioDesignerDTO() const {
        return FQorRelatorioDesignerDTO.get();
    }
    int32_t PkRelatorio() const { return FPkRelatorio; }
    TSQLConnection* ConexaoBanco() const { return FConexaoBanco; }
    void SetConexaoBanco(TSQLConnection* v) { FConexaoBanco = v; }

    // The steps of a run, for the designer's opening of a report, which runs the same ones.
    void LimparRelatorioDesignerDTO();
    void BuscarRelatorio(TQor_ParametrosEntradaDTO* ImprimirRelatorioDinamicoDTO,
                         TQor_RelatorioCompiladorDTO* QorRelatorioCompiladorDTO,
                         TClientDataSet* CDSRelatorios);
    void CompilarRelatorio(TQor_RelatorioManipulador* QorRelatorioManipulador,
                           TClientDataSet* CDSRelatorios, TClientDataSet* CDSDadosRelatorio,
                           const std::vector<TQor_ParametroDTO*>& Parametros);
    void CompilarSubRelatorios(
        TQor_RelatorioManipulador* QorRelatorioManipulador, TClientDataSet* CDSRelatorios,
        TClientDataSet* CDSDadosRelatorioCapa,
        std::vector<std::unique_ptr<TClientDataSet>>& ListaCDSDadosRelatorios,
        const std::vector<TQor_ParametroDTO*>& Parametros);
    // The footer texts of the default layout: the report's name with the maker's line and the
    // physical company's trade name.
    void PreencherTextosPadrao(const TQor_RelatorioCompiladorDTO& relatorio);

private:
    std::unique_ptr<TQor_RelatorioDesignerBO> FQorRelatorioDesignerBO;
    std::unique_ptr<TQor_RelatorioDesignerDTO> FQorRelatorioDesignerDTO;
    int32_t FPkRelatorio = 0;
    TSQLConnection* FConexaoBanco = nullptr;  // not owned
};

// Installs the report output behind TQor_ParametrosCompilador's Imprimir,
// ImprimirImpressoraPadrao and GerarPDF. Called once at start-up, before threads run.
void RegistrarSaidaRelatorios();

}  // namespace qv
