// The PDF file as GerarPDF leaves it: a new one with the mode the umask gives, a replaced one
// with the mode it had, and a file the process could not have written in place (read-only,
// another user's) left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/exception.h"
#include "reports/render.h"
#include "support/temp_dir.h"

namespace qv::report {
namespace {

using test::TempDir;

// A document of one empty A4 page.
Document Pagina() {
    Document d;
    Page p;
    p.width = 595;
    p.height = 842;
    d.pages.push_back(p);
    return d;
}

void Gravar(const std::string& caminho) {
    FontCache fonts;
    WritePdfFile(Pagina(), fonts, {}, caminho);
}

mode_t Modo(const std::string& caminho) {
    struct stat st {};
    EXPECT_EQ(::stat(caminho.c_str(), &st), 0) << caminho;
    return st.st_mode & 07777;
}

// Restores the process's umask at the end of the test.
struct Umask {
    explicit Umask(mode_t m) : antes(::umask(m)) {}
    ~Umask() { ::umask(antes); }
    mode_t antes;
};

TEST(ArquivoPdf, UmNovoSegueAUmaskEUmSubstituidoGuardaOSeuModo) {
    TempDir dir;
    {
        Umask u(077);
        Gravar(dir.file("novo.pdf"));
        EXPECT_EQ(Modo(dir.file("novo.pdf")), 0600u);
    }
    {
        Umask u(022);
        Gravar(dir.file("publico.pdf"));
        EXPECT_EQ(Modo(dir.file("publico.pdf")), 0644u);
        test::WriteFile(dir.file("grupo.pdf"), "antigo");
        ::chmod(dir.file("grupo.pdf").c_str(), 0640);
        Gravar(dir.file("grupo.pdf"));
        EXPECT_EQ(Modo(dir.file("grupo.pdf")), 0640u);
        EXPECT_EQ(test::ReadFile(dir.file("grupo.pdf")).substr(0, 5), "%PDF-");
    }
}

// Only the PDFs asked for are in the folder: no temporary file is left behind.
void ExpectSoOsArquivos(const TempDir& dir, size_t n) {
    size_t achados = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++achados;
    }
    EXPECT_EQ(achados, n);
}

TEST(ArquivoPdf, UmArquivoSomenteLeituraNaoESubstituido) {
    TempDir dir;
    const std::string alvo = dir.file("protegido.pdf");
    test::WriteFile(alvo, "conteúdo de outra pessoa");
    ::chmod(alvo.c_str(), 0444);
    for (auto gravar : {+[](const std::string& c) { CheckPdfPath(c); }, +Gravar}) {
        try {
            gravar(alvo);
            ADD_FAILURE() << "o arquivo somente leitura foi aceito";
        } catch (const EInOutError& e) {
            EXPECT_STREQ(e.what(), ("Não é possível gravar o PDF em \"" + alvo +
                                    "\": já existe um arquivo com esse nome que este usuário "
                                    "não pode alterar (somente leitura ou de outro usuário).")
                                       .c_str());
        }
    }
    EXPECT_EQ(test::ReadFile(alvo), "conteúdo de outra pessoa");
    EXPECT_EQ(Modo(alvo), 0444u);
    ExpectSoOsArquivos(dir, 1);
}

// Another user's file in a folder everyone may write: the rename would have replaced it. Run
// as an unprivileged user in a process of its own (only root can become one).
TEST(ArquivoPdf, OArquivoDeOutroUsuarioNaoESubstituido) {
    if (::geteuid() != 0) GTEST_SKIP() << "só o root cria o arquivo de outro usuário";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string alvo = dir.file("do_root.pdf");
    test::WriteFile(alvo, "do root");
    ::chmod(alvo.c_str(), 0644);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            try {
                Gravar(alvo);
            } catch (const EInOutError& e) {
                ::_exit(std::string(e.what()).find("não pode alterar") != std::string::npos ? 0
                                                                                            : 3);
            }
            ::_exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(test::ReadFile(alvo), "do root");
    ExpectSoOsArquivos(dir, 1);
}

}  // namespace
}  // namespace qv::report
