#pragma once
// The e-mail of the physical company: CarregarEmailDTO reads its SMTP configuration into a
// new record, EnviarEmail sends the record's message through that server, one message per
// attachment.
//
// Errors of every step leave as the layered exception (layer BO, events "CarregarEmailDTO"
// and "EnviarEmail"); nothing is retried. A message is composed whole, attachment read, before
// the server is contacted, so a missing file sends nothing.
#include <memory>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "email/email_dao.h"
#include "email/email_dto.h"

namespace qv {

struct MailMessage;

class TQor_EmailBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_EmailBO)
    TQor_EmailBO();

    // A new record with the configuration of the physical company (empty texts and zeros when
    // it has no row), model "TEXTO", and the given files to attach (none for nullptr).
    std::unique_ptr<TQor_EmailDTO> CarregarEmailDTO(const std::vector<std::string>* Anexos);
    // One message without attachment when the record's Anexos is empty; otherwise one message
    // per file, in order.
    bool EnviarEmail(TQor_EmailDTO* QorEmailDTO);
    // One message, with the file CaminhoAnexo attached when it is not blank (a path beginning
    // with "..\" is resolved against the server folder, see TQor_ArquivoUtils).
    bool EnviarEmail(TQor_EmailDTO* EmailDTO, const std::string& CaminhoAnexo);

    std::unique_ptr<TQor_EmailDAO> EmailDAO;

private:
    std::unique_ptr<TSQLQuery> BuscarConfigEmail(TQor_GenericDTO* Dto);
    // The body and its content type, by the record's model.
    void DefinirModelo(TQor_EmailDTO* EmailDTO, MailMessage& Mensagem);
    // The HTML page around the message, accented letters as entities.
    std::string PrepararMensagem(const std::string& Mensagem);
    // A line break after every </div>, <br> and </table> (tags written in lower case).
    std::string IncluirQuebra(const std::string& Texto);
};

}  // namespace qv
