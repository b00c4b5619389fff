// The limits a layout keeps, the same in both stored forms: the same report written in our JSON
// format and as a Delphi component stream of the desktop designer, each with one value out of
// bounds, is refused by both with the same message. Among them the layouts whose fixed parts
// leave a page no room, which used to print pages without end; the demo's report too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "reports/layout_check.h"
#include "reports/layout_delphi.h"
#include "reports/layout_json.h"

namespace qv::report {
namespace {

// The values a case changes, as they are written in each form (the Delphi one in thousandths
// of millimetres where it stores lengths so).
struct Valores {
    std::string margemSuperior = "10", cabecalho = "20", detalhe = "5", largura = "50",
                esquerda = "10", fonte = "9", copias = "1";
};

std::string Json(const Valores& v) {
    return R"({"format": "quorvane-report", "version": 1,
  "page": {"margins": {"top": )" +
           v.margemSuperior + R"(}},
  "printer": {"copies": )" +
           v.copias + R"(},
  "main": {"pipeline": "Principal",
    "pageHeader": {"height": )" +
           v.cabecalho + R"(, "components": []},
    "detail": {"height": )" +
           v.detalhe + R"(, "components": [
      {"type": "label", "name": "LBTEXTO", "left": )" +
           v.esquerda + R"(, "top": 0, "width": )" + v.largura +
           R"(, "height": 5,
        "text": "x", "font": {"name": "Arial", "size": )" +
           v.fonte + R"(}}]}}})";
}

// Millimetres as the Delphi stream stores them: thousandths, as an integer when they are one.
std::string Milesimos(const std::string& mm) {
    double v = std::stod(mm) * 1000;
    if (std::abs(v) < 9e18 && v == static_cast<double>(static_cast<long long>(v)))
        return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

std::string Delphi(const Valores& v) {
    return "object Relatorio: TppReport\n"
           "  PrinterSetup.Copies = " +
           v.copias +
           "\n"
           "  PrinterSetup.mmMarginTop = " +
           Milesimos(v.margemSuperior) +
           "\n"
           "  object Cabecalho: TppHeaderBand\n"
           "    mmHeight = " +
           Milesimos(v.cabecalho) +
           "\n"
           "  end\n"
           "  object Detalhe: TppDetailBand\n"
           "    mmHeight = " +
           Milesimos(v.detalhe) +
           "\n"
           "    object LBTEXTO: TppLabel\n"
           "      Caption = 'x'\n"
           "      Font.Name = 'Arial'\n"
           "      Font.Size = " +
           v.fonte +
           "\n"
           "      mmHeight = 5000\n"
           "      mmLeft = " +
           Milesimos(v.esquerda) +
           "\n"
           "      mmTop = 0\n"
           "      mmWidth = " +
           Milesimos(v.largura) +
           "\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// The message a stored layout is refused with, or "" when it is read.
std::string Recusa(const std::string& guardado) {
    try {
        ReadStoredLayout(guardado);
        return {};
    } catch (const ELayoutError& e) { return e.what(); }
}

TEST(LeiauteLimites, AsDuasFormasRecusamOMesmoComAMesmaMensagem) {
    struct Caso {
        const char* nome;
        Valores valores;
        std::string esperado;
    };
    auto com = [](auto mudar) {
        Valores v;
        mudar(v);
        return v;
    };
    const Caso casos[] = {
        {"largura negativa", com([](Valores& v) { v.largura = "-5"; }),
         "leiaute inválido em main.detail.components[0] (LBTEXTO): largura e altura não podem "
         "ser negativas"},
        {"altura de banda negativa", com([](Valores& v) { v.detalhe = "-5"; }),
         "leiaute inválido em main.detail.height: altura negativa"},
        {"fonte de 2e9 pontos", com([](Valores& v) { v.fonte = "2000000000"; }),
         "leiaute inválido em main.detail.components[0] (LBTEXTO).font.size: tamanho de fonte "
         "fora do intervalo"},
        {"posição fora do intervalo", com([](Valores& v) { v.esquerda = "20000000"; }),
         "leiaute inválido em main.detail.components[0] (LBTEXTO).left: medida fora do "
         "intervalo aceito"},
        {"cópias demais", com([](Valores& v) { v.copias = "5000"; }),
         "leiaute inválido em printer.copies: esperado um inteiro de 1 a 999"},
        {"margem de 400 mm", com([](Valores& v) { v.margemSuperior = "400"; }),
         "leiaute inválido em page: as margens não deixam área para imprimir"},
        {"margens que deixam menos de 1 mm", com([](Valores& v) {
             v.margemSuperior = "290";
             v.cabecalho = "0";
         }),
         "leiaute inválido em page: as margens superior e inferior, de 296,35 mm, não deixam "
         "espaço para imprimir numa página de 297 mm de altura (é preciso sobrar ao menos "
         "1 mm)"},
        {"cabeçalho de 300 mm", com([](Valores& v) { v.cabecalho = "300"; }),
         "leiaute inválido: o cabeçalho de página de 300 mm, mais as margens de 16,35 mm, não "
         "deixam espaço para imprimir numa página de 297 mm de altura (é preciso sobrar ao "
         "menos 1 mm)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Recusa(Json(c.valores)), c.esperado);
        EXPECT_EQ(Recusa(Delphi(c.valores)), c.esperado);
    }
    // The unchanged report is read in both forms, and sits just within the limits.
    EXPECT_EQ(Recusa(Json(Valores())), "");
    EXPECT_EQ(Recusa(Delphi(Valores())), "");
    Valores justo;
    justo.margemSuperior = "20";
    justo.cabecalho = "269.6";  // 297 - 26.35 - 269.6 leaves 1.05 mm
    EXPECT_EQ(Recusa(Json(justo)), "");
    EXPECT_EQ(Recusa(Delphi(justo)), "");
}

// PrinterSetup.Copies of 1e300 was converted to an integer before it was clamped: undefined
// behaviour (the sanitizer's build stops on it). It is refused like any count out of range.
TEST(LeiauteLimites, CopiasDeUmFluxoDelphiForaDoIntervaloDeUmInteiro) {
    for (const char* copias : {"1E300", "-1E300", "0", "2147483648"}) {
        Valores v;
        v.copias = copias;
        EXPECT_EQ(Recusa(Delphi(v)),
                  "leiaute inválido em printer.copies: esperado um inteiro de 1 a 999")
            << copias;
    }
    Valores v;
    v.copias = "3";
    EXPECT_EQ(ReadStoredLayout(Delphi(v)).printer.copies, 3);
}

// A group must break on a field in both forms. A stream's group without one (a custom break)
// was kept, and the designer then stored a layout it could not read back: it is left out and
// named, as other things the engine cannot print.
TEST(LeiauteLimites, GrupoSemCampoDeQuebra) {
    std::string fluxo = Delphi(Valores());
    fluxo.insert(fluxo.rfind("end\n"),
                 "  object Grupo: TppGroup\n"
                 "    BreakType = btCustomField\n"
                 "    object CabGrupo: TppGroupHeaderBand\n"
                 "      mmHeight = 5000\n"
                 "    end\n"
                 "  end\n");
    DelphiLayout d = ReadDelphiLayout(fluxo);
    EXPECT_TRUE(d.layout.main.groups.empty());
    EXPECT_EQ(d.skipped,
              (std::vector<std::string>{"propriedade TppGroup.BreakType = btCustomField",
                                        "componente TppGroup Grupo (grupo sem campo de quebra)"}));
    ReadLayout(WriteLayout(d.layout));
    d.layout.main.groups.emplace_back();
    EXPECT_EQ(Recusa(WriteLayout(d.layout)),
              "leiaute inválido em main.groups[0]: grupo sem \"field\"");
}

std::string Demo() {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/demo/relatorios/vendas_dia.json",
                     std::ios::binary);
    EXPECT_TRUE(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    size_t at = texto.find(de);
    EXPECT_NE(at, std::string::npos) << de;
    return at == std::string::npos ? texto : texto.replace(at, de.size(), para);
}

// The demo's report with a page header of 300 mm, and on a paper of 10 x 10 mm, ran for
// minutes through a gigabyte of pages; both are refused when read, naming what does not fit.
TEST(LeiauteLimites, ORelatorioDaDemonstracaoQueNaoCabeNaPaginaERecusado) {
    const std::string demo = Demo();
    EXPECT_EQ(Recusa(demo), "");
    EXPECT_EQ(
        Recusa(Trocar(demo, R"("pageHeader": {"height": 20)", R"("pageHeader": {"height": 300)")),
        "leiaute inválido: o cabeçalho de página de 300 mm, o rodapé de página de 10 mm e "
        "os cabeçalhos de grupo repetidos em cada página, de 7 mm, mais as margens de 20 mm, "
        "não deixam espaço para imprimir numa página de 297 mm de altura (é preciso sobrar "
        "ao menos 1 mm)");
    std::string papel =
        Trocar(demo, R"("width": 210, "height": 297)", R"("width": 10, "height": 10)");
    papel = Trocar(papel, R"({"top": 10, "bottom": 10, "left": 12, "right": 12})",
                   R"({"top": 1, "bottom": 1, "left": 1, "right": 1})");
    EXPECT_EQ(Recusa(papel),
              "leiaute inválido: o cabeçalho de página de 20 mm, o rodapé de página de 10 mm e "
              "os cabeçalhos de grupo repetidos em cada página, de 7 mm, mais as margens de 2 mm, "
              "não deixam espaço para imprimir numa página de 10 mm de altura (é preciso sobrar "
              "ao menos 1 mm)");
}

// What the checks accept survives our own format: values are judged as stored (to the
// thousandth), so a font of 0.0004 points, which would be stored as 0, is refused at once.
TEST(LeiauteLimites, OQueSeAceitaUmaVezSeAceitaDepoisDeGravado) {
    Layout l = ReadStoredLayout(Json(Valores()));
    l.main.detail.components[0].font.size = 0.0006;  // 0.001 stored
    CheckLayout(l);
    CheckLayout(ReadLayout(WriteLayout(l)));
    l.main.detail.components[0].font.size = 0.0004;
    EXPECT_THROW(CheckLayout(l), ELayoutError);
}

}  // namespace
}  // namespace qv::report
