// The e-mail routines of TQor_Rotinas_Utilitario: the physical company's configuration is
// loaded, the script's addresses, subject and text are set, and the business object sends.
// Both routines send alike; the second marks the record for attachments with HTML.
#include "email/email_bo.h"
#include "routines/rotinas_utilitario.h"

namespace qv {
namespace {

void Enviar(const std::string& EmailResposta, const std::string& EmailDestino,
            const std::string& Assunto, const std::string& Texto, const std::string& Anexo,
            bool AnexoComHTML) {
    TQor_EmailBO emailBO;
    std::unique_ptr<TQor_EmailDTO> dto = emailBO.CarregarEmailDTO(nullptr);
    dto->SetEmailReposta(EmailResposta);
    dto->SetDestinatario(EmailDestino);
    dto->SetAssunto(Assunto);
    dto->SetMensagem(Texto);
    dto->SetisAnexoComHTML(AnexoComHTML);
    emailBO.EnviarEmail(dto.get(), Anexo);
}

}  // namespace

void TQor_Rotinas_Utilitario::EnviarEmail(const std::string& EmailResposta,
                                          const std::string& EmailDestino,
                                          const std::string& Assunto, const std::string& Texto,
                                          const std::string& Anexo) const {
    Guard("EnviarEmail",
          [&] { Enviar(EmailResposta, EmailDestino, Assunto, Texto, Anexo, false); });
}

void TQor_Rotinas_Utilitario::EnviarEmail_AnexoComHTML(const std::string& EmailResposta,
                                                       const std::string& EmailDestino,
                                                       const std::string& Assunto,
                                                       const std::string& Texto,
                                                       const std::string& Anexo) const {
    Guard("EnviarEmail", [&] { Enviar(EmailResposta, EmailDestino, Assunto, Texto, Anexo, true); });
}

}  // namespace qv
