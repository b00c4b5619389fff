/*
 * Runs a report defined in the database. Each run clears the shared working record and loads the
 * report's row and its scripts. It copies the stored layout and texts into the record, runs the
 * main script (TIPO = 0) into the main dataset and runs each sub-report script (TIPO = 1) into a
 * new dataset. It then hands the record to the designer BO, which prints it or opens it for
 * design. The DAO factory is pointed at the input's connection before any query, and Desenhar
 * remembers that connection so SalvarRelatorio writes the edited layout back to the row of the key
 * loaded last.
 */
#include "reports/relatorio_dinamico_bo.h"

#include "data/compilador_bo.h"
#include "data/factory_dao.h"
#include "reports/relatorio_compilador_dao.h"
#include "reports/render.h"
#include "scripthost/parametros_compilador.h"
#include "utils/cds_utils.h"
#include "utils/configuracao_servico.h"

namespace qv {

// The designer BO and its working record live as long as this object; the record reaches the BO by
// pointer on each run.
TQor_RelatorioDinamicoBO::TQor_RelatorioDinamicoBO()
    : FQorRelatorioDesignerBO(std::make_unique<TQor_RelatorioDesignerBO>()),
      FQorRelatorioDesignerDTO(std::make_unique<TQor_RelatorioDesignerDTO>()) {}

// The BO, which keeps a pointer to the record, goes before the record it points to.
TQor_RelatorioDinamicoBO::~TQor_RelatorioDinamicoBO() {
    FQorRelatorioDesignerBO.reset();
    FQorRelatorioDesignerDTO.reset();
}

// Empties the record between runs so that a layout or sub-report datasets from an earlier run
// never carry over. The main dataset is emptied only when it is open and holds rows.
void TQor_RelatorioDinamicoBO::LimparRelatorioDesignerDTO() {
    TQor_RelatorioDesignerDTO& dto = *FQorRelatorioDesignerDTO;
    dto.Relatorio().clear();
    dto.CDSSubRelatorioLista().clear();
    TClientDataSet* principal = dto.CDSRelatorio();
    if (principal->Active() && !principal->IsEmpty()) principal->EmptyDataSet();
}

void TQor_RelatorioDinamicoBO::BuscarRelatorio(TQor_ParametrosEntradaDTO* entrada,
                                               TQor_RelatorioCompiladorDTO* relatorio,
                                               TClientDataSet* CDSRelatorios) {
    Guard("BuscarRelatorio", [&] {
        // Kept for SalvarRelatorio, which writes the layout back to this same row.
        FPkRelatorio = entrada->PkRelatorioDinamico();
        relatorio->SetPkRelatorio(FPkRelatorio);
        TQor_RelatorioCompiladorBO bo;
        bo.BuscarDtoPk(relatorio);  // a key without a row leaves empty texts and no layout
        // Every script row of the report is merged into CDSRelatorios; release() gives up this
        // side's ownership of the list, so the call receives it as a raw pointer.
        TQor_CDSUtils().UnirQueryCDS(CDSRelatorios, bo.BuscarListaItens(relatorio).release(), true,
                                     true);
    });
}

void TQor_RelatorioDinamicoBO::CompilarRelatorio(
    TQor_RelatorioManipulador* manipulador, TClientDataSet* CDSRelatorios,
    TClientDataSet* CDSDadosRelatorio, const std::vector<TQor_ParametroDTO*>& Parametros) {
    Guard("CompilarRelatorio", [&] {
        // Layouts find this dataset through the pipeline names that the designer BO derives from
        // this component name.
        CDSDadosRelatorio->Name = "CDSPrincipal";
        // Only main-script rows remain; when none remains or the list is not open, the script runs
        // with an empty source text.
        TQor_CDSUtils().FiltrarCDS(CDSRelatorios, "TIPO = 0");
        std::string fonte;
        if (CDSRelatorios->Active() && !CDSRelatorios->IsEmpty()) {
            // Only the first main-script row is used.
            CDSRelatorios->First();
            fonte = CDSRelatorios->FieldByName("CODIGO_FONTE").AsString();
        }
        manipulador->CompilarRelatorio(fonte, Parametros, CDSDadosRelatorio, nullptr);
    });
}

void TQor_RelatorioDinamicoBO::CompilarSubRelatorios(
    TQor_RelatorioManipulador* manipulador, TClientDataSet* CDSRelatorios,
    TClientDataSet* CDSDadosRelatorioCapa,
    std::vector<std::unique_ptr<TClientDataSet>>& ListaCDSDadosRelatorios,
    const std::vector<TQor_ParametroDTO*>& Parametros) {
    Guard("CompilarSubRelatorios", [&] {
        // Sub-report rows are taken in their filtered order, one new dataset per row.
        TQor_CDSUtils().FiltrarCDS(CDSRelatorios, "TIPO = 1");
        if (!CDSRelatorios->Active()) return;
        CDSRelatorios->First();
        while (!CDSRelatorios->Eof()) {
            auto sub = std::make_unique<TClientDataSet>();
            // Names follow the row's position, e.g. the second row gives "CDSSubRelatorio2".
            sub->Name = "CDSSubRelatorio" + std::to_string(CDSRelatorios->RecNo());
            std::string fonte = CDSRelatorios->FieldByName("CODIGO_FONTE").AsString();
            // Each sub-report script sees the main dataset as CDSRelatorio, already filled by the
            // main script, and writes into a dataset of its own.
            manipulador->CompilarRelatorio(fonte, Parametros, CDSDadosRelatorioCapa, sub.get());
            // A dataset is appended only after its script succeeds; a failure propagates and
            // leaves the earlier ones in the list.
            ListaCDSDadosRelatorios.push_back(std::move(sub));
            CDSRelatorios->Next();
        }
    });
}

// The name line joins the report code with the configured site, or with the given fallback when
// the setting is absent; the company line uses the physical company's first text.
void TQor_RelatorioDinamicoBO::PreencherTextosPadrao(const TQor_RelatorioCompiladorDTO& relatorio) {
    TQor_RelatorioDesignerDTO& dto = *FQorRelatorioDesignerDTO;
    std::string site =
        TConfiguracaoServico::Atual()->Texto("relatorios", "site_fabricante", "www.kelmar.com.br");
    dto.SetNomeRelatorio(relatorio.CdRelatorio() + " - Kelmar Tecnologia da Informação - " + site);
    TQor_CompiladorDTO empresa;
    TQor_CompiladorBO().BuscarEmpresaFisica(&empresa);
    dto.SetEmpresaUsuario("Empresa: " + empresa.Texto1());
}

void TQor_RelatorioDinamicoBO::Imprimir(TQor_ParametrosEntradaDTO* entrada) {
    Guard("Imprimir", [&] {
        // A PDF that could not be written is known before any script runs.
        if (entrada->Saida() == TSaida::Pdf) {
            try {
                report::CheckPdfPath(entrada->CaminhoSaida());
            } catch (const EInOutError& e) { throw TQor_ExceptionCompilador(e.what()); }
        }
        TQor_RelatorioCompiladorDTO relatorio;
        TClientDataSet scripts;
        TQor_RelatorioManipulador manipulador;
        // Every query below, including those the scripts make through the factory's connection,
        // runs on the input's connection.
        TQor_FactoryDAO::GetInstancia()->SetConnection(entrada->ConexaoBanco());

        LimparRelatorioDesignerDTO();
        BuscarRelatorio(entrada, &relatorio, &scripts);
        TQor_RelatorioDesignerDTO& dto = *FQorRelatorioDesignerDTO;
        if (!relatorio.Report().empty()) dto.Relatorio() = relatorio.Report();
        dto.SetSaida(entrada->Saida());
        dto.SetCaminhoSaida(entrada->CaminhoSaida());
        dto.SetCdRelatorio(relatorio.CdRelatorio());
        dto.SetTituloRelatorio(relatorio.DsRelatorio());
        // Lets the designer call back into this object, e.g. to store the layout.
        dto.SetInstanciaRelatorioBO(this);
        // Default footer texts are filled only when the report has no stored layout, which is the
        // case where the designer BO builds the default one.
        if (dto.Relatorio().empty()) PreencherTextosPadrao(relatorio);

        std::vector<TQor_ParametroDTO*> parametros;
        for (auto& p : entrada->ListaParametros()) parametros.push_back(p.get());
        CompilarRelatorio(&manipulador, &scripts, dto.CDSRelatorio(), parametros);
        CompilarSubRelatorios(&manipulador, &scripts, dto.CDSRelatorio(),
                              dto.CDSSubRelatorioLista(), parametros);
        // Runs only after every script has filled its dataset.
        FQorRelatorioDesignerBO->Imprimir(&dto);
    });
}

void TQor_RelatorioDinamicoBO::Desenhar(TQor_ParametrosEntradaDTO* entrada) {
    Guard("Desenhar", [&] {
        TQor_RelatorioCompiladorDTO relatorio;
        TClientDataSet scripts;
        TQor_RelatorioManipulador manipulador;
        TQor_FactoryDAO::GetInstancia()->SetConnection(entrada->ConexaoBanco());
        // Remembered so that SalvarRelatorio writes on this same connection.
        FConexaoBanco = entrada->ConexaoBanco();

        LimparRelatorioDesignerDTO();
        BuscarRelatorio(entrada, &relatorio, &scripts);
        TQor_RelatorioDesignerDTO& dto = *FQorRelatorioDesignerDTO;
        if (!relatorio.Report().empty()) dto.Relatorio() = relatorio.Report();
        dto.SetCdRelatorio(relatorio.CdRelatorio());
        dto.SetTituloRelatorio(relatorio.DsRelatorio());
        // Unlike Imprimir, the default texts are filled even when a layout is stored.
        PreencherTextosPadrao(relatorio);
        dto.SetInstanciaRelatorioBO(this);
        // The designer always starts from the default output, whatever output the input asked for.
        dto.SetSaida(TSaida::Padrao);

        std::vector<TQor_ParametroDTO*> parametros;
        for (auto& p : entrada->ListaParametros()) parametros.push_back(p.get());
        CompilarRelatorio(&manipulador, &scripts, dto.CDSRelatorio(), parametros);
        CompilarSubRelatorios(&manipulador, &scripts, dto.CDSRelatorio(),
                              dto.CDSSubRelatorioLista(), parametros);
        // Blocks until the designer window returns.
        FQorRelatorioDesignerBO->Desenhar(&dto);
    });
}

void TQor_RelatorioDinamicoBO::SalvarRelatorio() {
    // The DAO factory instance is destroyed whichever way this method leaves, because the guard
    // object's destructor also runs during unwinding.
    struct FimFabrica {
        ~FimFabrica() { TQor_FactoryDAO::DestruirInstancia(); }
    } fim;
    Guard("SalvarRelatorio", [&] {
        TQor_RelatorioCompiladorDTO relatorio;
        TQor_RelatorioCompiladorBO bo;
        TQor_FactoryDAO::GetInstancia()->SetConnection(FConexaoBanco);
        relatorio.SetPkRelatorio(FPkRelatorio);
        // Writes whatever layout the record holds, keyed by the last report loaded (0 before any
        // report is loaded).
        relatorio.Report() = FQorRelatorioDesignerDTO->Relatorio();
        bo.AtualizarRelatorio(&relatorio);
    });
}

// Each output request made through the compiler parameters builds a fresh dynamic report, so every
// run has its own working record and designer BO.
void RegistrarSaidaRelatorios() {
    TQor_ParametrosCompilador::DefinirSaidaRelatorio(
        [](TQor_ParametrosEntradaDTO& entrada) { TQor_RelatorioDinamicoBO().Imprimir(&entrada); });
}

}  // namespace qv
