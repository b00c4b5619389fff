// The indicator-panel routines as scripts call them, on a real embedded database: publishing
// an indicator, loading a panel's data and loading a user's logo into a picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/factory_dao.h"
#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "routines/rotinas_script.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"
#include "utils/imagem.h"

namespace qv {
namespace {

using test::RodarPA;

// Upper-case hex, two digits per byte with the high nibble first; for example, byte 200 becomes
// "C8". The result goes into a Firebird x'...' binary literal.
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : bytes) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// Encodes a w×h image in the given format. Four bytes per pixel are filled with 200, so a 3×2
// image starts from 24 bytes before encoding.
std::string Imagem(TFormatoImagem formato, int w, int h) {
    TImagem i;
    i.Largura = w;
    i.Altura = h;
    i.Pixels.assign(static_cast<size_t>(w) * h * 4, 200);
    return BytesImagem(i, formato);
}

// Builds one INSERT that attaches image bytes to user `usuario`. The extension is stored exactly
// as given, including the dot and its case.
std::string ImagemDoUsuario(int pk, int usuario, const std::string& bytes, const char* ext) {
    return "INSERT INTO QOR_USUARIOIMAGEM (PKUSUARIOIMAGEM, FKUSUARIO, IMAGEM, EXTENSAO) VALUES (" +
           std::to_string(pk) + ", " + std::to_string(usuario) + ", x'" + Hex(bytes) + "', '" +
           ext + "');";
}

class RotinasIndicador : public ::testing::Test {
protected:
    void Abrir(const std::string& preparo) {
        db.Isql(preparo);
        conn.Params = db.ConnectionParams();
        conn.Open();
    }
    void TearDown() override { TQor_FactoryDAO::DestruirInstancia(); }

    // Runs the query on the test connection. Fields are joined with '|' and rows with ';', so one
    // row gives "Vendas do dia|10|Cor|azul". A query with no rows gives an empty string.
    std::string Linhas(const std::string& sql) {
        TSQLQuery q(&conn);
        q.SQL().Add(sql);
        std::string r;
        for (q.Open(); !q.Eof(); q.Next()) {
            if (!r.empty()) r += ';';
            for (int i = 0; i < q.FieldCount(); ++i) r += (i ? "|" : "") + q.Fields(i).AsString();
        }
        return r;
    }

    test::FirebirdDb db;
    TSQLConnection conn;
};

// The same indicator is published twice. The second handle gets a larger key, and afterwards the
// join holds a single row with Cor=azul, so the second publication replaced the first one along
// with its Cor and Meta entries. PKORIGEM carries the panel's key, 10. GravarQorIndicadorConfig
// returns the handle, so calls chain.
TEST_F(RotinasIndicador, GravarQorIndicadorPublishesAndTheHandleAddsEntries) {
    Abrir(
        "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR) "
        "VALUES (10, 'VENDAS');");
    auto r = RodarPA(R"(
var I: TQor_Indicador; K: Integer;
begin
  I := GravarQorIndicador('Vendas do dia', 'VENDAS', 3, 1);
  K := I.PkQorIndicador;
  I.GravarQorIndicadorConfig('Cor', 'verde').GravarQorIndicadorConfig('Meta', '1000');
  I.Free;
  I := GravarQorIndicador('Vendas do dia', 'VENDAS', 3, 1);
  I.GravarQorIndicadorConfig('Cor', 'azul');
  WriteLn(I.PkQorIndicador > K, ' ', I.CdEmpresaLogada);
  I.Free;
end.)",
                     &conn);
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "TRUE 1\n");
    EXPECT_EQ(
        Linhas("SELECT I.INDICADOR_NOME, I.PKORIGEM, C.PROPRIEDADE, C.VALOR FROM "
               "QOR_INDICADOR I JOIN QOR_INDICADOR_CONFIG C ON C.FKINDICADOR = I.PKINDICADOR"),
        "Vendas do dia|10|Cor|azul");
}

// Each call gets its own dataset: deleting from A leaves B with both companies. TOTAL for company
// 2 is 2 × 1234.5 = 2469, shown as 2.469,000. An unknown panel code and a panel with STATUS 'I'
// both give empty datasets, not errors.
TEST_F(RotinasIndicador, CarregarPainelIndicadorGivesEachCallItsOwnFormattedDataset) {
    Abrir(
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'Matriz');"
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (2, 'Filial');"
        "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL) "
        "VALUES (10, 'VENDAS', 'SELECT CDEMPRESA, FANTASIA, CAST(CDEMPRESA * 1234.5 AS DOUBLE "
        "PRECISION) AS TOTAL FROM BA_EMPRESA ORDER BY CDEMPRESA');"
        "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL, "
        "STATUS) VALUES (20, 'INATIVO', 'SELECT 1 AS X FROM RDB$DATABASE', 'I');");
    auto r = RodarPA(R"(
var A, B, C, D: TClientDataSet;
begin
  A := CarregarPainelIndicador('VENDAS');
  B := CarregarPainelIndicador('VENDAS');
  A.First;
  A.Delete;
  B.Last;
  WriteLn(A.RecordCount, ' ', B.RecordCount, ' ', B.FieldByName('FANTASIA').AsString, ' ',
    B.FieldByName('TOTAL').DisplayText);
  C := CarregarPainelIndicador('NAOEXISTE');
  D := CarregarPainelIndicador('INATIVO');
  WriteLn(C.RecordCount, ' ', D.RecordCount);
  A.Free; B.Free; C.Free; D.Free;
end.)",
                     &conn);
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "1 2 Filial 2.469,000\n0 0\n");
}

TEST_F(RotinasIndicador, APanelWhoseSqlFailsIsNamedUnderCarregarPainelIndicador) {
    Abrir(
        "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL) "
        "VALUES (30, 'QUEBRADO', 'SELECT X FROM TABELA_QUE_NAO_EXISTE');");
    auto r = RodarPA("var A: TClientDataSet; begin A := CarregarPainelIndicador('QUEBRADO'); end.",
                     &conn);
    // Position 0 means the message opens with the layered block. The database's own error text,
    // naming the missing table, must also appear in it.
    EXPECT_EQ(r.erro.find("Erro desconhecido.\r\n\r\nCamada: Utils\r\nEvento: "
                          "TQor_Rotinas_Utilitario.CarregarPainelIndicador\r\nErro: Painel de "
                          "indicadores \"QUEBRADO\": "),
              0u)
        << r.erro;
    EXPECT_NE(r.erro.find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << r.erro;
}

// Expected: user 99 has no image, so the picture stays 0x0. User 5 loads its 3x2 PNG. User 7's
// .gif row leaves the picture unchanged. Company 9 still gives user 5's 3x2 image. User 6's ".JPG"
// loads 4x5, so the extension match ignores case. The BMP's size is read through Bitmap.
TEST_F(RotinasIndicador, BuscarImagemLogoEmpresaLoadsTheUsersImageOrLeavesThePicture) {
    Abrir(ImagemDoUsuario(1, 5, Imagem(TFormatoImagem::PNG, 3, 2), ".png") +
          ImagemDoUsuario(2, 6, Imagem(TFormatoImagem::JPEG, 4, 5), ".JPG") +
          ImagemDoUsuario(3, 7, Imagem(TFormatoImagem::PNG, 9, 9), ".gif") +
          ImagemDoUsuario(4, 8, Imagem(TFormatoImagem::BMP, 2, 7), ".bmp"));
    test::TempDir dir;
    auto r = RodarPA(test::Trocar(R"(
var P: TPicture;
procedure Mostrar; begin WriteLn(P.Width, 'x', P.Height); end;
begin
  P := TPicture.Create;
  BuscarImagemLogoEmpresa(P, 1, 99); Mostrar;  { no image }
  BuscarImagemLogoEmpresa(P, 1, 5); Mostrar;
  BuscarImagemLogoEmpresa(P, 1, 7); Mostrar;   { unknown extension }
  BuscarImagemLogoEmpresa(P, 9, 5); Mostrar;   { the company takes no part }
  BuscarImagemLogoEmpresa(P, 1, 6); Mostrar;
  P.SaveToFile('%DIR%\logo.png');
  BuscarImagemLogoEmpresa(P, 1, 8);
  WriteLn(P.Bitmap.Width, 'x', P.Bitmap.Height);
  P.Free;
end.)",
                                  "%DIR%", dir.path().string()),
                     &conn);
    ASSERT_EQ(r.erro, "") << r.saida;
    EXPECT_EQ(r.saida, "0x0\n3x2\n3x2\n3x2\n4x5\n2x7\n");
    // The file was saved under a .png name from the 4x5 JPEG-loaded picture, so it must reload as
    // a PNG 4 pixels wide.
    TImagem salva = CarregarImagemArquivo(dir.file("logo.png"));
    EXPECT_EQ(salva.Formato, TFormatoImagem::PNG);
    EXPECT_EQ(salva.Largura, 4);
}

TEST_F(RotinasIndicador, ACorruptLogoIsALayeredErrorOfCarregarImagemStream) {
    // Keeping only the first 40 bytes of the PNG leaves an image that cannot be decoded. The
    // script frees the picture in a finally block, so the error is the only effect.
    Abrir(ImagemDoUsuario(1, 5, Imagem(TFormatoImagem::PNG, 3, 2).substr(0, 40), ".png"));
    auto r = RodarPA(R"(
var P: TPicture;
begin
  P := TPicture.Create;
  try
    BuscarImagemLogoEmpresa(P, 1, 5);
  finally
    P.Free;
  end;
end.)",
                     &conn);
    EXPECT_EQ(r.erro.find("Erro desconhecido.\r\n\r\nCamada: Utils\r\nEvento: "
                          "TQor_ArquivoUtils.CarregarImagemStream\r\nErro: Imagem PNG \".png\" "
                          "inválida"),
              0u)
        << r.erro;
}

TEST_F(RotinasIndicador, OnlyTheLogoRoutineIsOfferedToReports) {
    // RodarRelatorio compiles as a report script. A report may use TPicture, but
    // CarregarPainelIndicador is entry-point only, so the second script must not compile.
    auto logo = test::RodarRelatorio(
        "var P: TPicture; begin P := TPicture.Create; WriteLn(P.Width); P.Free; end.");
    EXPECT_EQ(logo.erro, "");
    EXPECT_EQ(logo.saida, "0\n");
    auto painel = test::RodarRelatorio(
        "var A: TClientDataSet; begin A := CarregarPainelIndicador('X'); end.");
    EXPECT_FALSE(painel.compilou);
}

}  // namespace
}  // namespace qv
