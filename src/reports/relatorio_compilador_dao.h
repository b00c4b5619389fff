#pragma once
// The report records' data access: each operation names itself to the calling thread's DAO
// factory, which runs TQor_RelatorioCompiladorFirebirdDAO's method of that name.
#include <memory>

#include "data/generic_layers.h"
#include "reports/relatorio_compilador_dto.h"

namespace qv {

class TQor_RelatorioCompiladorDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_RelatorioCompiladorDAO)
    TQor_RelatorioCompiladorDAO();

    // Stores the record's Report as QOR_RELATORIO.REPORT of PkRelatorio.
    bool AtualizarRelatorio(TQor_RelatorioCompiladorDTO* dto);
    // PkRelatorio of CdRelatorio; false (record unchanged) when there is no such report.
    bool BuscarPkCodigo(TQor_RelatorioCompiladorDTO* dto);
    // Fills the record of PkRelatorio; false when there is no such row.
    bool BuscarDtoPk(TQor_RelatorioCompiladorDTO* dto);
    // The report's scripts (CODIGO_FONTE, TIPO), unopened; the caller owns the query.
    std::unique_ptr<TSQLQuery> BuscarListaItens(TQor_RelatorioCompiladorDTO* dto);
    // The report's active parameters (CHAVE, TIPO), unopened; the caller owns the query.
    std::unique_ptr<TSQLQuery> BuscarListaParametros(TQor_RelatorioCompiladorDTO* dto);
};

class TQor_RelatorioCompiladorBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_RelatorioCompiladorBO)
    TQor_RelatorioCompiladorBO()
        : RelatorioCompiladorDAO(std::make_unique<TQor_RelatorioCompiladorDAO>()) {}

    bool AtualizarRelatorio(TQor_RelatorioCompiladorDTO* dto) {
        return RelatorioCompiladorDAO->AtualizarRelatorio(dto);
    }
    bool BuscarPkCodigo(TQor_RelatorioCompiladorDTO* dto) {
        return RelatorioCompiladorDAO->BuscarPkCodigo(dto);
    }
    bool BuscarDtoPk(TQor_RelatorioCompiladorDTO* dto) {
        return RelatorioCompiladorDAO->BuscarDtoPk(dto);
    }
    std::unique_ptr<TSQLQuery> BuscarListaItens(TQor_RelatorioCompiladorDTO* dto) {
        return RelatorioCompiladorDAO->BuscarListaItens(dto);
    }
    std::unique_ptr<TSQLQuery> BuscarListaParametros(TQor_RelatorioCompiladorDTO* dto) {
        return RelatorioCompiladorDAO->BuscarListaParametros(dto);
    }

    std::unique_ptr<TQor_RelatorioCompiladorDAO> RelatorioCompiladorDAO;
};

}  // namespace qv
