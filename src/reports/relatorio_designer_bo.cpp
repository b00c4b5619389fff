#include "reports/relatorio_designer_bo.h"

#include "platform/datetime.h"
#include "platform/text.h"
#include "reports/layout_check.h"
#include "reports/layout_default.h"
#include "reports/layout_json.h"
#include "reports/printer.h"
#include "reports/relatorio_dinamico_bo.h"
#include "reports/render.h"
#include "utils/mensagem.h"

namespace qv {

namespace {

const char* kAutorPdf = "Quorvane - Kelmar Tecnologia da Informação";
const char* kAssuntoPdf = "Exportação de relatórios Quorvane";

std::string NomeParaMensagem(const TQor_RelatorioDesignerDTO& dto) {
    if (!dto.CdRelatorio().empty()) return dto.CdRelatorio();
    if (!dto.TituloRelatorio().empty()) return dto.TituloRelatorio();
    return "(sem código)";
}

}  // namespace

std::string TQor_RelatorioDesignerBO::NomeComponente(const std::string& nomeDataSet,
                                                     const std::string& por) {
    std::string s = Trim(nomeDataSet);
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 3, "CDS") == 0) {
            out += por;
            i += 3;
        } else {
            out += s[i++];
        }
    }
    return out;
}

TQor_RelatorioDesignerBO::TPipelineRelatorio* TQor_RelatorioDesignerBO::Buscar(
    const std::string& nome) {
    for (TPipelineRelatorio& p : FPipeLines)
        if (p.Nome == nome) return &p;
    return nullptr;
}

void TQor_RelatorioDesignerBO::Vincular(TClientDataSet* dataset, bool principal) {
    std::string pipeline = NomeComponente(dataset->Name, "PPL");
    TPipelineRelatorio* p = Buscar(pipeline);
    if (p == nullptr) {
        TPipelineRelatorio novo;
        novo.NomeDataSource = NomeComponente(dataset->Name, "DS");
        novo.Nome = pipeline;
        // The user name is the pipeline's name without "PPL".
        for (size_t i = 0; i < pipeline.size();) {
            if (pipeline.compare(i, 3, "PPL") == 0)
                i += 3;
            else
                novo.NomeUsuario += pipeline[i++];
        }
        novo.Principal = principal;
        FPipeLines.push_back(novo);
        p = &FPipeLines.back();
    }
    // A sub-report's data source is bound again on every preparation; the main pipeline
    // keeps the dataset it was made with.
    if (!principal || p->DataSet == nullptr) p->DataSet = dataset;
}

void TQor_RelatorioDesignerBO::Preparar() {
    Guard("Preparar", [&] {
        TQor_RelatorioDesignerDTO& dto = *QorRelatorioDesignerDTO;
        Vincular(dto.CDSRelatorio(), true);
        for (auto& sub : dto.CDSSubRelatorioLista()) Vincular(sub.get(), false);
    });
}

report::Pipelines TQor_RelatorioDesignerBO::Pipelines() const {
    report::Pipelines p;
    for (const TPipelineRelatorio& pl : FPipeLines) p.Add(pl.NomeUsuario, pl.DataSet);
    return p;
}

report::Layout TQor_RelatorioDesignerBO::Leiaute() const {
    TQor_RelatorioDesignerDTO& dto = *QorRelatorioDesignerDTO;
    if (!dto.Relatorio().empty()) {
        std::vector<std::string> ignorados;
        report::Layout leiaute;
        try {
            leiaute = report::ReadStoredLayout(dto.Relatorio(), &ignorados);
        } catch (const report::ELayoutError& e) {
            throw TQor_ExceptionCompilador("Não foi possível ler o leiaute do relatório " +
                                           NomeParaMensagem(dto) + ": " + e.what());
        }
        // A layout of the ERP's desktop designer prints without what this engine does not
        // know; the log names it, once per print.
        if (!ignorados.empty()) {
            std::string lista;
            for (const std::string& item : ignorados) lista += (lista.empty() ? "" : "; ") + item;
            TQor_SaidaMensagem::Escrever(
                "O leiaute do relatório " + NomeParaMensagem(dto) +
                " tem o que este programa não imprime, deixado de fora: " + lista + ".");
        }
        return leiaute;
    }
    // No stored layout: the designer's default one, with the datasets' fields as columns.
    std::string principal = "Principal";
    std::vector<std::pair<std::string, std::string>> subs;
    std::vector<TClientDataSet*> subData;
    for (const TPipelineRelatorio& p : FPipeLines) {
        if (p.Principal)
            principal = p.NomeUsuario;
        else {
            subs.emplace_back(p.NomeUsuario, NomeComponente(p.DataSet->Name, "SR"));
            subData.push_back(p.DataSet);
        }
    }
    report::Layout l = report::BuildDefaultLayout(
        {dto.TituloRelatorio(), dto.NomeRelatorio(), dto.EmpresaUsuario()}, principal, subs);
    report::AddDefaultColumns(l, dto.CDSRelatorio(), subData);
    return l;
}

report::Document TQor_RelatorioDesignerBO::Montar(const report::Layout& layout,
                                                  report::FontCache& fonts) const {
    TQor_RelatorioDesignerDTO& dto = *QorRelatorioDesignerDTO;
    report::RunOptions options;
    options.now = Now();
    options.title = dto.TituloRelatorio();
    try {
        return report::LayOut(layout, Pipelines(), fonts, options);
    } catch (const report::ELayoutError& e) {
        throw TQor_ExceptionCompilador("Erro no leiaute do relatório " + NomeParaMensagem(dto) +
                                       ": " + e.what());
    }
}

void TQor_RelatorioDesignerBO::Imprimir(TQor_RelatorioDesignerDTO* dto) {
    Guard("Imprimir", [&] {
        QorRelatorioDesignerDTO = dto;
        Preparar();
        report::Layout layout = Leiaute();
        FTemplateStream = &dto->Relatorio();

        report::FontCache fonts;
        report::Document doc = Montar(layout, fonts);
        report::PdfMetadata meta;
        meta.title = dto->TituloRelatorio();
        const report::PrinterSetup& ps = layout.printer;
        std::string jobTitle = !ps.documentName.empty() ? ps.documentName : dto->TituloRelatorio();

        switch (dto->Saida()) {
            case TSaida::Pdf:
                meta.author = kAutorPdf;
                meta.subject = kAssuntoPdf;
                report::WritePdfFile(doc, fonts, meta, dto->CaminhoSaida());
                break;
            case TSaida::ImpressoraPadrao:
                report::PrintPdf(report::RenderPdf(doc, fonts, meta),
                                 {std::string(), jobTitle, ps.copies, ps.duplex});
                break;
            case TSaida::Padrao:
                if (ps.showPrintDialog || ps.showCancelDialog)
                    TQor_SaidaMensagem::Escrever("O leiaute do relatório " +
                                                 NomeParaMensagem(*dto) +
                                                 " pede uma janela de impressão; o serviço não "
                                                 "mostra janelas e segue sem ela.");
                if (ps.device == report::Device::Pdf) {
                    if (ps.fileName.empty())
                        throw TQor_ExceptionCompilador("O leiaute do relatório " +
                                                       NomeParaMensagem(*dto) +
                                                       " envia para PDF sem dizer o arquivo.");
                    report::WritePdfFile(doc, fonts, meta, ps.fileName);
                } else {
                    report::PrintPdf(report::RenderPdf(doc, fonts, meta),
                                     {ps.printerName, jobTitle, ps.copies, ps.duplex});
                }
                break;
        }
    });
}

void TQor_RelatorioDesignerBO::DesignerCriar() {
    Guard("DesignerCriar", [&] {
        // The default layout is the one a report without a stored layout prints, so the
        // designer starts from what the user has seen on paper.
        FLeiauteDesigner = Leiaute();
    });
}

void TQor_RelatorioDesignerBO::Desenhar(TQor_RelatorioDesignerDTO* dto) {
    Guard("Desenhar", [&] {
        QorRelatorioDesignerDTO = dto;
        Preparar();
        if (!dto->Relatorio().empty())
            FLeiauteDesigner = Leiaute();
        else
            DesignerCriar();
        FTemplateStream = &dto->Relatorio();
        if (!FJanelaDesigner)
            throw TQor_ExceptionCompilador(
                "Não há janela de designer neste programa: o designer de relatórios abre pelo "
                "comando quorvanereport design.");
        FJanelaDesigner(*this);
    });
}

void TQor_RelatorioDesignerBO::GravarStream(std::string& stream) {
    Guard("GravarStream", [&] {
        // What every reader would refuse is not stored: a layout whose fixed parts leave a page
        // no room never finishes printing.
        report::CheckLayout(FLeiauteDesigner);
        stream.clear();
        stream = report::WriteLayout(FLeiauteDesigner);
    });
}

void TQor_RelatorioDesignerBO::SalvarNoBanco() {
    auto* dinamico = dynamic_cast<TQor_RelatorioDinamicoBO*>(
        QorRelatorioDesignerDTO ? QorRelatorioDesignerDTO->InstanciaRelatorioBO() : nullptr);
    if (dinamico == nullptr)
        throw TQor_ExceptionCompilador("O relatório aberto no designer não tem onde ser gravado.");
    dinamico->SalvarRelatorio();
}

bool TQor_RelatorioDesignerBO::DesignerClose(
    const std::function<TRespostaFechar(const std::string&)>& perguntar) {
    bool fecha = true;
    Guard("DesignerClose", [&] {
        if (FTemplateStream != nullptr) GravarStream(*FTemplateStream);
        switch (perguntar(kPerguntaSalvar)) {
            case TRespostaFechar::Sim: SalvarNoBanco(); break;
            case TRespostaFechar::Nao: break;
            case TRespostaFechar::Cancelar: fecha = false; break;
        }
    });
    return fecha;
}

void TQor_RelatorioDesignerBO::Salvar() {
    Guard("Salvar", [&] {
        if (FTemplateStream != nullptr) GravarStream(*FTemplateStream);
        SalvarNoBanco();
    });
}

std::string TQor_RelatorioDesignerBO::Previa(const report::Layout& layout) {
    std::string pdf;
    Guard("Previa", [&] {
        report::FontCache fonts;
        report::Document doc = Montar(layout, fonts);
        report::PdfMetadata meta;
        meta.title = QorRelatorioDesignerDTO->TituloRelatorio();
        meta.author = kAutorPdf;
        meta.subject = kAssuntoPdf;
        pdf = report::RenderPdf(doc, fonts, meta);
    });
    return pdf;
}

}  // namespace qv
