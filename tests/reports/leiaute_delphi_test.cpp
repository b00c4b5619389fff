// Layouts of the ERP's desktop designer, stored as Delphi component streams, printed by our
// engine: the same sales report written by hand in the text form (a fixture) and in the binary
// form (built here), checked by the PDF it prints and by what is left out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "dataset/client_dataset.h"
#include "fluxo_binario.h"
#include "pdf_ferramentas.h"
#include "platform/datetime.h"
#include "reports/engine.h"
#include "reports/layout_delphi.h"
#include "reports/layout_json.h"
#include "reports/render.h"
#include "support/temp_dir.h"

namespace qv::report {
namespace {

using test::FluxoBinario;
using test::TempDir;
using namespace std::string_literals;

// Reads the file in binary mode so the reader gets its bytes unchanged. A missing file records a
// test failure and returns an empty string instead of stopping the test.
std::string Fixture(const std::string& nome) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/reports/fixtures/" + nome,
                     std::ios::binary);
    EXPECT_TRUE(in) << nome;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 2 x 2 PNG as a picture property stores it: the graphic's class name, then the PNG.
std::string Figura() {
    // The s suffix keeps the embedded zero bytes, which a plain C string literal would cut off at
    // the first one.
    return "\x09TPngImage"
           "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x02\0\0\0\x02\x08\x02\0\0\0\xFD\xD4\x9As\0\0"
           "\0\x10IDATx\x9C\x63\x38\xA3\xA4\x04\x44\x0C\x10\x0A\0 v\x04\x41\x84\xD8\xAC\xFE\0\0"
           "\0\0IEND\xAE\x42\x60\x82"s;
}

// A length as the designer writes it: the smallest integer that holds it.
void Mm(FluxoBinario& f, const std::string& nome, int milesimos) {
    f.Prop(nome);
    // For example, 0 goes out as Int8, 5000 as Int16 and 150000 as Int32. The reader must accept
    // all three widths for the same property.
    if (milesimos >= -128 && milesimos < 128)
        f.Int8(static_cast<int8_t>(milesimos));
    else if (milesimos >= -32768 && milesimos < 32768)
        f.Int16(static_cast<int16_t>(milesimos));
    else
        f.Int32(milesimos);
}

// Lengths are thousandths of a millimetre, so 1000 reads back as 1 mm, as the region test checks.
// The four properties are written in alphabetical order.
void Caixa(FluxoBinario& f, int left, int top, int width, int height) {
    Mm(f, "mmHeight", height);
    Mm(f, "mmLeft", left);
    Mm(f, "mmTop", top);
    Mm(f, "mmWidth", width);
}

void Fonte(FluxoBinario& f, int tamanho, std::vector<std::string> estilo = {}) {
    // Font.Size is written as Int8, so tamanho must fit in -128..127. Font.Style is written only
    // when a style is given.
    f.Prop("Font.Name").Str("Arial").Prop("Font.Size").Int8(static_cast<int8_t>(tamanho));
    if (!estilo.empty()) f.Prop("Font.Style").Set(estilo);
}

// A label in Arial.
void Rotulo(FluxoBinario& f, const std::string& nome, const std::string& legenda, int tamanho,
            std::vector<std::string> estilo, int left, int top, int width, int height) {
    // UserName repeats the component name. After the box, the first Fim ends the properties and
    // the second ends the empty child list.
    f.Objeto("TppLabel", nome).Prop("UserName").Str(nome).Prop("Caption").Str(legenda);
    Fonte(f, tamanho, estilo);
    Caixa(f, left, top, width, height);
    f.Fim().Fim();
}

void Campo(FluxoBinario& f, const std::string& nome, const std::string& campo,
           const std::string& pipeline, int left, int top, int width, bool direita,
           const std::string& formato = "", std::vector<std::string> estilo = {}) {
    // The height is fixed at 4500. DisplayFormat is written only when given, and direita adds
    // right alignment.
    f.Objeto("TppDBText", nome).Prop("UserName").Str(nome).Prop("DataField").Str(campo);
    f.Prop("DataPipeline").Ident(pipeline);
    if (!formato.empty()) f.Prop("DisplayFormat").Str(formato);
    Fonte(f, 9, estilo);
    if (direita) f.Prop("TextAlignment").Ident("taRightJustified");
    Caixa(f, left, top, width, 4500);
    f.Fim().Fim();
}

// The fixture vendas.dfm, written again in the binary form with other kinds of values where
// the format allows them (wide, UTF-8 and code-page strings, single and extended floats).
std::string VendasBinario() {
    FluxoBinario f;
    // The report's own properties run to the Fim after DataPipelineName. Its bands and other
    // children follow until the Fim before return.
    f.Objeto("TppReport", "ppRelVendas").Prop("AutoStop").Bool(false);
    f.Prop("DataPipeline").Ident("PPLPrincipal").Prop("PrinterSetup.BinName").Str("Default");
    f.Prop("PrinterSetup.DocumentName").Str("Vendas por dia");
    f.Prop("PrinterSetup.Orientation").Ident("poLandscape");
    f.Prop("PrinterSetup.PaperName").Str("A4").Prop("PrinterSetup.PrinterName").Str("Default");
    f.Prop("PrinterSetup.SaveDeviceSettings").Bool(false);
    Mm(f, "PrinterSetup.mmMarginBottom", 10000);
    Mm(f, "PrinterSetup.mmMarginLeft", 15000);
    Mm(f, "PrinterSetup.mmMarginRight", 15000);
    Mm(f, "PrinterSetup.mmMarginTop", 10000);
    // Landscape sizes are stored as seen on the page, 297000 wide. The test still expects
    // paperWidth 210 together with Landscape, and a PDF page of 841.89 x 595.2 points.
    Mm(f, "PrinterSetup.mmPaperHeight", 210000);
    Mm(f, "PrinterSetup.mmPaperWidth", 297000);
    f.Prop("PrinterSetup.PaperSize").Int8(9).Prop("DeviceType").Str("Screen");
    f.Prop("ShowPrintDialog").Bool(false).Prop("Units").Ident("utMillimeters");
    f.Prop("Version").Str("7.04").Prop("mmColumnWidth").Int8(0);
    f.Prop("DataPipelineName").Str("PPLPrincipal").Fim();

    // The band's properties end at the Fim below, and its children run to the "header's children"
    // Fim.
    f.Objeto("TppHeaderBand", "ppHeaderBand1").Prop("Background.Brush.Style").Ident("bsClear");
    Mm(f, "mmBottomOffset", 0);
    Mm(f, "mmHeight", 20000);
    Mm(f, "mmPrintPosition", 0);
    f.Fim();
    f.Objeto("TppImage", "IMLOGO").Prop("UserName").Str("IMLOGO");
    f.Prop("MaintainAspectRatio").Bool(true).Prop("Stretch").Bool(true);
    // The picture bytes come from Figura. pdfimages later has to find them as a 2 x 2 rgb image.
    f.Prop("Picture.Data").Binario(Figura());
    Caixa(f, 0, 1000, 10000, 10000);
    f.Prop("BandType").Int8(0).Prop("LayerName").Ident("Foreground").Fim().Fim();
    f.Objeto("TppLabel", "LBTITULO").Prop("UserName").Str("LBTITULO");
    // A wide string with non-ASCII letters. The test looks for this exact title in the PDF text.
    f.Prop("Caption").WStr(u"Relatório de vendas por dia (São Paulo)");
    // clNavy is read as the colour 0x000080, as the test checks on LBTITULO.
    f.Prop("Font.Charset").Ident("DEFAULT_CHARSET").Prop("Font.Color").Ident("clNavy");
    Fonte(f, 14, {"fsBold"});
    f.Prop("TextAlignment").Ident("taCentered").Prop("Transparent").Bool(true);
    Caixa(f, 0, 3000, 267000, 6000);
    f.Prop("BandType").Int8(0).Prop("LayerName").Ident("Foreground").Fim().Fim();
    Rotulo(f, "LBCLIENTE", "Cliente", 9, {"fsBold", "fsUnderline"}, 0, 13000, 60000, 4500);
    f.Objeto("TppLabel", "LBVALOR").Prop("UserName").Str("LBVALOR").Prop("Caption").Str("Valor");
    Fonte(f, 9, {"fsBold"});
    f.Prop("Alignment").Ident("taRightJustify");
    Caixa(f, 217000, 13000, 50000, 4500);
    f.Fim().Fim();
    f.Objeto("TppLine", "LNHEADER").Prop("UserName").Str("LNHEADER");
    f.Prop("ParentWidth").Bool(true).Prop("Position").Ident("lpBottom");
    // A single-precision float, one of the value kinds the reader has to accept.
    f.Prop("Weight").Single(0.75f);
    Caixa(f, 0, 18000, 267000, 2000);
    f.Fim().Fim();
    f.Fim();  // header's children

    f.Objeto("TppDetailBand", "ppDetailBand1");
    Mm(f, "mmHeight", 5000);
    f.Fim();
    f.Objeto("TppDBText", "DBCLIENTE").Prop("UserName").Str("DBCLIENTE");
    f.Prop("DataField").Str("CLIENTE").Prop("DataPipeline").Ident("PPLPrincipal");
    Fonte(f, 9);
    f.Prop("DataPipelineName").Str("PPLPrincipal");
    Caixa(f, 5000, 500, 80000, 4500);
    f.Fim().Fim();
    Campo(f, "DBVALOR", "VALOR", "PPLPrincipal", 217000, 500, 50000, true, "#,##0.00");
    // The engine does not compute variables, so this component is the first item the test expects
    // in the skip list.
    f.Objeto("TppVariable", "VRCOMISSAO").Prop("UserName").Str("VRCOMISSAO");
    f.Prop("CalcOrder").Int8(0).Prop("DataType").Ident("dtDouble");
    Caixa(f, 150000, 500, 30000, 4500);
    f.Fim().Fim();
    f.Fim();

    f.Objeto("TppFooterBand", "ppFooterBand1");
    Mm(f, "mmHeight", 9000);
    f.Fim();
    f.Objeto("TppLine", "LNFOOTER").Prop("UserName").Str("LNFOOTER");
    f.Prop("ParentWidth").Bool(true).Prop("Pen.Style").Ident("psDot");
    Mm(f, "mmHeight", 1000);
    Mm(f, "mmWidth", 267000);
    f.Fim().Fim();
    // With RunOptions.now fixed in Imprimir, this date-time prints as a known value before
    // SVPAGINA's "Página 1 de 1".
    f.Objeto("TppSystemVariable", "SVDATAHORA").Prop("UserName").Str("SVDATAHORA");
    f.Prop("VarType").Ident("vtDateTime").Prop("DisplayFormat").Str("dd/mm/yyyy hh:nn");
    Fonte(f, 8);
    Caixa(f, 0, 3000, 60000, 4000);
    f.Fim().Fim();
    f.Objeto("TppSystemVariable", "SVPAGINA").Prop("UserName").Str("SVPAGINA");
    f.Prop("VarType").Ident("vtPageSetDesc");
    Fonte(f, 8);
    f.Prop("TextAlignment").Ident("taRightJustified");
    Caixa(f, 207000, 3000, 60000, 4000);
    f.Fim().Fim();
    f.Fim();

    f.Objeto("TppSummaryBand", "ppSummaryBand1");
    Mm(f, "mmHeight", 40000);
    f.Fim();
    f.Objeto("TppShape", "SHTOTAL").Prop("UserName").Str("SHTOTAL");
    f.Prop("Brush.Style").Ident("bsClear").Prop("Pen.Color").Int32(0x808080);
    f.Prop("Shape").Ident("stRoundRect");
    Caixa(f, 150000, 1000, 117000, 7000);
    f.Fim().Fim();
    Rotulo(f, "LBTOTAL", "Total geral", 10, {"fsBold"}, 152000, 2000, 40000, 5000);
    f.Objeto("TppDBCalc", "CLTOTAL").Prop("UserName").Str("CLTOTAL");
    f.Prop("DataField").Str("VALOR").Prop("DataPipeline").Ident("PPLPrincipal");
    f.Prop("DisplayFormat").Str("#,##0.00");
    Fonte(f, 10, {"fsBold"});
    f.Prop("TextAlignment").Ident("taRightJustified");
    Caixa(f, 217000, 2000, 48000, 5000);
    f.Fim().Fim();
    f.Objeto("TppMemo", "MMOBS").Prop("UserName").Str("MMOBS").Prop("Caption").Str("MMOBS");
    // Lista opens a list whose items are one plain string and one UTF-8 string, and the Fim after
    // them ends the list. The test checks that both lines print.
    f.Prop("CharWrap").Bool(false).Prop("Lines.Strings").Lista();
    f.Str("Valores em reais.").Utf8("Conferência: setor financeiro.").Fim();
    Fonte(f, 8, {"fsItalic"});
    f.Prop("Stretch").Bool(true);
    Caixa(f, 0, 10000, 100000, 8000);
    f.Fim().Fim();
    // ShiftRelativeTo MMOBS moves the sub-report with the memo's stretch. The test expects the
    // sub-report's title after the memo's second line.
    f.Objeto("TppSubReport", "SRSubRelatorio1").Prop("UserName").Str("SRSubRelatorio1");
    f.Prop("ExpandAll").Bool(false).Prop("NewPrintJob").Bool(false);
    f.Prop("ParentWidth").Bool(true).Prop("ShiftRelativeTo").Ident("MMOBS");
    f.Prop("TraverseAllData").Bool(true).Prop("DataPipelineName").Str("PPLSubRelatorio1");
    Caixa(f, 0, 20000, 267000, 5000);
    f.Prop("BandType").Int8(7);
    Mm(f, "mmBottomOffset", 0);
    Mm(f, "mmOverFlowOffset", 0);
    Mm(f, "mmStopPosition", 0);
    // This Fim ends the sub-report's properties. The child report inside it is its only child and
    // holds the sub-report's bands.
    f.Fim();
    f.Objeto("TppChildReport", "ppChildReport1").Prop("AutoStop").Bool(false);
    f.Prop("DataPipeline").Ident("PPLSubRelatorio1").Prop("PrinterSetup.BinName").Str("Default");
    f.Prop("PrinterSetup.PaperName").Str("A4").Prop("Units").Ident("utMillimeters");
    f.Prop("Version").Str("7.04").Prop("DataPipelineName").Str("PPLSubRelatorio1").Fim();
    f.Objeto("TppTitleBand", "ppTitleBand1");
    Mm(f, "mmHeight", 6000);
    f.Fim();
    f.Objeto("TppLabel", "LBVENDEDORES").Prop("UserName").Str("LBVENDEDORES");
    // The test expects this caption back as "Vendedores do período", so the reader has to convert
    // the single-byte string.
    f.Prop("Caption").LStr("Vendedores do per\xEDodo");  // the 1252 code page
    Fonte(f, 9, {"fsBold"});
    Caixa(f, 0, 1000, 80000, 4500);
    f.Fim().Fim();
    f.Fim();  // title's children
    f.Objeto("TppDetailBand", "ppDetailBand2");
    Mm(f, "mmHeight", 5000);
    f.Fim();
    // This field names its section's own pipeline. The test expects the field's pipeline to read
    // back empty.
    Campo(f, "DBVENDEDOR", "VENDEDOR", "PPLSubRelatorio1", 5000, 0, 60000, false);
    f.Objeto("TppDBText", "DBOCORRENCIAS").Prop("UserName").Str("DBOCORRENCIAS");
    f.Prop("DataField").Str("OCORRENCIAS").Prop("DataPipeline").Ident("PPLSubRelatorio1");
    Fonte(f, 9);
    f.Prop("Font.Color").Int32(0x0080FF).Prop("TextAlignment").Ident("taRightJustified");
    Caixa(f, 70000, 0, 20000, 4500);
    f.Fim().Fim();
    f.Fim();  // detail's children
    f.Fim();  // child report's children
    f.Fim();  // sub-report's children
    f.Fim();  // summary's children

    // The group breaks on DATA, so each day gets a header with "Dia:" and a footer with its own
    // total.
    f.Objeto("TppGroup", "ppGroup1").Prop("BreakName").Str("DATA");
    f.Prop("DataPipeline").Ident("PPLPrincipal").Prop("GroupFileSettings.NewFile").Bool(false);
    f.Prop("KeepTogether").Bool(true).Prop("OutlineSettings.CreateNode").Bool(true);
    f.Prop("ReprintOnSubsequentPage").Bool(true).Prop("UserName").Str("GrupoData");
    Mm(f, "mmNewColumnThreshold", 0);
    Mm(f, "mmNewPageThreshold", 0);
    f.Prop("DataPipelineName").Str("PPLPrincipal").Fim();
    f.Objeto("TppGroupHeaderBand", "ppGroupHeaderBand1");
    Mm(f, "mmHeight", 6000);
    f.Fim();
    f.Objeto("TppLabel", "LBDIA").Prop("UserName").Str("LBDIA").Prop("Caption").Str("Dia:");
    Fonte(f, 9, {"fsBold"});
    f.Prop("Angle").Int8(90);
    Caixa(f, 0, 1000, 10000, 4500);
    f.Fim().Fim();
    Campo(f, "DBDIA", "DATA", "PPLPrincipal", 12000, 1000, 30000, false, "dd/mm/yyyy", {"fsBold"});
    f.Fim();
    f.Objeto("TppGroupFooterBand", "ppGroupFooterBand1");
    Mm(f, "mmHeight", 7000);
    f.Fim();
    f.Objeto("TppLabel", "LBTOTALDIA").Prop("UserName").Str("LBTOTALDIA");
    f.Prop("Caption").Str("Total do dia");
    Fonte(f, 9);
    // The same property, with the same value as on LBDIA, written here as an extended float. The
    // expected skip list names TppLabel.Angle = 90 once, so a repeated item is reported only once.
    f.Prop("Angle").Extended(90);
    Caixa(f, 150000, 1000, 40000, 4500);
    f.Fim().Fim();
    f.Objeto("TppDBCalc", "CLTOTALDIA").Prop("UserName").Str("CLTOTALDIA");
    f.Prop("DataField").Str("VALOR").Prop("DataPipeline").Ident("PPLPrincipal");
    f.Prop("DisplayFormat").Str("#,##0.00");
    Fonte(f, 9);
    // ResetGroup restarts the sum at each DATA break. With Dados that gives 306,00 for the first
    // day and 906,00 for the third.
    f.Prop("ResetGroup").Ident("ppGroup1").Prop("TextAlignment").Ident("taRightJustified");
    Caixa(f, 217000, 1000, 50000, 4500);
    f.Fim().Fim();
    f.Fim();  // footer's children
    f.Fim();  // group's children

    // The code module's bytes are only carried as data. The skip list names the module, with a
    // note that its RAP events and calculations are not run.
    f.Objeto("TraCodeModule", "raCodeModule1").Prop("ProgramStream");
    f.Binario("\x01\x06\x0FTraEventHandler\x00\x0BProgramName"s).Fim().Fim();
    // The design layers and the parameter list below are not in the expected skip list, so the
    // reader takes them without a report.
    f.Objeto("TppDesignLayers", "ppDesignLayers1").Fim();
    f.Objeto("TppDesignLayer", "ppDesignLayer1").Prop("UserName").Str("Foreground");
    f.Prop("LayerType").Ident("ltBanded").Prop("Index").Int8(0).Fim().Fim();
    f.Fim();
    f.Objeto("TppParameterList", "ppParameterList1").Fim().Fim();
    f.Fim();  // report's children
    return f.str();
}

// Three days of sales, three a day, VALOR = day * 100 + row; and two sellers.
struct Dados {
    std::unique_ptr<TClientDataSet> vendas = std::make_unique<TClientDataSet>();
    std::unique_ptr<TClientDataSet> vendedores = std::make_unique<TClientDataSet>();
    Pipelines pipelines;

    // VALOR runs 101..103, 201..203 and 301..303. The day totals are 306, 606 and 906, and the
    // grand total is 1818, the numbers the test looks for.
    Dados() {
        vendas->FieldDefs().Add("DATA", ftDate);
        vendas->FieldDefs().Add("CLIENTE", ftString, 40);
        vendas->FieldDefs().Add("VALOR", ftFloat);
        vendas->CreateDataSet();
        for (int d = 1; d <= 3; ++d)
            for (int i = 1; i <= 3; ++i) {
                vendas->Append();
                vendas->FieldByName("DATA").SetAsDateTime(EncodeDate(2024, 3, d));
                vendas->FieldByName("CLIENTE").SetAsString("Cliente " + std::to_string(d) + "-" +
                                                           std::to_string(i));
                vendas->FieldByName("VALOR").SetAsFloat(d * 100 + i);
                vendas->Post();
            }
        vendedores->FieldDefs().Add("VENDEDOR", ftString, 40);
        vendedores->FieldDefs().Add("OCORRENCIAS", ftInteger);
        vendedores->CreateDataSet();
        // Ana with 2 and Bruno with 1 are the sub-report's two detail lines.
        for (auto [nome, n] : {std::pair{"Ana", 2}, std::pair{"Bruno", 1}}) {
            vendedores->Append();
            vendedores->FieldByName("VENDEDOR").SetAsString(nome);
            vendedores->FieldByName("OCORRENCIAS").SetAsInteger(n);
            vendedores->Post();
        }
        // The keys carry no PPL prefix: the reader turns DataPipeline PPLPrincipal into Principal,
        // as the test checks, and these names must match.
        pipelines.Add("Principal", vendas.get());
        pipelines.Add("SubRelatorio1", vendedores.get());
    }
};

// now is fixed so that the date-time system variable prints a known line. The report's
// documentName becomes both the run title and the PDF metadata title. The same FontCache goes to
// layout and to writing.
std::string Imprimir(const Layout& l, const Pipelines& p, const std::string& path) {
    FontCache fonts;
    RunOptions o;
    o.now = EncodeDateTime(2024, 3, 31, 14, 5, 9);
    o.title = l.printer.documentName;
    Document doc = LayOut(l, p, fonts, o);
    PdfMetadata meta;
    meta.title = o.title;
    WritePdfFile(doc, fonts, meta, path);
    return path;
}

TEST(LeiauteDelphi, OMesmoRelatorioNasDuasFormasImprimeOQueODesignerDesenhou) {
    DelphiLayout texto = ReadDelphiLayout(Fixture("vendas.dfm"));
    DelphiLayout binario = ReadDelphiLayout(VendasBinario());
    // Both forms give the same layout, and the same list of what was left out.
    EXPECT_EQ(WriteLayout(binario.layout), WriteLayout(texto.layout));
    std::vector<std::string> ignorados = {
        "componente TppVariable VRCOMISSAO",
        "propriedade TppLabel.Angle = 90",
        "componente TraCodeModule raCodeModule1 (eventos e cálculos em RAP não são executados)",
    };
    // Both forms must give the same items in the same order, which follows their order in the
    // stream.
    EXPECT_EQ(texto.skipped, ignorados);
    EXPECT_EQ(binario.skipped, ignorados);

    const Layout& l = texto.layout;
    EXPECT_EQ(l.page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(l.page.paperWidth, 210);
    EXPECT_DOUBLE_EQ(l.page.marginLeft, 15);
    EXPECT_EQ(l.printer.documentName, "Vendas por dia");
    EXPECT_EQ(l.main.pipeline, "Principal");
    const Component* titulo = l.FindComponent("LBTITULO");
    ASSERT_NE(titulo, nullptr);
    // clNavy comes out as 0x000080 in RGB.
    EXPECT_EQ(titulo->font.color, 0x000080u);
    EXPECT_EQ(l.FindComponent("DBOCORRENCIAS")->font.color, 0xFF8000u);  // $000080FF is BGR
    EXPECT_EQ(l.FindComponent("CLTOTALDIA")->resetGroup, "ppGroup1");
    const Component* sub = l.FindComponent("SRSubRelatorio1");
    ASSERT_TRUE(sub && sub->subReport);
    EXPECT_EQ(sub->subReport->pipeline, "SubRelatorio1");
    EXPECT_EQ(sub->shiftRelativeTo, "MMOBS");
    EXPECT_EQ(l.FindComponent("DBVENDEDOR")->pipeline, "");  // its own section's

    TempDir dir;
    Dados dados;
    for (const auto& [forma, layout] :
         {std::pair{"texto", &texto.layout}, std::pair{"binario", &binario.layout}}) {
        SCOPED_TRACE(forma);
        std::string pdf = Imprimir(*layout, dados.pipelines, dir.file(std::string(forma) + ".pdf"));
        std::string t = test::TextoPdf(pdf);
        EXPECT_NE(t.find("Relatório de vendas por dia (São Paulo)"), std::string::npos) << t;
        EXPECT_TRUE(std::regex_search(t, std::regex("Cliente +Valor"))) << t;
        EXPECT_TRUE(std::regex_search(t, std::regex("Dia: +01/03/2024")));
        // The first day's first row, with VALOR 101 formatted by #,##0.00.
        EXPECT_TRUE(std::regex_search(t, std::regex("Cliente 1-1 +101,00")));
        EXPECT_TRUE(std::regex_search(t, std::regex("Total do dia +306,00")));
        EXPECT_TRUE(std::regex_search(t, std::regex("Total do dia +906,00")));
        // 306 + 606 + 906 = 1818, printed with '.' grouping and ',' decimals.
        EXPECT_TRUE(std::regex_search(t, std::regex("Total geral +1\\.818,00")));
        EXPECT_NE(t.find("Valores em reais."), std::string::npos);
        EXPECT_NE(t.find("Conferência: setor financeiro."), std::string::npos);
        // The sub-report, below the memo it shifts with.
        size_t memo = t.find("Conferência"), vendedores = t.find("Vendedores do período");
        ASSERT_NE(vendedores, std::string::npos) << t;
        EXPECT_LT(memo, vendedores);
        EXPECT_TRUE(std::regex_search(t, std::regex("Ana +2")));
        EXPECT_TRUE(std::regex_search(t, std::regex("Bruno +1")));
        // The date and time come from o.now in Imprimir. The page text comes from SVPAGINA on a
        // single-page report.
        EXPECT_TRUE(std::regex_search(t, std::regex("31/03/2024 14:05 +Página 1 de 1")));
        auto info = test::InfoPdf(pdf);
        // 841.89 x 595.2 points is an A4 page in landscape.
        EXPECT_NE(info["Page size"].find("841.89 x 595.2"), std::string::npos) << info["Page size"];
        // The logo from the layout's own bytes.
        std::string imagens = test::Executar({"/usr/bin/pdfimages", "-list", pdf});
        EXPECT_TRUE(std::regex_search(imagens, std::regex("image +2 +2 +rgb"))) << imagens;
    }
}

TEST(LeiauteDelphi, ComponentesQueOMotorNaoConheceFicamDeForaEORestoImprime) {
    // A form holding a pipeline and a report, so the reader has to find the TppReport inside the
    // form. The region, the system variable, the picture, the check box and the bordered label
    // cover the cases the engine handles or leaves out.
    std::string fluxo = R"(object Formulario: TForm
  object ppDBPipeline1: TppDBPipeline
    UserName = 'Principal'
  end
  object Relatorio: TppReport
    DataPipeline = ppDBPipeline1
    object Detalhe: TppDetailBand
      mmHeight = 12000
      object Regiao: TppRegion
        Caption = 'Regiao'
        mmHeight = 10000
        mmWidth = 100000
        object DBCLIENTE: TppDBText
          DataField = 'CLIENTE'
          mmLeft = 1000
          mmTop = 1000
          mmWidth = 50000
          mmHeight = 4500
        end
      end
      object SVNOME: TppSystemVariable
        VarType = vtDocumentName
      end
      object IMFIGURA: TppImage
        Picture.Data = {
          094D657461FFFFFFFF}
      end
      object CXMARCA: TppCheckBox
      end
      object LBBORDA: TppLabel
        Caption = 'Com borda'
        Border.Visible = True
        Border.Weight = 1
        Border.BorderPositions = [bpTop]
        mmWidth = 30000
        mmLeft = 60000
        mmTop = 1000
      end
    end
  end
end
)";
    DelphiLayout d = ReadDelphiLayout(fluxo);
    EXPECT_EQ(d.layout.main.pipeline, "Principal");
    // The picture's data is not a graphic the reader takes: the message names PNG, JPEG and BMP as
    // the only kinds printed. Border.Visible is the one border property named here.
    EXPECT_EQ(d.skipped, (std::vector<std::string>{
                             "componente TppSystemVariable SVNOME (VarType = vtDocumentName)",
                             "componente TppImage IMFIGURA (imagem Meta: só PNG, JPEG e BMP)",
                             "componente TppCheckBox CXMARCA",
                             "propriedade TppLabel.Border.Visible = True",
                         }));
    // The region's field and the label print.
    ASSERT_EQ(d.layout.main.detail.components.size(), 2u);
    EXPECT_DOUBLE_EQ(d.layout.main.detail.components[0].left, 1);
    TempDir dir;
    Dados dados;
    std::string t = test::TextoPdf(Imprimir(d.layout, dados.pipelines, dir.file("r.pdf")));
    // The detail band prints once per sale, so the last record, Cliente 3-3, appears with the
    // label on the same line.
    EXPECT_TRUE(std::regex_search(t, std::regex("Cliente 3-3 +Com borda"))) << t;

    try {
        // A form with no TppReport inside it must throw ELayoutError rather than give back an
        // empty layout.
        ReadDelphiLayout("object Formulario: TForm\nend\n");
        ADD_FAILURE() << "um formulário sem relatório foi aceito";
    } catch (const ELayoutError& e) {
        EXPECT_STREQ(e.what(),
                     "o fluxo de componentes guarda um TForm, não um relatório (TppReport)");
    }
}

}  // namespace
}  // namespace qv::report
