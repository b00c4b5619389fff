/*
 * Tests a log that writes each record to a standard-output stream and, when a file name is given,
 * to a file in the executable's folder. The fixture moves the executable's folder to a temporary
 * one, fixes the clock at 05/03/2022 14:07:09 and hands the log a temporary stream as its standard
 * output, which Saida reads back. The tests cover the record layout and line endings, the fallback
 * when the path is unusable, rotation above 50 MB into a .bak file, recovery after failed appends,
 * and records written from several threads.
 */
#include "service/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A sender whose ClassName is the name it was built with, so each test chooses the class column of
// its records.
class Remetente : public TGenericObject {
public:
    explicit Remetente(const char* nome) : nome_(nome) {}
    const char* ClassName() const override { return nome_; }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* nome_;
};

// A log whose standard output goes to a file of the fixture, with the executable's folder
// moved to a temporary one and the clock fixed.
class TLogTest : public testing::Test {
protected:
    void SetUp() override {
        SetExecutableDirForTesting(dir_.path().string());
        SetClockForTesting([] { return EncodeDateTime(2022, 3, 5, 14, 7, 9); });
        // A fresh temporary stream per test; tests that loop close and reopen it so each pass
        // starts with empty output.
        saida_ = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(saida_);
        SetClockForTesting(nullptr);
        SetExecutableDirForTesting("");
    }
    // Flushes, rewinds and reads from the start, so each call returns everything written since the
    // stream was opened, not only the new part.
    std::string Saida() {
        std::fflush(saida_);
        std::rewind(saida_);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, saida_)) > 0) out.append(buf, n);
        return out;
    }
    // resize pads to a minimum width but never shortens: "TLog" gets 12 spaces to reach 16
    // columns, while "TNomeDeClasseMuitoLongo" (23 characters) stays whole. The thread id is the
    // calling thread's, which matches records written from the test's own thread.
    std::string Prefixo(const char* classe) {
        std::string tid = std::to_string(gettid());
        tid.resize(std::max<size_t>(tid.size(), 4), ' ');
        std::string nome = classe;
        nome.resize(std::max<size_t>(nome.size(), 16), ' ');
        return nome + ": " + tid + " | 05/03/2022 | 14:07:09 | ";
    }
    // resize_file pads with zero bytes to the exact size, so the rotation threshold is tested
    // without writing 50 MB of records.
    void CriarComTamanho(const std::string& caminho, uintmax_t bytes) {
        test::WriteFile(caminho, "antigo");
        fs::resize_file(caminho, bytes);
    }

    test::TempDir dir_;
    FILE* saida_ = nullptr;
};

TEST_F(TLogTest, RecordLayoutOnStdoutAndFile) {
    TLog log("servico.log", saida_);
    EXPECT_EQ(log.ArquivoLog(), dir_.file("servico.log"));
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "Aplicação finalizada");
    log.Escrever(Remetente("TNomeDeClasseMuitoLongo"), TTipoLog::Erro, "linha 1\r\nlinha 2");
    const std::string r1 = Prefixo("TScheduleThread") + "Info | Aplicação finalizada";
    const std::string r2 = Prefixo("TNomeDeClasseMuitoLongo") + "Erro | linha 1\r\nlinha 2";
    // Standard output ends records with \n and the file with \r\n; a \r\n inside the message
    // passes through unchanged on both.
    EXPECT_EQ(Saida(), r1 + "\n" + r2 + "\n");
    EXPECT_EQ(test::ReadFile(dir_.file("servico.log")), r1 + "\r\n" + r2 + "\r\n");
    // A thread id wider than four digits is printed whole, and the 15-character class name gets
    // one space of padding.
    EXPECT_EQ(TLog::Registro("TExecutorThread", 123456, TTipoLog::Info, "x"),
              "TExecutorThread : 123456 | 05/03/2022 | 14:07:09 | Info | x");
}

TEST_F(TLogTest, WithoutLogFileOnlyStdout) {
    TLog log("", saida_);
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "x");
    // With no file configured, a record written with false as the fourth argument still reaches
    // standard output.
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "y", false);
    EXPECT_EQ(log.ArquivoLog(), "");
    EXPECT_EQ(Saida(), Prefixo("TScheduleThread") + "Info | x\n" + Prefixo("TScheduleThread") +
                           "Info | y\n");
    // An empty name leaves no file in the folder.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(TLogTest, UnusablePathFallsBackToStdout) {
    // The notice names the executable's folder joined to the name as given, so for the absolute
    // name the expected text holds the folder twice.
    for (std::string nome : {std::string("nao/existe/servico.log"), dir_.file("abs.log")}) {
        TLog log(nome, saida_);
        EXPECT_EQ(log.ArquivoLog(), "");
        log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "segue");
        EXPECT_EQ(Saida(),
                  Prefixo("TLog") +
                      "Info | O arquivo de log configurado não tem permissão de escrita ou "
                      "possui um caminho inválido\r\nArquivo: " +
                      dir_.path().string() + "/" + nome + "\n" + Prefixo("TScheduleThread") +
                      "Info | segue\n");
        // Reopened so the next pass's Saida sees only its own output.
        std::fclose(saida_);
        saida_ = std::tmpfile();
    }
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(TLogTest, RotationAboveFiftyMegabytes) {
    const std::string log_path = dir_.file("servico.log");
    const std::string bak = log_path + ".bak";
    struct Case {
        uintmax_t bytes;
        // Exactly 52428800 bytes stays, one byte more rotates; the size is shown rounded, e.g.
        // 79272346 / 1048576 = 75.6, printed as 76.
        const char* mb;  // nullptr: not rotated
    } cases[] = {
        {52428800, nullptr}, {52428801, "50"}, {79272346, "76"},  // 75.6 MB
    };
    for (const auto& c : cases) {
        // An older backup is written first to prove rotation replaces it.
        test::WriteFile(bak, "backup antigo");
        CriarComTamanho(log_path, c.bytes);
        // Rotation happens in the constructor, before any record is written.
        TLog log("servico.log", saida_);
        const std::string saida = Saida();
        if (!c.mb) {
            EXPECT_EQ(saida, "");
            EXPECT_EQ(fs::file_size(log_path), c.bytes);
            EXPECT_EQ(test::ReadFile(bak), "backup antigo");
            continue;
        }
        const std::string msg = Prefixo("TLog") + "Info | O arquivo de log atingiu o tamanho de " +
                                c.mb + "mb e será limpado";
        EXPECT_EQ(saida, msg + "\n");
        EXPECT_FALSE(fs::exists(log_path));
        // The old file, with the message appended, replaced the previous backup.
        EXPECT_EQ(fs::file_size(bak), c.bytes + msg.size() + 2);
        log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "novo");
        EXPECT_EQ(test::ReadFile(log_path), Prefixo("TScheduleThread") + "Info | novo\r\n");
        std::fclose(saida_);
        saida_ = std::tmpfile();
    }
}

// A file that stops taking records: standard output still gets every record, one notice says
// so, and when the file takes records again a second notice goes to both.
TEST_F(TLogTest, AppendFailureKeepsStandardOutputWithOneNotice) {
    fs::create_directory(dir_.file("logs"));
    TLog log("logs/servico.log", saida_);
    // Removing the folder after construction makes appends fail while the log still holds its
    // path.
    fs::remove_all(dir_.file("logs"));
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "perdido?");
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "de novo");
    fs::create_directory(dir_.file("logs"));
    log.Escrever(Remetente("TScheduleThread"), TTipoLog::Info, "de volta");
    const std::string arquivo = dir_.file("logs/servico.log");
    // Two records fail but only one failure notice appears, right after the first of them; the
    // recovery notice follows the first record that reaches the file again.
    EXPECT_EQ(Saida(), Prefixo("TScheduleThread") + "Info | perdido?\n" + Prefixo("TLog") +
                           "Erro | Não foi possível gravar no arquivo de log \"" + arquivo +
                           "\": Erro de E/S 2: No such file or directory. Os registros seguem "
                           "apenas na saída padrão até que o arquivo volte a aceitar gravação.\n" +
                           Prefixo("TScheduleThread") + "Info | de novo\n" +
                           Prefixo("TScheduleThread") + "Info | de volta\n" + Prefixo("TLog") +
                           "Info | O arquivo de log voltou a ser gravado.\n");
    // Records written while the file failed are not replayed into it.
    EXPECT_EQ(test::ReadFile(arquivo), Prefixo("TScheduleThread") + "Info | de volta\r\n" +
                                           Prefixo("TLog") +
                                           "Info | O arquivo de log voltou a ser gravado.\r\n");
}

TEST_F(TLogTest, ConcurrentRecordsNeverInterleave) {
    TLog log("servico.log", saida_);
    constexpr int kThreads = 4, kRecords = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i)
                log.Escrever(Remetente("TExecutorThread"), TTipoLog::Info,
                             "registro " + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    // A single \d for the thread index holds because kThreads is below 10.
    const std::regex linha(
        R"(TExecutorThread : \d+ *\| 05/03/2022 \| 14:07:09 \| Info \| registro \d-\d+)");
    std::istringstream arquivo(test::ReadFile(dir_.file("servico.log")));
    int linhas = 0;
    // getline splits at \n, so each line must still end with the file's \r; ASSERT stops at the
    // first bad line.
    for (std::string l; std::getline(arquivo, l); ++linhas) {
        ASSERT_FALSE(l.empty());
        ASSERT_EQ(l.back(), '\r');
        l.pop_back();
        ASSERT_TRUE(std::regex_match(l, linha)) << l;
    }
    // The count shows no record was lost or merged with another.
    EXPECT_EQ(linhas, kThreads * kRecords);
}

}  // namespace
}  // namespace qv
