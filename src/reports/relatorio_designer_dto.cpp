/*
 * Creates the working record with a main dataset of its own, and on destruction releases that
 * dataset, the layout and the sub-report datasets.
 */
#include "reports/relatorio_designer_dto.h"

namespace qv {

TQor_RelatorioDesignerDTO::TQor_RelatorioDesignerDTO()
    : FCDSRelatorio(std::make_unique<TClientDataSet>()) {
    FNome = "Qor_RelatorioDesigner";
}

TQor_RelatorioDesignerDTO::~TQor_RelatorioDesignerDTO() {
    FCDSRelatorio.reset();
    FRelatorio.clear();
    FCDSSubRelatorioLista.clear();
}

}  // namespace qv
