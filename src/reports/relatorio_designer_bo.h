#pragma once
// Binds a report's filled datasets and its stored layout to the report engine and prints it:
// one pipeline per dataset, named from the dataset ("CDSPrincipal" gives the data source
// "DSPrincipal" and the pipeline "PPLPrincipal", whose user name "Principal" is what layouts
// refer to), the layout read from the working record (the default layout when none is
// stored), then PDF, the default printer or the layout's own printer settings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "reports/relatorio_designer_dto.h"

namespace qv {

class TQor_RelatorioDesignerBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_RelatorioDesignerBO)

    // A dataset bound to the engine: its data source and pipeline names.
    struct TPipelineRelatorio {
        std::string NomeDataSource;  // "DSPrincipal"
        std::string Nome;            // "PPLPrincipal"
        std::string NomeUsuario;     // "Principal"
        TClientDataSet* DataSet = nullptr;
        bool Principal = false;  // the report's own pipeline
    };

    // The answer to the question asked when the designer closes.
    enum class TRespostaFechar { Sim, Nao, Cancelar };
    static constexpr const char* kPerguntaSalvar = "Deseja salvar as alterações no relatório?";
    // The window that shows the designer (the designer layer serves one to a browser); it
    // returns once the designer has closed.
    using TJanelaDesigner = std::function<void(TQor_RelatorioDesignerBO&)>;

    TQor_RelatorioDesignerBO() = default;

    // Prepares, reads the stored layout (or builds the default one), prints or writes the PDF.
    void Imprimir(TQor_RelatorioDesignerDTO* QorRelatorioDesignerDTO);

    // Prepares, reads the stored layout (or builds the default one) into the designer's
    // layout and shows the designer window.
    void Desenhar(TQor_RelatorioDesignerDTO* QorRelatorioDesignerDTO);
    void SetJanelaDesigner(TJanelaDesigner janela) { FJanelaDesigner = std::move(janela); }
    // The layout being edited in the designer.
    report::Layout& LeiauteDesigner() { return FLeiauteDesigner; }
    TQor_RelatorioDesignerDTO* RelatorioDesignerDTO() const { return QorRelatorioDesignerDTO; }
    // The designer's close event: writes the edited layout into the working record, asks
    // kPerguntaSalvar, and on Yes stores it through the dynamic report. True when the designer
    // closes (Yes or No); False on Cancel. A failure while storing propagates and the designer
    // stays open.
    bool DesignerClose(const std::function<TRespostaFechar(const std::string&)>& perguntar);
    // The designer's save command: the edited layout into the working record and the database.
    void Salvar();
    // The PDF of a layout with the working record's data, as the PDF output writes it.
    std::string Previa(const report::Layout& layout);

    // The pipelines made so far, found again by name on the next preparation.
    const std::vector<TPipelineRelatorio>& PipeLines() const { return FPipeLines; }
    // The engine's view of the pipelines.
    report::Pipelines Pipelines() const;
    // The layout Imprimir prints: the stored one, or the default one when none is stored.
    report::Layout Leiaute() const;
    // The stream remembered for the designer (the working record's layout); not owned.
    std::string* TemplateStream() const { return FTemplateStream; }

    // Binds the working record's datasets; repeated calls create nothing twice.
    void Preparar();
    void SetRelatorioDesignerDTO(TQor_RelatorioDesignerDTO* dto) { QorRelatorioDesignerDTO = dto; }

    // Names derived from a dataset's component name: "CDS" replaced (exact case, every
    // occurrence) in the trimmed name.
    static std::string NomeComponente(const std::string& nomeDataSet, const std::string& por);

private:
    void DesignerCriar();
    void GravarStream(std::string& stream);
    void SalvarNoBanco();
    report::Document Montar(const report::Layout& layout, report::FontCache& fonts) const;
    TPipelineRelatorio* Buscar(const std::string& nome);
    void Vincular(TClientDataSet* dataset, bool principal);

    std::string* FTemplateStream = nullptr;  // not owned
    std::vector<TPipelineRelatorio> FPipeLines;
    TQor_RelatorioDesignerDTO* QorRelatorioDesignerDTO = nullptr;  // not owned
    report::Layout FLeiauteDesigner;
    TJanelaDesigner FJanelaDesigner;
};

}  // namespace qv
