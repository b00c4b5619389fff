#include "reports/relatorio_compilador_dto.h"

namespace qv {

const TTabelaPropriedades& TQor_RelatorioCompiladorDTO::Propriedades() const {
    using T = TQor_RelatorioCompiladorDTO;
    static const TTabelaPropriedades tabela =
        Estender(TQor_GenericDTO::Propriedades(),
                 {
                     PropriedadeInteiro("PkRelatorio", &T::SetPkRelatorio),
                     PropriedadeTexto("CdRelatorio", &T::SetCdRelatorio),
                     PropriedadeTexto("DsRelatorio", &T::SetDsRelatorio),
                     PropriedadeStream("Report", static_cast<std::string& (T::*)()>(&T::Report)),
                     PropriedadeTexto("Status", &T::SetStatus),
                     PropriedadeInteiro("CdEmpresa", &T::SetCdEmpresa),
                 });
    return tabela;
}

}  // namespace qv
