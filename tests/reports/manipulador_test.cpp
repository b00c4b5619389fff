// Report scripts run through one manipulator, and the compile-only check, without a database.
#include <gtest/gtest.h>

#include "reports/relatorio_manipulador.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"

namespace qv {
namespace {

class Manipulador : public ::testing::Test {
protected:
    void SetUp() override { RegistrarInicializacao(RegistrarRotinasBiblioteca); }
};

TEST_F(Manipulador, ScriptsDeUmManipuladorCompartilhamOsParametros) {
    TQor_ParametroDTO x;
    x.SetParametro("X");
    TClientDataSet principal, sub;
    TQor_RelatorioManipulador m;
    m.CompilarRelatorio("begin Parametros.Nome('x').AsString := 'visto'; end.", {&x}, &principal,
                        nullptr);
    // The second script, given no parameters, still sees the first one's object and value.
    m.CompilarRelatorio(
        "begin if Parametros.Nome('X').AsString <> 'visto' then raise Exception.Create('não viu'); "
        "CDSSubRelatorio.FieldDefs.Add('A', ftInteger, 0, False); CDSSubRelatorio.CreateDataSet; "
        "end.",
        {}, &principal, &sub);
    EXPECT_EQ(x.AsString(), "visto");
    EXPECT_EQ(m.InstanciaParametrosCompilador()->ListaParametros().size(), 1u);
    EXPECT_TRUE(sub.Active());  // the datasets are the caller's and stay
}

TEST_F(Manipulador, ValidarSoCompila) {
    TQor_RelatorioManipulador m;
    // Compiles without running: the statement would fail if it ran.
    EXPECT_NO_THROW(m.ValidarCodigoFonteRelatorio(
        "begin Parametros.Nome('NAOHA'); CDSSubRelatorio.Close; end."));
    try {
        m.ValidarCodigoFonteRelatorio("begin CDSRelatorio.NaoExiste; end.");
        FAIL() << "um script que não compila passou";
    } catch (const TQor_ExceptionCompilador& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Ocorreu um erro ao compilar o código-fonte do relatório!\r\nErro: ", 0),
                  0u)
            << e.what();
    }
}

}  // namespace
}  // namespace qv
