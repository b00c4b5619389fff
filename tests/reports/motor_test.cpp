// The report engine from a layout and datasets to a PDF, checked with poppler's tools.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "dataset/client_dataset.h"
#include "pdf_ferramentas.h"
#include "platform/datetime.h"
#include "reports/engine.h"
#include "reports/layout_json.h"
#include "reports/render.h"
#include "script/runtime.h"
#include "script/script.h"
#include "support/temp_dir.h"
#include "utils/imagem.h"

namespace qv::report {
namespace {

using test::TempDir;

Component Texto(const std::string& name, const std::string& text, double left, double top,
                double width, TextAlign align = TextAlign::Left) {
    Component c;
    c.type = ComponentType::Label;
    c.name = name;
    c.text = text;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = 4.5;
    c.font.size = 9;
    c.alignment = align;
    return c;
}

Component Campo(const std::string& name, const std::string& field, double left, double width,
                TextAlign align = TextAlign::Left) {
    Component c = Texto(name, "", left, 0.5, width, align);
    c.type = ComponentType::DBText;
    c.field = field;
    return c;
}

Component Soma(const std::string& name, const std::string& field, double left, double width,
               ResetScope scope, const std::string& group = "") {
    Component c = Texto(name, "", left, 0.5, width, TextAlign::Right);
    c.type = ComponentType::Calc;
    c.field = field;
    c.calcType = CalcType::Sum;
    c.resetScope = scope;
    c.resetGroup = group;
    c.displayFormat = "#,##0.00";
    return c;
}

Component Variavel(const std::string& name, SystemVariableType v, double left, double width) {
    Component c = Texto(name, "", left, 1, width, TextAlign::Right);
    c.type = ComponentType::SystemVariable;
    c.variable = v;
    return c;
}

// Sales of three days, `porDia` rows a day, VALOR = day * 100 + row.
std::unique_ptr<TClientDataSet> Vendas(int porDia) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add("DATA", ftDate);
    ds->FieldDefs().Add("CLIENTE", ftString, 40);
    ds->FieldDefs().Add("VALOR", ftFloat);
    ds->CreateDataSet();
    ds->FieldByName("VALOR").SetDisplayFormat("#,##0.00");
    for (int d = 1; d <= 3; ++d)
        for (int i = 1; i <= porDia; ++i) {
            ds->Append();
            ds->FieldByName("DATA").SetAsDateTime(EncodeDate(2024, 3, d));
            ds->FieldByName("CLIENTE").SetAsString("Cliente " + std::to_string(d) + "-" +
                                                   std::to_string(i));
            ds->FieldByName("VALOR").SetAsFloat(d * 100 + i);
            ds->Post();
        }
    return ds;
}

Layout LeiauteVendas(bool grupoNovaPagina) {
    Layout l;
    l.name = "Vendas";
    Section& s = l.main;
    s.pipeline = "Principal";
    s.pageHeader = Band{};
    s.pageHeader->height = 8;
    s.pageHeader->components.push_back(Texto("LBTITULO", "Vendas por dia", 0, 1, 190));
    Group g;
    g.name = "GRUPODATA";
    g.field = "DATA";
    g.newPage = grupoNovaPagina;
    g.reprintHeader = true;
    g.header.height = 6;
    g.header.components.push_back(Texto("LBDIA", "Dia:", 0, 0.5, 10));
    g.header.components.push_back(Campo("DBDIA", "DATA", 12, 30));
    g.footer.height = 6;
    g.footer.components.push_back(Texto("LBTOTALDIA", "Total do dia", 0, 0.5, 40));
    g.footer.components.push_back(
        Soma("CLTOTALDIA", "VALOR", 150, 40, ResetScope::Group, "GRUPODATA"));
    s.groups.push_back(g);
    s.detail.height = 5;
    s.detail.components.push_back(Campo("DBCLIENTE", "CLIENTE", 0, 80));
    s.detail.components.push_back(Campo("DBVALOR", "VALOR", 150, 40, TextAlign::Right));
    s.pageFooter = Band{};
    s.pageFooter->height = 8;
    s.pageFooter->components.push_back(Soma("CLTOTALPAGINA", "VALOR", 0, 40, ResetScope::Page));
    s.pageFooter->components.back().alignment = TextAlign::Left;
    s.pageFooter->components.push_back(
        Variavel("SVPAGINA", SystemVariableType::PageSetDesc, 120, 70));
    s.summary = Band{};
    s.summary->height = 6;
    s.summary->components.push_back(Texto("LBTOTAL", "Total geral", 0, 0.5, 40));
    s.summary->components.push_back(Soma("CLTOTAL", "VALOR", 150, 40, ResetScope::Report));
    return l;
}

std::string Gerar(const Layout& l, const Pipelines& p, const std::string& path) {
    FontCache fonts;
    RunOptions o;
    o.now = EncodeDateTime(2024, 3, 31, 14, 5, 9);
    o.title = l.name;
    Document doc = LayOut(l, p, fonts, o);
    PdfMetadata meta;
    meta.title = l.name;
    WritePdfFile(doc, fonts, meta, path);
    return path;
}

// Every number in a text, as written ("1.234,50").
bool Contem(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

TEST(Motor, GruposComSubtotaisPaginasETotalGeral) {
    TempDir dir;
    auto vendas = Vendas(40);  // 120 rows of 5 mm: three pages
    Pipelines p;
    p.Add("Principal", vendas.get());
    auto pages = test::PaginasPdf(Gerar(LeiauteVendas(false), p, dir.file("vendas.pdf")));
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(Contem(pages[i], "Vendas por dia")) << i;
        EXPECT_TRUE(Contem(pages[i], "Página " + std::to_string(i + 1) + " de 3")) << pages[i];
    }
    std::string all = pages[0] + pages[1] + pages[2];
    // Day d sums 40 * d * 100 + (1 + ... + 40) = 4000 d + 820.
    EXPECT_TRUE(std::regex_search(all, std::regex("Dia: +01/03/2024")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Total do dia +4\\.820,00")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Total do dia +8\\.820,00")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Total do dia +12\\.820,00")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Total geral +26\\.460,00")));
    EXPECT_TRUE(std::regex_search(all, std::regex("Cliente 1-1 +101,00")));
    // Every row once, also those at a page break; the title once a page.
    for (int d = 1; d <= 3; ++d)
        for (int i = 1; i <= 40; ++i) {
            std::string row = "Cliente " + std::to_string(d) + "-" + std::to_string(i) + " ";
            size_t first = all.find(row);
            EXPECT_NE(first, std::string::npos) << row;
            EXPECT_EQ(all.find(row, first + 1), std::string::npos) << row;
        }
    for (const std::string& page : pages)
        EXPECT_EQ(page.find("Vendas por dia", page.find("Vendas por dia") + 1), std::string::npos);
    // The page total sums the rows printed on that page only.
    double soma = 0;
    for (const std::string& page : pages) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(page, m, std::regex("\\n *([0-9.]+,[0-9]{2}) +Página")))
            << page;
        std::string v = m[1];
        v.erase(std::remove(v.begin(), v.end(), '.'), v.end());
        std::replace(v.begin(), v.end(), ',', '.');
        soma += std::stod(v);
    }
    EXPECT_DOUBLE_EQ(soma, 26460.0);
}

TEST(Motor, GrupoEmNovaPaginaComecaCadaDiaNumaPagina) {
    TempDir dir;
    auto vendas = Vendas(3);
    Pipelines p;
    p.Add("Principal", vendas.get());
    auto pages = test::PaginasPdf(Gerar(LeiauteVendas(true), p, dir.file("vendas.pdf")));
    ASSERT_EQ(pages.size(), 3u);
    for (int d = 1; d <= 3; ++d) {
        const std::string& page = pages[static_cast<size_t>(d - 1)];
        EXPECT_TRUE(
            std::regex_search(page, std::regex("Dia: +0" + std::to_string(d) + "/03/2024")));
        EXPECT_FALSE(Contem(page, "Cliente " + std::to_string(d % 3 + 1) + "-1")) << page;
        EXPECT_TRUE(Contem(page, "Página " + std::to_string(d) + " de 3"));
    }
    EXPECT_TRUE(Contem(pages[2], "Total geral"));
}

// A dataset of one text column.
std::unique_ptr<TClientDataSet> Textos(const std::string& campo, const std::vector<std::string>& v,
                                       int tamanho = 4000) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(campo, tamanho > 255 ? ftMemo : ftString, tamanho);
    ds->CreateDataSet();
    for (const std::string& t : v) {
        ds->Append();
        ds->FieldByName(campo).SetAsString(t);
        ds->Post();
    }
    return ds;
}

Layout Simples(double alturaDetalhe) {
    Layout l;
    l.name = "Teste";
    l.main.pipeline = "Principal";
    l.main.detail.height = alturaDetalhe;
    l.main.pageFooter = Band{};
    l.main.pageFooter->height = 8;
    l.main.pageFooter->components.push_back(
        Variavel("SVPAGINA", SystemVariableType::PageSetDesc, 120, 70));
    return l;
}

TEST(Motor, MemoQueNaoCabeNaPaginaContinuaNaSeguinteEOQueVemDepoisDesce) {
    TempDir dir;
    std::string longo;
    for (int i = 1; i <= 120; ++i) longo += "Linha " + std::to_string(i) + " do histórico.\n";
    auto dados = Textos("OBS", {"curto", longo});
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(12);
    Component memo = Campo("DBOBS", "OBS", 0, 120);
    memo.type = ComponentType::DBMemo;
    memo.height = 5;
    l.main.detail.components.push_back(memo);
    Component depois = Texto("LBDEPOIS", "Fim do registro", 0, 6, 60);
    depois.shiftRelativeTo = "DBOBS";
    l.main.detail.components.push_back(depois);
    Component moldura;
    moldura.type = ComponentType::Shape;
    moldura.name = "SHMOLDURA";
    moldura.left = 125;
    moldura.width = 10;
    moldura.height = 12;
    moldura.stretchWithParent = true;
    l.main.detail.components.push_back(moldura);

    auto pages = test::PaginasPdf(Gerar(l, p, dir.file("memo.pdf")));
    // 120 lines of about 4.1 mm do not fit one page: the memo runs on over a page break.
    ASSERT_GE(pages.size(), 2u);
    std::string all;
    for (auto& pg : pages) all += pg;
    size_t last = 0;
    for (int i = 1; i <= 120; ++i) {
        size_t at = all.find("Linha " + std::to_string(i) + " do histórico.");
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_GT(at, last) << "fora de ordem: " << i;
        last = at;
    }
    // The label placed relative to the memo comes after its last line, once per record.
    EXPECT_GT(all.rfind("Fim do registro"), all.find("Linha 120 do histórico."));
    EXPECT_LT(all.find("Fim do registro"), all.find("Linha 1 do"));
    EXPECT_NE(pages.back().find("Página " + std::to_string(pages.size()) + " de " +
                                std::to_string(pages.size())),
              std::string::npos);
}

TEST(Motor, SubRelatoriosEmpilhamUmDepoisDoOutroNoSumario) {
    TempDir dir;
    auto principal = Textos("NOME", {"Cabeça"}, 20);
    auto a = Textos("ITEM", {"a1", "a2", "a3", "a4", "a5"}, 20);
    auto b = Textos("ITEM", {"b1", "b2"}, 20);
    Pipelines p;
    p.Add("Principal", principal.get());
    p.Add("SubRelatorio1", a.get());
    p.Add("SubRelatorio2", b.get());
    Layout l = Simples(6);
    l.main.detail.components.push_back(Campo("DBNOME", "NOME", 0, 60));
    l.main.summary = Band{};
    l.main.summary->height = 16;
    std::string anterior;
    for (int i = 1; i <= 2; ++i) {
        Component sr;
        sr.type = ComponentType::SubReport;
        sr.name = "SRSubRelatorio" + std::to_string(i);
        sr.top = 5.3 * (i - 1);
        sr.height = 5.3;
        sr.parentWidth = true;
        sr.shiftRelativeTo = anterior;
        anterior = sr.name;
        Section s;
        s.pipeline = "SubRelatorio" + std::to_string(i);
        s.title = Band{};
        s.title->height = 6;
        s.title->components.push_back(
            Texto("LBT" + std::to_string(i), "Lista " + std::to_string(i), 0, 0.5, 40));
        s.detail.height = 5;
        s.detail.components.push_back(Campo("DBITEM" + std::to_string(i), "ITEM", 10, 30));
        s.summary = Band{};
        s.summary->height = 5;
        Component n = Soma("CLCONTA" + std::to_string(i), "", 0, 40, ResetScope::Report);
        n.calcType = CalcType::Count;
        n.displayFormat.clear();
        n.alignment = TextAlign::Left;
        s.summary->components.push_back(n);
        sr.subReport = Owned<Section>(std::move(s));
        l.main.summary->components.push_back(std::move(sr));
    }
    // Through the stored format, as a layout from the database.
    Layout lido = ReadLayout(WriteLayout(l));
    std::string t = test::TextoPdf(Gerar(lido, p, dir.file("sub.pdf")));
    std::vector<std::string> ordem{"Cabeça",  "Lista 1", "a1", "a5", "5",
                                   "Lista 2", "b1",      "b2", "2"};
    size_t at = 0;
    for (const std::string& s : ordem) {
        size_t next = t.find(s, at);
        ASSERT_NE(next, std::string::npos) << s << " depois de " << at << ":\n" << t;
        at = next + s.size();
    }
}

TEST(Motor, TextoAcentuadoEForaDaFonteSaiComoTextoDeVerdade) {
    TempDir dir;
    auto dados = Textos("NOME", {"Ação, coração e pão à vontade", "Conferido \u2713 ok"}, 60);
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(6);
    Component c = Campo("DBNOME", "NOME", 0, 150);
    c.font.name = "Times New Roman";
    c.font.bold = true;
    c.font.italic = true;
    c.font.underline = true;
    l.main.detail.components.push_back(c);
    std::string pdf = Gerar(l, p, dir.file("acentos.pdf"));
    std::string t = test::TextoPdf(pdf);
    EXPECT_NE(t.find("Ação, coração e pão à vontade"), std::string::npos) << t;
    EXPECT_NE(t.find("Conferido \u2713 ok"), std::string::npos) << t;
    std::string fontes = test::Executar({"/usr/bin/pdffonts", pdf});
    EXPECT_NE(fontes.find("LiberationSerif-BoldItalic"), std::string::npos) << fontes;
}

TEST(Motor, CodigosDeBarras) {
    TempDir dir;
    auto dados = Textos("CODIGO", {"https://exemplo.com.br/boleto?n=123&v=45,60"}, 80);
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(45);
    Component qr;
    qr.type = ComponentType::DBBarcode;
    qr.name = "QRCODE";
    qr.field = "CODIGO";
    qr.barcodeType = BarcodeType::QRCode;
    qr.width = 40;
    qr.height = 40;
    l.main.detail.components.push_back(qr);
    Component i25 = qr;
    i25.type = ComponentType::Barcode;
    i25.name = "BOLETO";
    i25.barcodeType = BarcodeType::Interleaved2of5;
    i25.text = "23793381286000000000300000000401184340000012";  // 44 digits of a bank slip
    i25.left = 45;
    i25.width = 103;
    i25.height = 13;
    l.main.detail.components.push_back(i25);
    Component ean = i25;
    ean.name = "EAN";
    ean.barcodeType = BarcodeType::EAN13;
    ean.text = "789100031550";
    ean.top = 20;
    ean.width = 40;
    ean.showText = true;
    l.main.detail.components.push_back(ean);
    std::string pdf = Gerar(l, p, dir.file("codigos.pdf"));
    // All three read back; EAN-13 with its check digit, also as text under the bars.
    std::string lidos = test::LerQrCode(pdf);
    for (const char* esperado :
         {"https://exemplo.com.br/boleto?n=123&v=45,60\n",
          "\n23793381286000000000300000000401184340000012\n", "7891000315507\n"})
        EXPECT_NE(lidos.find(esperado), std::string::npos) << lidos;
    EXPECT_NE(test::TextoPdf(pdf).find("7891000315507"), std::string::npos);

    // Data its kind cannot encode is an error naming the component.
    l.main.detail.components[2].text = "12AB";
    FontCache fonts;
    try {
        LayOut(l, p, fonts, {});
        FAIL() << "EAN-13 com letras foi aceito";
    } catch (const ELayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("código de barras EAN"), std::string::npos)
            << e.what();
    }
}

TEST(Motor, CampoOuPipelineInexistenteEErroQueNomeiaOComponente) {
    auto dados = Textos("NOME", {"x"}, 10);
    Pipelines p;
    p.Add("Principal", dados.get());
    struct Caso {
        std::string pipeline, campo, esperado;
    };
    for (const Caso& c :
         {Caso{"", "SOBRENOME", "o componente DBX lê o campo \"SOBRENOME\", que não existe"},
          Caso{"Outro", "NOME", "o pipeline \"Outro\", que não existe (componente DBX)"}}) {
        Layout l = Simples(6);
        Component x = Campo("DBX", c.campo, 0, 20);
        x.pipeline = c.pipeline;
        l.main.detail.components.push_back(x);
        FontCache fonts;
        try {
            LayOut(l, p, fonts, {});
            ADD_FAILURE() << "aceito: " << c.esperado;
        } catch (const ELayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.esperado), std::string::npos) << e.what();
        }
    }
}

// A picture of one colour.
TImagem Quadro(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    TImagem img;
    img.Largura = w;
    img.Altura = h;
    for (int i = 0; i < w * h; ++i) img.Pixels.insert(img.Pixels.end(), {r, g, b, 255});
    return img;
}

TEST(Motor, ImagensDeArquivoDoLeiauteEDeCampo) {
    TempDir dir;
    test::WriteFile(dir.file("logo.png"), CodificarPNG(Quadro(40, 20, 255, 0, 0)));
    auto dados = std::make_unique<TClientDataSet>();
    dados->FieldDefs().Add("FOTO", ftBlob);
    dados->CreateDataSet();
    dados->Append();
    dados->FieldByName("FOTO").SetAsString(CodificarBMP(Quadro(30, 30, 0, 0, 255)));
    dados->Post();
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(40);
    Component arquivo;
    arquivo.type = ComponentType::Image;
    arquivo.name = "IMLOGO";
    arquivo.imageFile = dir.file("logo.png");
    arquivo.width = 40;
    arquivo.height = 20;
    l.main.detail.components.push_back(arquivo);
    Component embutida = arquivo;
    embutida.name = "IMFOTO";
    embutida.imageFile.clear();
    embutida.imageData = CodificarJPEG(Quadro(16, 16, 0, 160, 0));
    embutida.left = 50;
    l.main.detail.components.push_back(embutida);
    Component campo = arquivo;
    campo.type = ComponentType::DBImage;
    campo.name = "IMCAMPO";
    campo.imageFile.clear();
    campo.field = "FOTO";
    campo.left = 100;
    l.main.detail.components.push_back(campo);
    std::string pdf = Gerar(l, p, dir.file("imagens.pdf"));
    std::string lista = test::Executar({"/usr/bin/pdfimages", "-list", pdf});
    EXPECT_TRUE(std::regex_search(lista, std::regex(" 40 +20 +rgb "))) << lista;
    EXPECT_TRUE(std::regex_search(lista, std::regex(" 16 +16 +rgb +3 +8 +jpeg")))
        << lista;  // kept as JPEG
    EXPECT_TRUE(std::regex_search(lista, std::regex(" 30 +30 +rgb "))) << lista;

    // A file that is not an image stops the report with the component's name.
    test::WriteFile(dir.file("logo.png"), "nada");
    l.main.detail.components.resize(1);
    FontCache fonts;
    try {
        LayOut(l, p, fonts, {});
        FAIL() << "imagem inválida aceita";
    } catch (const ELayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("imagem do componente IMLOGO"), std::string::npos)
            << e.what();
    }
}

TEST(Motor, TextoJustificadoVaiDeUmaMargemAOutraMenosNaUltimaLinha) {
    TempDir dir;
    auto dados = Textos("OBS", {"Os pedidos finalizados no período entram no total do dia em que "
                                "foram faturados, e os cancelados ficam de fora do relatório."});
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(30);
    Component memo = Campo("DBOBS", "OBS", 0, 60);
    memo.type = ComponentType::DBMemo;
    memo.alignment = TextAlign::Justify;
    l.main.detail.components.push_back(memo);
    std::string html =
        test::Executar({"/usr/bin/pdftotext", "-bbox", Gerar(l, p, dir.file("j.pdf")), "-"});
    // The right end of each line's last word, line by line.
    std::map<double, double> fim;
    std::regex palavra("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), palavra);
         it != std::sregex_iterator(); ++it) {
        double y = std::stod((*it)[1]), x = std::stod((*it)[2]);
        if (y > 700) continue;  // the page footer
        fim[y] = std::max(fim[y], x);
    }
    ASSERT_GE(fim.size(), 3u) << html;
    const double direita = (6.35 + 60) * 72 / 25.4;
    size_t k = 0;
    for (auto& [y, x] : fim) {
        if (++k < fim.size())
            EXPECT_NEAR(x, direita, 1.0) << "linha " << k;
        else
            EXPECT_LT(x, direita - 5) << "a última linha fica como está";
    }
}

// The message of the ELayoutError the layout fails with ("" when it lays out).
std::string ErroDoMotor(const Layout& l, const Pipelines& p) {
    FontCache fonts;
    try {
        LayOut(l, p, fonts, {});
        return {};
    } catch (const ELayoutError& e) { return e.what(); }
}

// A page header that grows with its data until it fills the page left the bands no room: the
// band was cut in slices of 0.01 pt, a page each, without end. The report now stops there.
TEST(Motor, CabecalhoQueCresceAtePreencherAPaginaParaORelatorio) {
    std::string longo;
    for (int i = 1; i <= 200; ++i) longo += "Observação " + std::to_string(i) + "\n";
    auto dados = Textos("OBS", {longo});
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(6);
    l.main.pageHeader = Band{};
    l.main.pageHeader->height = 5;
    Component memo = Campo("DBOBS", "OBS", 0, 120);
    memo.type = ComponentType::DBMemo;
    l.main.pageHeader->components.push_back(memo);
    l.main.detail.components.push_back(Campo("DBDETALHE", "OBS", 0, 60));
    std::string erro = ErroDoMotor(l, p);
    EXPECT_TRUE(
        std::regex_search(erro, std::regex("^o cabeçalho de página e os cabeçalhos de grupo "
                                           "repetidos ocuparam [0-9,]+ mm ao imprimir e "
                                           "não deixam espaço para as bandas numa página "
                                           "de 297 mm de altura$")))
        << erro;
}

// A layout made in code meets the same checks as a stored one before anything is laid out.
TEST(Motor, LeiauteMontadoEmCodigoPassaPelasMesmasVerificacoes) {
    auto dados = Textos("NOME", {"x"}, 10);
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(6);
    l.main.pageHeader = Band{};
    l.main.pageHeader->height = 300;
    EXPECT_EQ(ErroDoMotor(l, p),
              "leiaute inválido: o cabeçalho de página de 300 mm e o rodapé de página de 8 mm, "
              "mais as margens de 12,7 mm, não deixam espaço para imprimir numa página de "
              "297 mm de altura (é preciso sobrar ao menos 1 mm)");
}

// One page a record, one record more than the most pages a report may have.
TEST(Motor, RelatorioQuePassaDoLimiteDePaginasParaComErro) {
    auto dados = Textos("NOME", std::vector<std::string>(kMaxPages + 1, "x"), 10);
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(270);
    l.main.detail.components.push_back(Campo("DBNOME", "NOME", 0, 20));
    EXPECT_EQ(ErroDoMotor(l, p),
              "o relatório passou de 100.000 páginas, o máximo que este programa monta; confira "
              "o leiaute e os dados do relatório");
}

// A thread's stop request (the time limit of the program's run, the service stopping) stops
// the report between pages: while it is laid out, drawn or written, with nothing left behind.
TEST(Motor, PedidoDeParadaInterrompeORelatorioEntrePaginas) {
    auto dados = Textos("NOME", std::vector<std::string>(kMaxPages - 1, "x"), 10);
    Pipelines p;
    p.Add("Principal", dados.get());
    Layout l = Simples(270);  // a page a record, of thirty texts: some seconds of work
    for (int i = 0; i < 30; ++i) {
        l.main.detail.components.push_back(Campo("DBNOME" + std::to_string(i), "NOME", 0, 20));
        l.main.detail.components.back().top = 8 * i;
    }
    std::atomic<bool> parar{false};

    // Asked while the report runs, on the thread that runs it.
    std::atomic<bool> comecou{false};
    std::string resultado;
    std::chrono::steady_clock::time_point fim;
    std::thread t([&] {
        script::SetThreadStopRequest(&parar);
        FontCache fonts;
        try {
            comecou = true;
            Document d = LayOut(l, p, fonts, {});
            resultado = "terminou com " + std::to_string(d.pages.size()) + " páginas";
        } catch (const script::EScriptStopped& e) { resultado = e.what(); }
        fim = std::chrono::steady_clock::now();
        script::SetThreadStopRequest(nullptr);
    });
    while (!comecou) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto pedido = std::chrono::steady_clock::now();
    parar = true;
    t.join();
    EXPECT_EQ(resultado, "Execução interrompida a pedido");
    EXPECT_LT(fim - pedido, std::chrono::seconds(5));

    // Asked before drawing: neither the PDF nor its temporary file is left.
    parar = false;
    script::SetThreadStopRequest(&parar);
    struct Limpa {
        ~Limpa() { script::SetThreadStopRequest(nullptr); }
    } limpa;
    auto curto = Textos("NOME", {"a", "b", "c"}, 10);
    Pipelines q;
    q.Add("Principal", curto.get());
    FontCache fonts;
    Document doc = LayOut(l, q, fonts, {});
    ASSERT_EQ(doc.pages.size(), 3u);
    parar = true;
    EXPECT_THROW(RenderPdf(doc, fonts, {}), script::EScriptStopped);
    TempDir dir;
    EXPECT_THROW(WritePdfFile(doc, fonts, {}, dir.file("parado.pdf")), script::EScriptStopped);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_THROW(LayOut(l, q, fonts, {}), script::EScriptStopped);
}

}  // namespace
}  // namespace qv::report
