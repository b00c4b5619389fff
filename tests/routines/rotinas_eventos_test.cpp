// A failing routine names itself in the layered message, or names the innermost guarded
// operation when that one failed first.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "dataset/client_dataset.h"
#include "routines/rotinas_arquivo.h"
#include "routines/rotinas_matematica.h"
#include "routines/rotinas_texto.h"
#include "routines/rotinas_utilitario.h"
#include "script/string_list.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Builds an in-memory dataset with fields ID and NOME and one posted row (1, 'a'). The cases below
// name a field XPTO that it lacks, to make the dataset routines fail.
std::unique_ptr<TClientDataSet> Vendas() {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add("ID", ftInteger, 0, false);
    ds->FieldDefs().Add("NOME", ftString, 10, false);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(1);
    ds->FieldByName("NOME").SetAsString("a");
    ds->Post();
    return ds;
}

// Each case must throw TQor_ExceptionCompilador, and its message must name the given event. NaN
// and infinity make the math and text routines fail. Missing files and directories under the temp
// dir make the file routines fail.
TEST(RotinasEventos, ErrorsCarryTheEventThatFailedFirst) {
    test::TempDir dir;
    const std::string d = dir.path().string();
    const double nan = std::nan("");
    TQor_Rotinas_Arquivo arquivo;
    TQor_Rotinas_Matematica matematica;
    TQor_Rotinas_Texto texto;
    TQor_Rotinas_Utilitario util;
    auto ds = Vendas();
    script::TStringList lista;
    // The list names a file that does not exist, so compressing it fails.
    lista.SetStrings({d + "\\nao_existe.txt"});

    struct Caso {
        const char* evento;
        std::function<void()> chamada;
    };
    // The expected event is the innermost failing one. ArquivoMover reports ArquivoCopiar, and
    // ArquivoGerar into a missing directory reports TQor_ArquivoUtils.GerarArquivo, not the
    // routine that was called.
    const Caso casos[] = {
        {"TQor_Rotinas_Arquivo.ArquivoCompactar",
         [&] { arquivo.ArquivoCompactar(d + "\\x.zip", &lista); }},
        {"TQor_Rotinas_Arquivo.ArquivoCopiar",
         [&] { arquivo.ArquivoCopiar(d + "\\nao_existe.txt", d + "\\b.txt"); }},
        // the copy inside the move fails first
        {"TQor_Rotinas_Arquivo.ArquivoCopiar",
         [&] { arquivo.ArquivoMover(d + "\\nao_existe.txt", d + "\\b.txt"); }},
        {"TQor_ArquivoUtils.GerarArquivo",
         [&] { arquivo.ArquivoGerar(d + "\\nao\\existe\\a.txt", "x"); }},
        {"TQor_Rotinas_Matematica.ArredondarPadraoInternacional",
         [&] { matematica.ArredondarPadraoInternacional(nan, 2); }},
        {"TQor_Rotinas_Matematica.ArredondarPercentualRepresentacao",
         [&] { matematica.ArredondarPercentualRepresentacao(1, nan, 2); }},
        {"TQor_Rotinas_Matematica.ArredondarValorPercentual",
         [&] { matematica.ArredondarValorPercentual(nan, 1, 2); }},
        {"TQor_Rotinas_Matematica.ArredondarValorPorcento",
         [&] { matematica.ArredondarValorPorcento(1, nan, 2); }},
        {"TQor_Rotinas_Matematica.ValorPorExtenso", [&] { matematica.ValorPorExtenso(nan); }},
        {"TQor_Rotinas_Texto.CaracterValorPorExtenso",
         [&] { texto.CaracterValorPorExtenso(INFINITY); }},
        {"TQor_Rotinas_Utilitario.CDSAdicionarIndice",
         [&] { util.CDSAdicionarIndice(ds.get(), "XPTO", false); }},
        {"TQor_Rotinas_Utilitario.CDSAplicarValorCampo",
         [&] { util.CDSAplicarValorCampo(ds.get(), "XPTO", "1", ""); }},
        {"TQor_Rotinas_Utilitario.CDSRetornarProximaSequencia",
         [&] { util.CDSRetornarProximaSequencia(ds.get(), "XPTO"); }},
        {"TQor_Rotinas_Utilitario.CDSDistinct", [&] { util.CDSDistinct(nullptr, "ID", ""); }},
    };
    // A call that throws nothing is recorded as a failure. An exception of any other type escapes
    // the loop and fails the test.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.evento);
        try {
            c.chamada();
            ADD_FAILURE() << "no error";
        } catch (const TQor_ExceptionCompilador& e) {
            // The layered block uses CRLF separators: "Camada: Utils", then "Evento: <event>",
            // then "Erro: ". The whole block must appear somewhere in the message.
            EXPECT_NE(std::string(e.what()).find(
                          "Camada: Utils\r\nEvento: " + std::string(c.evento) + "\r\nErro: "),
                      std::string::npos)
                << e.what();
        }
    }
    // A nil dataset sums to 0; the locate lets the dataset's own error through unwrapped.
    EXPECT_EQ(util.CDSSomarCampo(nullptr, "SUM(ID)", ""), 0);
    // CDSLocalizarRegistro on a missing field raises the dataset's EDatabaseError as is, with no
    // layered wrapper.
    EXPECT_THROW(util.CDSLocalizarRegistro(ds.get(), "XPTO", Variant(1)), EDatabaseError);
}

}  // namespace
}  // namespace qv
