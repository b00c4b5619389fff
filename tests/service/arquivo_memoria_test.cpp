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

TEST_F(TArquivoMemoriaTest, FailedSaveKeepsTheOldFileAndIsNotRemembered) {
    test::WriteFile(caminho_, "1=05/03/2022 10:00:00\r\n");
    TArquivoMemoria mem(caminho_);
    mem.Carregar();
    fs::create_directory(caminho_ + ".tmp");  // the temporary file cannot be created
    EXPECT_THROW(mem.Salvar(1, EncodeDateTime(2022, 3, 5, 11, 0, 0)), EInOutError);
    fs::remove(caminho_ + ".tmp");
    EXPECT_EQ(test::ReadFile(caminho_), "1=05/03/2022 10:00:00\r\n");
    TDateTime data;
    ASSERT_TRUE(mem.Verificar(1, data));
    EXPECT_DOUBLE_EQ(data, EncodeDateTime(2022, 3, 5, 10, 0, 0));
}

}  // namespace
}  // namespace qv
