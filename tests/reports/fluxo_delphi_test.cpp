// The reader of Delphi component streams: every kind of value in both forms, the objects'
// heads, and streams that break, which must fail with a message that says where.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "fluxo_binario.h"
#include "reports/delphi_stream.h"

namespace qv::report::delphi {
namespace {

using test::FluxoBinario;
using namespace std::string_literals;

// A value written out in full, kinds included, to compare what the two forms give.
std::string Dump(const Value& v);

std::string DumpProps(const std::vector<Property>& props) {
    std::string s;
    for (const Property& p : props) s += (s.empty() ? "" : "; ") + p.name + "=" + Dump(p.value);
    return s;
}

std::string Dump(const Value& v) {
    char buf[64];
    switch (v.kind) {
        case ValueKind::Null: return "null";
        case ValueKind::Integer: return "int:" + std::to_string(v.integer);
        case ValueKind::Float:
        case ValueKind::Single:
        case ValueKind::Currency:
        case ValueKind::Date: {
            const char* k = v.kind == ValueKind::Float      ? "float"
                            : v.kind == ValueKind::Single   ? "single"
                            : v.kind == ValueKind::Currency ? "currency"
                                                            : "date";
            std::snprintf(buf, sizeof buf, "%s:%.10g", k, v.number);
            return buf;
        }
        case ValueKind::String: return "str:" + v.text;
        case ValueKind::Identifier: return "id:" + v.text;
        case ValueKind::Boolean: return v.boolean ? "true" : "false";
        case ValueKind::Set: {
            std::string s = "set:[";
            for (size_t i = 0; i < v.elements.size(); ++i) s += (i ? "," : "") + v.elements[i];
            return s + "]";
        }
        case ValueKind::List: {
            std::string s = "list:(";
            for (size_t i = 0; i < v.list.size(); ++i) s += (i ? " " : "") + Dump(v.list[i]);
            return s + ")";
        }
        case ValueKind::Collection: {
            std::string s = "coll:<";
            for (const CollectionItem& it : v.items) {
                s += "item";
                if (it.order) s += "[" + std::to_string(*it.order) + "]";
                s += "{" + DumpProps(it.properties) + "}";
            }
            return s + ">";
        }
        case ValueKind::Binary: {
            std::string s = "bin:";
            for (unsigned char c : v.text) {
                std::snprintf(buf, sizeof buf, "%02X", c);
                s += buf;
            }
            return s;
        }
        case ValueKind::Nil: return "nil";
    }
    return "?";
}

struct CasoValor {
    std::string texto;  // the value as the text form writes it
    std::function<void(FluxoBinario&)> binario;
    std::string esperado;
};

TEST(FluxoDelphi, CadaTipoDeValorNasDuasFormas) {
    std::vector<CasoValor> casos = {
        {"1", [](auto& f) { f.Int8(1); }, "int:1"},
        {"-200", [](auto& f) { f.Int16(-200); }, "int:-200"},
        {"70000", [](auto& f) { f.Int32(70000); }, "int:70000"},
        {"$FF", [](auto& f) { f.Int16(255); }, "int:255"},
        {"-5000000000", [](auto& f) { f.Int64(-5000000000); }, "int:-5000000000"},
        {"1.5", [](auto& f) { f.Extended(1.5); }, "float:1.5"},
        {"-2.5E-003", [](auto& f) { f.Double(-0.0025); }, "float:-0.0025"},
        {"0.75s", [](auto& f) { f.Single(0.75f); }, "single:0.75"},
        {"12.5c", [](auto& f) { f.Currency(125000); }, "currency:12.5"},
        {"45000.5d", [](auto& f) { f.Date(45000.5); }, "date:45000.5"},
        {"'It''s'#13#10'ok'", [](auto& f) { f.Str("It's\r\nok"); }, "str:It's\r\nok"},
        // An older writer's code page: 0xE7 is "ç".
        {"'Fa'#231'a' +\n    ' isso'",
         [](auto& f) {
             f.LStr(
                 "Fa\xE7"
                 "a isso");
         },
         "str:Faça isso"},
        {"'S'#227'o Jos'#233", [](auto& f) { f.WStr(u"São José"); }, "str:São José"},
        {"#8364' e '#128", [](auto& f) { f.Utf8("€ e €"); }, "str:€ e €"},
        {"#55357#56832", [](auto& f) { f.WStr(u"\U0001F600"); }, "str:\U0001F600"},
        {"''", [](auto& f) { f.Str(""); }, "str:"},
        {"clRed", [](auto& f) { f.Ident("clRed"); }, "id:clRed"},
        {"Form1.Tabela", [](auto& f) { f.Ident("Form1.Tabela"); }, "id:Form1.Tabela"},
        {"True", [](auto& f) { f.Bool(true); }, "true"},
        {"false", [](auto& f) { f.Bool(false); }, "false"},
        {"nil", [](auto& f) { f.Nil(); }, "nil"},
        {"[fsBold, fsItalic]",
         [](auto& f) {
             f.Set({"fsBold", "fsItalic"});
         },
         "set:[fsBold,fsItalic]"},
        {"[]", [](auto& f) { f.Set({}); }, "set:[]"},
        {"(\n  1\n  'a'\n  (2))",
         [](auto& f) { f.Lista().Int8(1).Str("a").Lista().Int8(2).Fim().Fim(); },
         "list:(int:1 str:a list:(int:2))"},
        {"<\n  item\n    Nome = 'x'\n    Font.Size = 8\n  end\n  item [3]\n  end>",
         [](auto& f) {
             f.Colecao().Item().Prop("Nome").Str("x").Prop("Font.Size").Int8(8).Fim();
             f.Item(3).Fim().Fim();
         },
         "coll:<item{Nome=str:x; Font.Size=int:8}item[3]{}>"},
        {"<>", [](auto& f) { f.Colecao().Fim(); }, "coll:<>"},
        {"{\n  0A1B\n  ff00}", [](auto& f) { f.Binario("\x0A\x1B\xFF\x00"s); }, "bin:0A1BFF00"},
    };
    for (const CasoValor& c : casos) {
        SCOPED_TRACE(c.texto);
        Object t = ReadTextStream("object Obj: TClasse\n  Valor = " + c.texto + "\nend\n");
        FluxoBinario f;
        f.Objeto("TClasse", "Obj").Prop("Valor");
        c.binario(f);
        f.Fim().Fim();
        Object b = ReadBinaryStream(f.str());
        ASSERT_EQ(t.properties.size(), 1u);
        ASSERT_EQ(b.properties.size(), 1u);
        EXPECT_EQ(Dump(t.properties[0].value), c.esperado);
        EXPECT_EQ(Dump(b.properties[0].value), c.esperado);
    }
}

TEST(FluxoDelphi, CabecalhosFilhosENomesDePropriedades) {
    std::string texto =
        "\xEF\xBB\xBFinherited Relatorio: TppReport [2]\n"
        "  PrinterSetup.mmMarginTop = 6350\n"
        "  object TppHeaderBand\n"
        "  end\n"
        "  inline Quadro: TFrameTotal\n"
        "    object Rotulo: TppLabel\n"
        "      Caption = 'x'\n"
        "    end\n"
        "  END\n"
        "end\n"
        "lixo depois do fim, ignorado";
    FluxoBinario f;
    f.Objeto("TppReport", "Relatorio", 1 | 2, 2).Prop("PrinterSetup.mmMarginTop").Int16(6350).Fim();
    f.Objeto("TppHeaderBand", "").Fim().Fim();
    f.Objeto("TFrameTotal", "Quadro", 4).Fim();
    f.Objeto("TppLabel", "Rotulo").Prop("Caption").Str("x").Fim().Fim();
    f.Fim();
    f.Fim();
    for (const Object& o : {ReadComponentStream(texto), ReadComponentStream(f.str() + "resto")}) {
        EXPECT_EQ(o.className, "TppReport");
        EXPECT_EQ(o.name, "Relatorio");
        EXPECT_EQ(o.origin, Origin::Inherited);
        EXPECT_EQ(o.childPosition, 2);
        ASSERT_NE(o.Find("printersetup.MMMARGINTOP"), nullptr);
        EXPECT_EQ(o.Find("PrinterSetup.mmMarginTop")->value.integer, 6350);
        ASSERT_EQ(o.children.size(), 2u);
        EXPECT_EQ(o.children[0].className, "TppHeaderBand");
        EXPECT_EQ(o.children[0].name, "");
        EXPECT_EQ(o.children[1].origin, Origin::Inline);
        ASSERT_EQ(o.children[1].children.size(), 1u);
        EXPECT_TRUE(o.children[1].children[0].Is("tpplabel"));
    }
    EXPECT_TRUE(IsComponentStream("TPF0"));
    EXPECT_TRUE(IsComponentStream("\r\n  object R: TppReport"));
    EXPECT_FALSE(IsComponentStream("objeto R: TppReport"));
    EXPECT_FALSE(IsComponentStream("{\"format\": \"quorvane-report\""));
}

// The layout the errors below break: a label in a band of a report.
FluxoBinario Pequeno() {
    FluxoBinario f;
    f.Objeto("TppReport", "ppReport1").Prop("Units").Ident("utMillimeters").Fim();
    f.Objeto("TppHeaderBand", "ppHeaderBand1").Prop("mmHeight").Int32(13229).Fim();
    f.Objeto("TppLabel", "ppLabel1").Prop("Caption").LStr("Título").Prop("Font.Style");
    f.Set({"fsBold"}).Prop("Lines").Lista().Str("a").Fim().Fim().Fim();
    f.Fim().Fim();
    return f;
}

void EsperarErro(std::string_view fluxo, const std::string& esperado) {
    try {
        ReadComponentStream(fluxo);
        ADD_FAILURE() << "aceito; esperado: " << esperado;
    } catch (const EStreamError& e) {
        EXPECT_NE(std::string(e.what()).find(esperado), std::string::npos) << e.what();
    }
}

TEST(FluxoDelphi, FluxoBinarioQuebradoDizOndeQuebrou) {
    std::string bom = Pequeno().str();
    ASSERT_NO_THROW(ReadBinaryStream(bom));
    // Cut anywhere, the stream is an error, never a crash or a hang.
    for (size_t n = 0; n < bom.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(ReadBinaryStream(bom.substr(0, n)), EStreamError);
    }
    size_t legenda = bom.find("Caption") + 7;  // the caption's type byte
    EsperarErro(bom.substr(0, legenda + 3),
                "no byte " + std::to_string(legenda + 1) +
                    " (em ppReport1: TppReport > ppHeaderBand1: TppHeaderBand > ppLabel1: "
                    "TppLabel, propriedade Caption): o fluxo termina antes do fim do valor");

    std::string tipo = bom;
    tipo[legenda] = 99;
    EsperarErro(tipo, "propriedade Caption): tipo de valor desconhecido (99)");
    std::string enorme = bom;
    enorme.replace(legenda + 1, 4, "\xFF\xFF\xFF\x7F");  // 2 GB of caption
    EsperarErro(enorme, "o tamanho 2147483647 passa do fim do fluxo");
    std::string negativo = bom;
    negativo.replace(legenda + 1, 4, "\xFE\xFF\xFF\xFF");
    EsperarErro(negativo, "tamanho negativo (-2)");
    try {
        ReadBinaryStream("TPF1\x09TppReport");
        ADD_FAILURE() << "sem assinatura, aceito";
    } catch (const EStreamError& e) {
        EXPECT_NE(std::string(e.what()).find("no byte 0: falta a assinatura \"TPF0\""),
                  std::string::npos)
            << e.what();
    }
    EsperarErro("TPF0\x00\x00"s, "objeto sem nome de classe");

    FluxoBinario item;
    item.Objeto("T", "o").Prop("Itens").Colecao().Int8(1).Fim().Fim().Fim();
    EsperarErro(item.str(), "item de coleção sem a marca de início de lista");

    // Nesting without end: lists in lists, objects in objects.
    EsperarErro("TPF0\x01T\x01o\x01P" + std::string(100000, '\x01'), "valores aninhados demais");
    std::string objetos = "TPF0";
    for (int i = 0; i < 10000; ++i) objetos += "\x01T\x01o\x00"s;
    EsperarErro(objetos, "objetos aninhados demais");
    // Elements without end: a set of a million empty-looking names.
    std::string conjunto = "TPF0\x01T\x01o\x01P\x0B"s;
    for (int i = 0; i < 600000; ++i) conjunto += "\x01x";
    EsperarErro(conjunto, "elementos demais no fluxo");
}

TEST(FluxoDelphi, FluxoTextoQuebradoDizLinhaEColuna) {
    struct Caso {
        std::string texto, esperado;
    };
    for (const Caso& c : {
             Caso{"object R: TppReport\n  object L: TppLabel\n    Caption = 'sem fim\n  end\nend",
                  "linha 3, coluna 15 (em R: TppReport > L: TppLabel, propriedade Caption): "
                  "texto sem o apóstrofo final"},
             Caso{"object R: TppReport\n  object L: TppLabel\n    Caption = 'x'\n",
                  "linha 2, coluna 3 (em R: TppReport > L: TppLabel): falta o \"end\" do "
                  "objeto que começa aqui"},
             Caso{"object R: TppReport\n  Height 10\nend",
                  "linha 2, coluna 10 (em R: "
                  "TppReport, propriedade Height): "
                  "esperado \"=\""},
             Caso{"object R: TppReport\n  P = {0A1}\nend", "número ímpar de dígitos"},
             Caso{"object R: TppReport\n  P = {0A1G}\nend", "linha 2, coluna 11"},
             Caso{"object R: TppReport\n  P = 99999999999999999999\nend",
                  "número inteiro grande demais"},
             Caso{"object R: TppReport\n  P = 'a' +\nend", "esperado um texto depois de \"+\""},
             Caso{"object R: TppReport\n  P = [a b]\nend", "esperado \",\" ou \"]\""},
             Caso{"object R: TppReport\n  P = <item X = 1>\nend",
                  "esperado o nome de uma propriedade"},
             Caso{"object R: TppReport\n  P = ?\nend", "caractere inesperado (código 63)"},
             Caso{"object R: TppReport\n  P = 12abc\nend", "número malformado"},
             Caso{"object R: TppReport\n  P = #\nend", "caractere \"#\" sem dígitos"},
             Caso{"object R: TppReport\n  P =", "o texto termina antes do valor"},
             Caso{"object : TppReport\nend", "linha 1, coluna 8: esperado o nome do objeto"},
             Caso{"  end", "linha 1, coluna 3: esperado \"object\", \"inherited\" ou \"inline\""},
         }) {
        SCOPED_TRACE(c.texto);
        EsperarErro(c.texto, c.esperado);
    }
    std::string fundo;
    for (int i = 0; i < 100; ++i) fundo += "object O: T\n";
    EsperarErro(fundo, "objetos aninhados demais (mais de 64 níveis)");
    EsperarErro("object O: T\n  P = " + std::string(1000, '('), "valores aninhados demais");
}

}  // namespace
}  // namespace qv::report::delphi
