// Files another program is still writing, with no lock of any kind (an upload over SMB or FTP,
// an editor): the in-use test and the copy must see them. Where the system grants write leases
// the check sees every other open; elsewhere it falls back to advisory locks, which such a
// writer does not take, and the test says which path it took.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"
#include "utils/arquivo_utils.h"
#include "utils/file_errors.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another process with the file open for appending and no lock, until destroyed.
class Escritor {
public:
    Escritor(const std::string& arquivo, const std::string& pronto) {
        pid_ = test::StartProcess(
            {"/bin/sh", "-c", "exec 3>>\"$0\"; echo pronto; exec sleep 60", arquivo}, pronto);
        const auto limite = std::chrono::steady_clock::now() + 10s;
        while (test::ReadFile(pronto).empty() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(10ms);
    }
    ~Escritor() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Escritor(const Escritor&) = delete;
    Escritor& operator=(const Escritor&) = delete;

private:
    pid_t pid_;
};

TEST(ArquivoEmUso, UnlockedWriterInAnotherProcessIsSeen) {
    test::TempDir dir;
    const std::string origem = dir.file("remessa.rem"), destino = dir.file("copia.rem");
    test::WriteFile(origem, "metade");
    if (!ArquivoAceitaArrendamento(origem))
        GTEST_SKIP() << "write leases are not granted here (/proc/sys/fs/leases-enable, "
                        "CAP_LEASE or the file system): the check falls back to advisory locks, "
                        "which an unlocked writer does not take";
    std::cout << "[ caminho  ] arrendamento de escrita (F_SETLEASE)\n";
    TQor_ArquivoUtils utils;
    {
        Escritor escritor(origem, dir.file("pronto"));
        EXPECT_TRUE(utils.ValidarArquivoAberto(origem));
        EXPECT_THROW(utils.CopiarArquivo(origem, destino), EFOpenError);
        EXPECT_FALSE(fs::exists(destino));
    }
    EXPECT_FALSE(utils.ValidarArquivoAberto(origem));
    utils.CopiarArquivo(origem, destino);
    EXPECT_EQ(test::ReadFile(destino), "metade");
    // A destination still open elsewhere is not replaced either.
    {
        Escritor escritor(destino, dir.file("pronto2"));
        EXPECT_THROW(utils.CopiarArquivo(origem, destino), EFCreateError);
        EXPECT_EQ(test::ReadFile(destino), "metade");
    }
}

}  // namespace
}  // namespace qv
