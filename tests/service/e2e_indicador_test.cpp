// The indicator-panel routines in programs the real service runs on an embedded database: one
// program publishes an indicator, one loads a panel's data, one loads a user's logo into a
// picture and saves it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "utils/imagem.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Sql(const std::string& texto) {
    std::string s = "'";
    for (char c : texto) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : bytes) h += {d[c >> 4], d[c & 15]};
    return h;
}

// A program with a periodic schedule row of interval zero: it runs right after the first load.
std::string Programa(int pk, const std::string& codigo, const std::string& fonte) {
    return "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
           "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (" +
           std::to_string(pk) + ", " + Sql(codigo) + ", " + Sql("Indicadores " + codigo) + ", " +
           Sql(fonte) +
           ", 1, 'A');\n"
           "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
           "HORA, MINUTO, STATUS) VALUES (" +
           std::to_string(pk * 10) + ", " + std::to_string(pk) + ", 1, '0', '0', 'A');\n";
}

bool EsperarTexto(const std::string& arquivo, const std::string& texto) {
    const auto fim = std::chrono::steady_clock::now() + 30s;
    do {
        if (fs::exists(arquivo) && test::ReadFile(arquivo).find(texto) != std::string::npos)
            return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < fim);
    return false;
}

TEST(E2EIndicador, ProgramsPublishLoadAPanelAndLoadTheLogo) {
    test::TempDir dir;
    test::FirebirdDb db;
    TImagem logo;
    logo.Largura = 3;
    logo.Altura = 2;
    logo.Pixels.assign(3 * 2 * 4, 255);
    db.Isql(
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'Matriz');\n"
        "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL) "
        "VALUES (10, 'VENDAS', 'SELECT FANTASIA, CAST(1234.5 AS DOUBLE PRECISION) AS TOTAL FROM "
        "BA_EMPRESA');\n"
        "INSERT INTO QOR_USUARIOIMAGEM (PKUSUARIOIMAGEM, FKUSUARIO, IMAGEM, EXTENSAO) VALUES (1, "
        "5, x'" +
        Hex(CodificarPNG(logo)) + "', '.png');\n" + Programa(1, "IND1", R"(var I: TQor_Indicador;
begin
  I := GravarQorIndicador('Vendas do dia', 'VENDAS', 1, 1);
  try
    I.GravarQorIndicadorConfig('Cor', 'verde');
    WriteLn('publicado');
  finally
    I.Free;
  end;
end.)") +
        Programa(2, "IND2", R"(var D: TClientDataSet;
begin
  D := CarregarPainelIndicador('VENDAS');
  WriteLn('painel ', D.FieldByName('FANTASIA').AsString, ' ', D.FieldByName('TOTAL').DisplayText);
  D.Free;
end.)") +
        Programa(3, "IND3",
                 R"(var P: TPicture;
begin
  P := TPicture.Create;
  BuscarImagemLogoEmpresa(P, 1, 5);
  WriteLn('logo ', P.Width, 'x', P.Height);
  P.SaveToFile(')" + dir.path().string() +
                     R"(\logo.bmp');
  P.Free;
end.)"));

    const std::string exe = dir.file("quorvaneservice");
    fs::copy_file(std::string(QV_BINARY_DIR) + "/quorvaneservice", exe);
    const std::string log = dir.file("servico.log");
    pid_t pid = test::StartProcess(
        {exe, "-pathdb", db.path(), "-userdb", test::FirebirdDb::user(), "-passdb",
         test::FirebirdDb::password(), "-reloadtime", "0", "-logfile", "servico.log"},
        dir.file("stdout.txt"), {"QUORVANE_PASS_MS=50"});
    ASSERT_GT(pid, 0);
    bool terminou = true;
    for (const char* pa : {"IND1", "IND2", "IND3"})
        terminou = terminou && EsperarTexto(log, std::string("Finalizado PA: ") + pa);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(terminou) << test::ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string registros = test::ReadFile(log);
    EXPECT_EQ(registros.find("| Erro |"), std::string::npos) << registros;
    for (const char* linha : {"| Info | publicado\r\n", "| Info | painel Matriz 1.234,500\r\n",
                              "| Info | logo 3x2\r\n"})
        EXPECT_NE(registros.find(linha), std::string::npos) << linha << "\n" << registros;
    const TImagem salvo = CarregarImagemArquivo(dir.file("logo.bmp"));
    EXPECT_EQ(salvo.Formato, TFormatoImagem::BMP);
    EXPECT_EQ(salvo.Pixels, logo.Pixels);
    EXPECT_NE(db.Isql("SELECT 'N=' || COUNT(*) FROM QOR_INDICADOR I JOIN QOR_INDICADOR_CONFIG C "
                      "ON C.FKINDICADOR = I.PKINDICADOR WHERE I.PKORIGEM = 10;")
                  .find("N=1"),
              std::string::npos);
}

}  // namespace
}  // namespace qv
