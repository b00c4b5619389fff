#pragma once
// The [Email] section of the service's settings file (quorvaneservice.ini, see
// utils/configuracao_servico.h). Every key is optional:
//
//   [Email]
//   CertificadoCA = /etc/quorvane/ca-correio.pem   ; extra trusted CAs (PEM), besides the system's
//   VerificarCertificado = sim                     ; não: accept any certificate (insecure)
//   TempoLimiteConexao = 30                        ; seconds to connect (TLS handshake included)
//   TempoLimiteLeitura = 30                        ; seconds to wait for each server reply
//   SiteRodape = www.kelmar.com.br                 ; the web address in the page's footer
#include <string>

#include "utils/configuracao_servico.h"

namespace qv {

struct TConfiguracaoEmail {
    bool VerificarCertificado = true;
    std::string CertificadoCA;
    int TempoLimiteConexao = 30;
    int TempoLimiteLeitura = 30;
    std::string SiteRodape = "www.kelmar.com.br";
    // The settings file the values came from, named in messages that point to a setting.
    std::string Arquivo;

    // Raises EConfiguracaoServico for a value out of range.
    static TConfiguracaoEmail Ler(const TConfiguracaoServico& configuracao);
    // The section of this process's settings file.
    static TConfiguracaoEmail Atual();
};

}  // namespace qv
