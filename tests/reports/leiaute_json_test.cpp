// The stored layout format: a tagged, strict JSON text that survives a round trip unchanged.
#include <gtest/gtest.h>

#include "reports/layout_json.h"

namespace qv::report {
namespace {

// A layout with a component of every kind and values away from the defaults.
Layout Completo() {
    Layout l;
    l.name = "Completo";
    l.page.paperName = "Carta";
    l.page.paperWidth = 215.9;
    l.page.paperHeight = 279.4;
    l.page.orientation = Orientation::Landscape;
    l.page.marginLeft = 12.7;
    l.printer.printerName = "ipp://impressora/ipp/print";
    l.printer.copies = 3;
    l.printer.duplex = Duplex::ShortEdge;
    l.printer.showPrintDialog = true;
    l.main.pipeline = "Principal";
    l.main.title = Band{};
    l.main.title->height = 20;
    l.main.title->newPage = true;
    Group g;
    g.name = "G1";
    g.field = "DATA";
    g.newPage = true;
    g.reprintHeader = true;
    g.header.height = 5;
    g.footer.height = 6;
    l.main.groups.push_back(g);
    l.main.detail.height = 5.3;
    int n = 0;
    for (ComponentType t :
         {ComponentType::Label, ComponentType::DBText, ComponentType::Memo, ComponentType::DBMemo,
          ComponentType::Calc, ComponentType::SystemVariable, ComponentType::Line,
          ComponentType::Shape, ComponentType::Image, ComponentType::DBImage,
          ComponentType::Barcode, ComponentType::DBBarcode}) {
        Component c;
        c.type = t;
        c.name = "C" + std::to_string(++n);
        c.left = 1.5 * n;
        c.top = 0.25;
        c.text = "Ação \"citada\"\nsegunda linha";
        c.field = "CAMPO";
        c.font.name = "Courier New";
        c.font.size = 7.5;
        c.font.bold = true;
        c.font.color = 0x336699;
        c.alignment = TextAlign::Right;
        c.transparent = false;
        c.backColor = 0xEEEEEE;
        c.displayFormat = "#,##0.00";
        c.calcType = CalcType::Average;
        c.resetScope = ResetScope::Group;
        c.resetGroup = "G1";
        c.variable = SystemVariableType::PageNoDesc;
        c.linePosition = LinePosition::Right;
        c.penWidth = 2;
        c.penStyle = PenStyle::Dash;
        c.shapeType = ShapeType::RoundRect;
        c.filled = true;
        c.imageData = std::string("\x89PNG\r\n\x1a\n\0\1\2", 11);
        c.keepAspect = false;
        c.barcodeType = BarcodeType::EAN13;
        c.showText = true;
        c.shiftRelativeTo = "C1";
        l.main.detail.components.push_back(c);
    }
    Component sr;
    sr.type = ComponentType::SubReport;
    sr.name = "SRSubRelatorio1";
    sr.parentWidth = true;
    Section s;
    s.pipeline = "SubRelatorio1";
    s.detail.height = 4;
    sr.subReport = Owned<Section>(s);
    l.main.summary = Band{};
    l.main.summary->components.push_back(sr);
    return l;
}

TEST(LeiauteJson, IdaEVoltaSemPerdaComAMarcaNaPrimeiraLinha) {
    std::string texto = WriteLayout(Completo());
    EXPECT_EQ(texto.substr(0, texto.find('\n')),
              "{\"format\": \"quorvane-report\", \"version\": 1,");
    EXPECT_TRUE(IsOurLayoutFormat(texto));
    Layout lido = ReadStoredLayout(texto);
    EXPECT_EQ(WriteLayout(lido), texto);
    const Component* memo = lido.FindComponent("C3");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->text, "Ação \"citada\"\nsegunda linha");
    EXPECT_EQ(memo->imageData, std::string("\x89PNG\r\n\x1a\n\0\1\2", 11));
    EXPECT_DOUBLE_EQ(lido.page.PageWidth(), 279.4);
    ASSERT_TRUE(lido.FindComponent("SRSubRelatorio1")->subReport);
    EXPECT_EQ(lido.FindComponent("SRSubRelatorio1")->subReport->pipeline, "SubRelatorio1");
}

TEST(LeiauteJson, OQueNaoSeLeEUmErroQueDizOndeEPorque) {
    std::string base = WriteLayout(Completo());
    auto trocar = [&](const std::string& de, const std::string& para) {
        std::string t = base;
        size_t at = t.find(de);
        EXPECT_NE(at, std::string::npos) << de;
        return t.replace(at, de.size(), para);
    };
    struct Caso {
        std::string texto, esperado;
    };
    for (const Caso& c : {
             Caso{"PK\x03\x04TppReport",
                  "formato de leiaute não reconhecido (começa com \"PK..TppReport\")"},
             Caso{"", "formato de leiaute não reconhecido"},
             Caso{trocar("\"version\": 1", "\"version\": 2"), "versão 2 não suportada"},
             Caso{trocar("\"name\": \"C2\",", "\"name\": \"C2\", \"colour\": 1,"),
                  "main.detail.components[1] (C2): chave desconhecida \"colour\""},
             Caso{trocar("\"height\": 5.3", "\"height\": \"5,3\""),
                  "main.detail.height: esperado um número"},
             Caso{trocar("\"type\": \"label\"", "\"type\": \"tabela\""),
                  "valor \"tabela\" desconhecido"},
             Caso{trocar("\"color\": \"#336699\"", "\"color\": \"azul\""),
                  "esperada uma cor #RRGGBB"},
             Caso{trocar("\"field\": \"DATA\",", ""), "grupo sem \"field\""},
             Caso{base.substr(0, base.size() / 2), "leiaute com JSON inválido"},
         }) {
        try {
            ReadStoredLayout(c.texto);
            ADD_FAILURE() << "aceito: " << c.esperado;
        } catch (const ELayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.esperado), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace qv::report
