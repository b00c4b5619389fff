// CriarRelatorio of TQor_Rotinas_Utilitario: a report asked for by its code.
#include "data/factory_dao.h"
#include "reports/relatorio_compilador_dao.h"
#include "routines/rotinas_utilitario.h"
#include "scripthost/parametros_compilador.h"
#include "utils/cds_utils.h"

namespace qv {

TQor_ParametrosCompilador* TQor_Rotinas_Utilitario::CriarRelatorio(
    const std::string& CdRelatorio) const {
    return Guard("CriarRelatorio", [&] {
        TQor_RelatorioCompiladorDTO relatorio;
        TQor_RelatorioCompiladorBO bo;
        TClientDataSet parametros;
        TQor_CDSUtils cds;
        relatorio.SetCdRelatorio(CdRelatorio);
        if (!bo.BuscarPkCodigo(&relatorio))
            throw TQor_ExceptionCompilador("Não foi encontrado o relatório " + CdRelatorio + ".");
        auto resultado = std::make_unique<TQor_ParametrosCompilador>();
        resultado->SetConnection(TQor_FactoryDAO::GetInstancia()->Connection());
        resultado->SetPkRelatorioImprimir(relatorio.PkRelatorio());
        cds.UnirQueryCDS(&parametros, bo.BuscarListaParametros(&relatorio).release(), true, true);
        for (parametros.First(); !parametros.Eof(); parametros.Next()) {
            auto p = std::make_unique<TQor_ParametroDTO>();
            p->SetParametro(parametros.FieldByName("CHAVE").AsString());
            p->SetTipo(static_cast<TTipo>(parametros.FieldByName("TIPO").AsInteger()));
            resultado->ListaParametros().push_back(p.release());  // owned by the result
        }
        return resultado.release();
    });
}

}  // namespace qv
