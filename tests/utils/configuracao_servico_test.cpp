// The service's own settings file: optional, case-insensitive, typed reads with clear errors.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "utils/configuracao_servico.h"

namespace qv {
namespace {

// Ler does not throw when the file is absent; every typed read then returns the default it was
// given, and Tem reports the key as missing.
TEST(TConfiguracaoServico, MissingFileGivesEveryDefault) {
    test::TempDir dir;
    auto c = TConfiguracaoServico::Ler(dir.file("quorvaneservice.ini"));
    EXPECT_FALSE(c.Tem("Email", "ArquivoCA"));
    EXPECT_EQ(c.Texto("Email", "ArquivoCA", "padrão"), "padrão");
    EXPECT_EQ(c.Inteiro("Historico", "Dias", 90), 90);
    EXPECT_TRUE(c.Logico("Email", "VerificarCertificado", true));
}

TEST(TConfiguracaoServico, ReadsTypedValuesIgnoringCase) {
    test::TempDir dir;
    std::ofstream(dir.file("q.ini"))
        << "[Email]\nArquivoCA = /etc/ca.pem \nverificarcertificado=não\n"
           "[HISTORICO]\nDias=30\n";
    // The file puts spaces around values and uses other letter cases than the reads, so the value
    // comes back trimmed to "/etc/ca.pem", "[HISTORICO]" matches "Historico", and "não" reads as
    // false even against a true default.
    auto c = TConfiguracaoServico::Ler(dir.file("q.ini"));
    EXPECT_EQ(c.Texto("email", "ARQUIVOCA"), "/etc/ca.pem");
    EXPECT_FALSE(c.Logico("Email", "VerificarCertificado", true));
    EXPECT_EQ(c.Inteiro("Historico", "dias", 90), 30);
}

TEST(TConfiguracaoServico, BadValuesAndLinesAreErrorsNamingThem) {
    test::TempDir dir;
    std::ofstream(dir.file("q.ini")) << "[A]\nN=12x\nB=talvez\n";
    // Ler accepts "12x" and "talvez"; only Inteiro or Logico reject them when parsing, so a bad
    // value breaks just the setting that reads it.
    auto c = TConfiguracaoServico::Ler(dir.file("q.ini"));
    EXPECT_THROW(c.Inteiro("A", "N", 0), EConfiguracaoServico);
    EXPECT_THROW(c.Logico("A", "B", false), EConfiguracaoServico);
    std::ofstream(dir.file("r.ini")) << "[A]\nsem sinal de igual\n";
    try {
        TConfiguracaoServico::Ler(dir.file("r.ini"));
        FAIL() << "a malformed line must raise";
    } catch (const EConfiguracaoServico& e) {
        // A line without "=" fails Ler itself, and lines are counted from 1, so the one after
        // "[A]" is "linha 2".
        EXPECT_NE(std::string(e.what()).find("linha 2"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qv
