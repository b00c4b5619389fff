/*
 * Runs a report script inside a script container, or only checks that it compiles. The parameter
 * object and the datasets are added to the container under fixed names without handing them over.
 * The container is told to keep the caller's DAO factory, and a failed compile or run becomes a
 * compiler exception with the fixed message prefix. The parameter object is made once per
 * manipulator and reused for every later script.
 */
#include "reports/relatorio_manipulador.h"

#include "data/factory_dao.h"
#include "reports/relatorio_container.h"
#include "scripthost/classes_padrao.h"

namespace qv {

namespace {
const char* kErroCompilacao = "Ocorreu um erro ao compilar o código-fonte do relatório!\r\nErro: ";
}

TQor_ParametrosCompilador* TQor_RelatorioManipulador::CriaParametrosCompilador(
    const std::vector<TQor_ParametroDTO*>& Parametros) {
    return Guard("CriaParametrosCompilador", [&] {
        // Later calls ignore Parametros, so a second script run through the same manipulator sees
        // the first list. The list holds the caller's pointers, so those records must outlive the
        // manipulator.
        if (!FInstanciaParametrosCompilador) {
            auto p = std::make_unique<TQor_ParametrosCompilador>();
            for (TQor_ParametroDTO* item : Parametros) p->ListaParametros().push_back(item);
            p->SetDestruirInstancias(false);
            FInstanciaParametrosCompilador = std::move(p);
        }
        return FInstanciaParametrosCompilador.get();
    });
}

void TQor_RelatorioManipulador::CompilarRelatorio(const std::string& CodigoFonte,
                                                  const std::vector<TQor_ParametroDTO*>& Parametros,
                                                  TClientDataSet* CDSRelatorio,
                                                  TClientDataSet* CDSSubRelatorio) {
    Guard("CompilarRelatorio", [&] {
        TQor_Relatorio_Container container;
        TQor_RelatorioCompiladorUtils utils;
        container.SetCodigo_Fonte(CodigoFonte);
        TQor_ParametrosCompilador* parametros = CriaParametrosCompilador(Parametros);
        // false: the container borrows these objects and does not free them.
        container.AdicionarObjeto(parametros, "Parametros", false);
        container.AdicionarObjeto(CDSRelatorio, "CDSRelatorio", false);
        if (CDSSubRelatorio) container.AdicionarObjeto(CDSSubRelatorio, "CDSSubRelatorio", false);
        // The script runs on the caller's factory and transaction, which outlive it.
        container.SetDestruirFactoryDAO(false);
        container.SetConexaoBanco(TQor_FactoryDAO::GetInstancia()->Connection());
        utils.Executar(&container, true);
        if (!container.CompiladorOutput()->ExecucaoSucesso())
            throw TQor_ExceptionCompilador(kErroCompilacao +
                                           container.CompiladorOutput()->MensagemExcecao());
    });
}

void TQor_RelatorioManipulador::ValidarCodigoFonteRelatorio(const std::string& CodigoFonte) {
    Guard("ValidarCodigoFonteRelatorio", [&] {
        TQor_Relatorio_Container container;
        TQor_RelatorioCompiladorUtils utils;
        container.SetCodigo_Fonte(CodigoFonte);
        // Reuses the manipulator's parameter object when one exists, so a check made after a run
        // sees that run's parameters.
        TQor_ParametrosCompilador* p = CriaParametrosCompilador({});
        container.AdicionarObjeto(p, "Parametros", false);
        // Raw new: the container takes both datasets over and frees them with itself.
        container.AdicionarObjeto(new TClientDataSet(), "CDSRelatorio", true);
        container.AdicionarObjeto(new TClientDataSet(), "CDSSubRelatorio", true);
        // A check made while a script runs must not release that script's factory (and roll
        // back its transaction).
        container.SetDestruirFactoryDAO(false);
        // Compiles only; the script never runs, so the empty datasets are never filled.
        utils.Compilar(&container);
        if (!container.CompiladorCompilacao()->CompilacaoSucesso())
            throw TQor_ExceptionCompilador(kErroCompilacao +
                                           container.CompiladorCompilacao()->CompilacaoMsgErro());
    });
}

}  // namespace qv
