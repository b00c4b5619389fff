/*
 * Reads the [Email] section into a TConfiguracaoEmail, starting from the struct's defaults and
 * replacing them with any keys the file sets. Each timeout must be 1 to 3600 seconds, or
 * EConfiguracaoServico is raised naming the key, the value and the settings file.
 */
#include "email/configuracao_email.h"

namespace qv {
namespace {

constexpr const char* kSecao = "Email";

int Segundos(const TConfiguracaoServico& c, const char* chave, int padrao) {
    int64_t v = c.Inteiro(kSecao, chave, padrao);
    if (v < 1 || v > 3600)
        throw EConfiguracaoServico("Configuração [Email] " + std::string(chave) + " = " +
                                   std::to_string(v) + " fora do intervalo de 1 a 3600 segundos (" +
                                   c.Arquivo() + ")");
    return static_cast<int>(v);
}

}  // namespace

TConfiguracaoEmail TConfiguracaoEmail::Ler(const TConfiguracaoServico& c) {
    TConfiguracaoEmail e;
    e.VerificarCertificado = c.Logico(kSecao, "VerificarCertificado", true);
    e.CertificadoCA = c.Texto(kSecao, "CertificadoCA");
    // The struct's own default of 30 is passed as the fallback, so an absent key keeps it.
    e.TempoLimiteConexao = Segundos(c, "TempoLimiteConexao", e.TempoLimiteConexao);
    e.TempoLimiteLeitura = Segundos(c, "TempoLimiteLeitura", e.TempoLimiteLeitura);
    e.SiteRodape = c.Texto(kSecao, "SiteRodape", e.SiteRodape);
    e.Arquivo = c.Arquivo();
    return e;
}

TConfiguracaoEmail TConfiguracaoEmail::Atual() { return Ler(*TConfiguracaoServico::Atual()); }

}  // namespace qv
