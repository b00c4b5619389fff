// The stand-alone runner on a real database: a script sees the autonomous-program classes and
// works on the database given on the command line; the exit code tells how the run ended.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

struct Saida {
    int codigo;
    std::string texto;  // standard output and error together
};

// 2>&1 merges both streams, so the compile and run-time messages can be searched in texto.
Saida Rodar(const std::string& argumentos) {
    auto r =
        test::RunCommand(std::string(QV_BINARY_DIR) + "/quorvanescript " + argumentos + " 2>&1");
    return {r.exit_code, r.output};
}

std::string Escrever(const test::TempDir& dir, const std::string& nome, const std::string& fonte) {
    std::string caminho = dir.file(nome);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(caminho, std::ios::binary) << fonte;
    return caminho;
}

TEST(QuorvaneScript, RunsAProgramOnTheGivenDatabase) {
    test::FirebirdDb db;
    test::TempDir dir;
    // The program moves the value 7 through an in-memory dataset into a BA_EMPRESA row, so its
    // success is visible in the database afterwards.
    std::string programa = Escrever(
        dir, "pa.pas",
        "var Q: TSQLQuery; C: TClientDataSet;\n"
        "begin\n"
        "  C := TClientDataSet.Create(nil);\n"
        "  C.FieldDefs.Add('N', ftInteger, 0, False);\n"
        "  C.CreateDataSet;\n"
        "  C.Append; C.FieldByName('N').AsInteger := 7; C.Post;\n"
        "  Q := TSQLQuery.Create(nil);\n"
        "  Q.SQL.Text := 'INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (:C, ''Loja'')';\n"
        "  Q.ParamByName('C').AsInteger := C.FieldByName('N').AsInteger;\n"
        "  Q.ExecSQL;\n"
        "  Q.Free;\n"
        "  C.Free;\n"
        "  WriteLn('feito');\n"
        "end.");
    // This process holds no connection to db, so the child can open the file with the embedded
    // engine.
    Saida s = Rodar("run '" + programa + "' -pathdb '" + db.path() +
                    "' -userdb SYSDBA -passdb masterkey");
    EXPECT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(s.texto.substr(0, 6), "feito\n") << s.texto;  // a sanitizer build may add its summary
    // Isql runs only after the child has exited; it looks for "7" anywhere in isql's output.
    EXPECT_NE(db.Isql("SELECT CDEMPRESA FROM BA_EMPRESA;").find("7"), std::string::npos);
}

// Exit 1 for a program that does not compile, 2 for one that raises, 0 for one that runs; the
// third case prints 3 for ftInteger.
TEST(QuorvaneScript, ExitCodesTellCompileAndRunTimeFailures) {
    test::TempDir dir;
    struct Caso {
        const char* fonte;
        int codigo;
        const char* texto;
    } casos[] = {
        {"begin\n  Nada(1);\nend.", 1, ":2:3: "},
        {"begin raise Exception.Create('falhou'); end.", 2,
         ".pas:1:7: Erro desconhecido.\r\n\r\nCamada: Utils\r\n"
         "Evento: TQor_Compilador_Executor.Executar"},
        {"begin WriteLn(ftInteger); end.", 0, "3\n"},
    };
    int i = 0;
    for (auto& k : casos) {
        // The files are named p0, p1, p2 by case index; the checks below reuse p0 and p2.
        std::string arq = Escrever(dir, "p" + std::to_string(i++) + ".pas", k.fonte);
        // No database options are given; the third case shows a program can run without a
        // database.
        Saida s = Rodar("run '" + arq + "'");
        EXPECT_EQ(s.codigo, k.codigo) << s.texto;
        EXPECT_NE(s.texto.find(k.texto), std::string::npos) << s.texto;
    }
    // A -pathdb with no value and an unknown option both count as a bad command line.
    EXPECT_EQ(Rodar("run '" + dir.file("p0.pas") + "' -pathdb").codigo, 64);
    EXPECT_EQ(Rodar("run '" + dir.file("p0.pas") + "' -porta 3050").codigo, 64);
    // p2 runs without a database, so this exit code of 1 comes from the missing database file, not
    // from the program.
    EXPECT_EQ(Rodar("run '" + dir.file("p2.pas") + "' -pathdb " + dir.file("nenhum.fdb") +
                    " -userdb SYSDBA -passdb masterkey")
                  .codigo,
              1);
}

}  // namespace
}  // namespace qv
