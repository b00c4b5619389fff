#pragma once
// The SQL of the report records: the report row, its scripts and its parameters.
#include <memory>

#include "data/firebird_dao.h"
#include "reports/relatorio_compilador_dto.h"

namespace qv {

class TQor_RelatorioCompiladorFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_RelatorioCompiladorFirebirdDAO)

    bool AtualizarRelatorio(TQor_RelatorioCompiladorDTO* dto);
    bool BuscarPkCodigo(TQor_RelatorioCompiladorDTO* dto);
    bool BuscarDtoPk(TQor_RelatorioCompiladorDTO* dto);
    std::unique_ptr<TSQLQuery> BuscarListaItens(TQor_RelatorioCompiladorDTO* dto);
    std::unique_ptr<TSQLQuery> BuscarListaParametros(TQor_RelatorioCompiladorDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarRelatorioCompiladorFirebirdDAO();

}  // namespace qv
