#include "service/arquivo_memoria.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/exception.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class TArquivoMemoriaTest : public testing::Test {
protected:
    test::TempDir dir_;
    std::string caminho_ = dir_.file("quorvaneservice.mem");
};

TEST_F(TArquivoMemoriaTest, FirstSaveCreatesTheFileAndSameMinuteWritesNothing) {
    TArquivoMemoria mem(caminho_);
    TDateTime data = 1;
    EXPECT_FALSE(mem.Verificar(7, data));
    EXPECT_EQ(data, 0);
    mem.Salvar(7, EncodeDateTime(2022, 3, 5, 14, 7, 41, 500));
    EXPECT_EQ(test::ReadFile(caminho_), "7=05/03/2022 14:07:00\r\n");
    ASSERT_TRUE(mem.Verificar(7, data));
    EXPECT_DOUBLE_EQ(data, EncodeDateTime(2022, 3, 5, 14, 7, 0));

    // Same minute again: the file is left alone (its modification stays as we set it).
    fs::last_write_time(caminho_, fs::file_time_type{});
    mem.Salvar(7, EncodeDateTime(2022, 3, 5, 14, 7, 59));
    EXPECT_EQ(fs::last_write_time(caminho_), fs::file_time_type{});
    EXPECT_FALSE(fs::exists(caminho_ + ".tmp"));
}

TEST_F(TArquivoMemoriaTest, RewrittenLineMovesToTheEndAndMidnightHasNoTime) {
    test::WriteFile(caminho_, "3=01/01/2022 08:00:00\r\n9=lixo\r\n12=02/01/2022 09:15:00\r\n");
    TArquivoMemoria mem(caminho_);
    mem.Salvar(3, EncodeDateTime(2022, 3, 6, 0, 0, 30));
    EXPECT_EQ(test::ReadFile(caminho_), "9=lixo\r\n12=02/01/2022 09:15:00\r\n3=06/03/2022\r\n");
    TDateTime data = 1;
    ASSERT_TRUE(mem.Verificar(9, data));  // present but unreadable: time 0
    EXPECT_EQ(data, 0);
    ASSERT_TRUE(mem.Verificar(3, data));
    EXPECT_DOUBLE_EQ(data, EncodeDate(2022, 3, 6));
    EXPECT_FALSE(mem.Verificar(1, data));  // "12" does not match key 1
}

TEST_F(TArquivoMemoriaTest, OneCopySharedByAllTasksKeepsEveryEntry) {
    TArquivoMemoria mem(caminho_);
    mem.Salvar(1, EncodeDateTime(2022, 3, 5, 10, 0, 0));
    mem.Salvar(2, EncodeDateTime(2022, 3, 5, 10, 1, 0));
    mem.Salvar(1, EncodeDateTime(2022, 3, 5, 10, 2, 0));
    EXPECT_EQ(test::ReadFile(caminho_), "2=05/03/2022 10:01:00\r\n1=05/03/2022 10:02:00\r\n");
    // A restart reads what was saved.
    TArquivoMemoria reiniciado(caminho_);
    TDateTime data;
    ASSERT_TRUE(reiniciado.Verificar(2, data));
    EXPECT_DOUBLE_EQ(data, EncodeDateTime(2022, 3, 5, 10, 1, 0));
}

TEST_F(TArquivoMemoriaTest, KeepsTheByteOrderMarkItRead) {
    test::WriteFile(caminho_,
                    "\xEF\xBB\xBF"
                    "5=01/01/2022 08:00:00\r\n");
    TArquivoMemoria utf8(caminho_);
    utf8.Salvar(6, EncodeDateTime(2022, 1, 1, 9, 0, 0));
    EXPECT_EQ(test::ReadFile(caminho_),
              "\xEF\xBB\xBF"
              "5=01/01/2022 08:00:00\r\n6=01/01/2022 09:00:00\r\n");

    test::WriteFile(caminho_, std::string("\xFF\xFE"
                                          "5\0=\0"
                                          "0\0"
                                          "1\0/\0"
                                          "0\0"
                                          "1\0/\0"
                                          "2\0"
                                          "0\0"
                                          "2\0"
                                          "2\0\r\0\n\0",
                                          30));
    TArquivoMemoria utf16(caminho_);
    TDateTime data;
    ASSERT_TRUE(utf16.Verificar(5, data));
    EXPECT_DOUBLE_EQ(data, EncodeDate(2022, 1, 1));
    utf16.Salvar(5, EncodeDate(2022, 1, 2));
    EXPECT_EQ(test::ReadFile(caminho_), std::string("\xFF\xFE"
                                                    "5\0=\0"
                                                    "0\0"
                                                    "2\0/\0"
                                                    "0\0"
                                                    "1\0/\0"
                                                    "2\0"
                                                    "0\0"
                                                    "2\0"
                                                    "2\0\r\0\n\0",
                                                    30));
}

// The ways a save can go, and the notices given when the way changes.
TEST_F(TArquivoMemoriaTest, SaveFallsBackToRewritingInPlaceAndSurvivesAFileItCannotWrite) {
    test::WriteFile(caminho_, "1=05/03/2022 10:00:00\r\n2=05/03/2022 10:00:00\r\n");
    TArquivoMemoria mem(caminho_);
    std::vector<std::string> avisos;
    mem.SetAviso([&](bool erro, const std::string& m) {
        avisos.push_back((erro ? "E " : "I ") + m.substr(0, m.find('"')));
    });
    // The temporary file cannot be created: the file is rewritten in place, shorter and whole.
    fs::create_directory(caminho_ + ".tmp");
    test::WriteFile(caminho_, "1=05/03/2022 10:00:00\r\n22=05/03/2022 10:00:00\r\n");
    mem.Salvar(1, EncodeDateTime(2022, 3, 5, 11, 0, 0));
    mem.Salvar(3, EncodeDateTime(2022, 3, 5, 11, 0, 0));
    EXPECT_EQ(test::ReadFile(caminho_),
              "22=05/03/2022 10:00:00\r\n1=05/03/2022 11:00:00\r\n3=05/03/2022 11:00:00\r\n");
    fs::remove(caminho_ + ".tmp");

    // Neither way works (the path is a folder now): remembered all the same, one error.
    fs::rename(caminho_, caminho_ + ".antes");
    fs::create_directory(caminho_);
    mem.Salvar(1, EncodeDateTime(2022, 3, 5, 12, 0, 0));
    mem.Salvar(2, EncodeDateTime(2022, 3, 5, 12, 0, 0));
    TDateTime data;
    ASSERT_TRUE(mem.Verificar(1, data));
    EXPECT_DOUBLE_EQ(data, EncodeDateTime(2022, 3, 5, 12, 0, 0));
    fs::remove(caminho_);
    mem.Salvar(2, EncodeDateTime(2022, 3, 5, 13, 0, 0));
    EXPECT_EQ(test::ReadFile(caminho_),
              "22=05/03/2022 10:00:00\r\n3=05/03/2022 11:00:00\r\n1=05/03/2022 12:00:00\r\n"
              "2=05/03/2022 13:00:00\r\n");
    EXPECT_EQ(avisos, (std::vector<std::string>{
                          "I A pasta do arquivo de memória ",
                          "E Não foi possível gravar o arquivo de memória ",
                          "I O arquivo de memória ",
                      }));
}

// A memory file that is a symbolic link is written where the link points, and stays a link.
TEST_F(TArquivoMemoriaTest, SymbolicLinkIsWrittenAtItsTarget) {
    const std::string alvo = dir_.file("estado.mem");
    fs::create_symlink(alvo, caminho_);
    TArquivoMemoria mem(caminho_);
    mem.Salvar(7, EncodeDateTime(2022, 3, 5, 11, 0, 0));
    EXPECT_TRUE(fs::is_symlink(caminho_));
    EXPECT_EQ(test::ReadFile(alvo), "7=05/03/2022 11:00:00\r\n");
}

}  // namespace
}  // namespace qv
