// Text files as scripts use them: what reaches the disk (Windows-1252, CR LF, '\' in paths),
// what is read back from files other programs wrote, files left open, and the compile errors.
#include <gtest/gtest.h>

#include "script_test_util.h"
#include "support/temp_dir.h"

namespace qv::script::test {
namespace {

// A path as a script's string literal (the temporary folders hold no quotes).
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(TextFiles, WriteWindows1252WithCrLfThroughABackslashPath) {
    qv::test::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    RunResult r = RunScript("var F: TextFile; begin AssignFile(F, " +
                            Quoted(dir.path().string() + "\\sub\\saida.txt") +
                            "); Rewrite(F); WriteLn(F, 'Ação €', 5:3); Write(F, 'fim'); "
                            "CloseFile(F); end.");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(qv::test::ReadFile(dir.file("sub/saida.txt")), "A\xE7\xE3o \x80  5\r\nfim");
}

TEST(TextFiles, ReadAnyLineEndAndTheByteOrderMark) {
    struct Case {
        const char* bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"um\r\ndois\nlinha tr\xEAs\rquatro", "[um][dois][linha três][quatro]"},
        {"\xEF\xBB\xBFpreço\r\n\r\nfim\r\n", "[preço][][fim]"},
        {"", ""},
        {"\r\n", "[]"},
    };
    for (const Case& c : cases) {
        qv::test::TempDir dir;
        qv::test::WriteFile(dir.file("e.txt"), c.bytes);
        RunResult r =
            RunScript("var F: Text; s: string; begin AssignFile(F, " + Quoted(dir.file("e.txt")) +
                      "); Reset(F); while not Eof(F) do begin ReadLn(F, s); "
                      "Write('[', s, ']'); end; CloseFile(F); end.");
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_EQ(r.error, "") << c.expected;
        EXPECT_EQ(r.output, c.expected);
    }
}

TEST(TextFiles, AFileLeftOpenIsFlushedWhenTheRunEnds) {
    qv::test::TempDir dir;
    std::string path = dir.file("aberto.txt");
    // a routine's own file variable, and a global one, neither closed
    RunResult r = RunScript(
        "var G: TextFile; procedure P; var F: TextFile; begin AssignFile(F, " +
        Quoted(path + ".local") + "); Rewrite(F); WriteLn(F, 'local'); end; begin AssignFile(G, " +
        Quoted(path) + "); Rewrite(G); WriteLn(G, 'linha 1'); P; Write(G, 'linha 2'); end.");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(qv::test::ReadFile(path), "linha 1\r\nlinha 2");
    EXPECT_EQ(qv::test::ReadFile(path + ".local"), "local\r\n");
}

// Where Linux and the ERP's Windows machines differ, the error numbers are Windows's.
TEST(TextFiles, ErrorNumbersAreTheWindowsOnes) {
    struct Case {
        const char* statements;  // F is assigned to a.txt, which exists; b.txt exists too
        const char* expected;
    };
    const Case cases[] = {
        {"AssignFile(F, 'nao\\existe.txt'); Rewrite(F);", "3 Caminho não encontrado"},
        {"Rename(F, 'b.txt');", "183 Não é possível criar um arquivo já existente"},
        {"Reset(F); Erase(F);", "5 Acesso negado"},
    };
    for (const Case& c : cases) {
        qv::test::TempDir dir;
        qv::test::WriteFile(dir.file("a.txt"), "a");
        qv::test::WriteFile(dir.file("b.txt"), "b");
        std::string source = std::string("var F: TextFile; begin AssignFile(F, 'a.txt'); try ") +
                             c.statements +
                             " except on E: EInOutError do Write(E.ErrorCode, ' ', E.Message); "
                             "end; end.";
        // relative names: the script runs in the temporary folder
        auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        RunResult r = RunScript(source);
        std::filesystem::current_path(previous);
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_EQ(r.output, c.expected) << c.statements;
        EXPECT_EQ(qv::test::ReadFile(dir.file("a.txt")), "a") << c.statements;
    }
}

TEST(TextFiles, FileRoutinesRefuseWhatIsNotAFileVariable) {
    const char* cases[] = {
        "var n: Integer; begin AssignFile(n, 'x.txt'); end.",
        "begin Reset('x.txt'); end.",
        "var s: string; begin if Eof(s) then WriteLn; end.",
        "var F, G: TextFile; begin F := G; end.",
        "var F: TextFile; begin AssignFile(F); end.",
        "var F: TextFile; begin WriteLn(F:3, 'x'); end.",
    };
    for (const char* source : cases) {
        RunResult r = RunScript(source);
        EXPECT_FALSE(r.compiled) << source;
        EXPECT_NE(r.error, "") << source;
    }
}

}  // namespace
}  // namespace qv::script::test
