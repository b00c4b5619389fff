// Property table of the e-mail record, for Carregar. The attachment list is no column.
#include "email/email_dto.h"

namespace qv {

// Built once, on the first call, as a function-local static, whose initialization C++ makes
// thread-safe; every later call returns the same table.
const TTabelaPropriedades& TQor_EmailDTO::Propriedades() const {
    using T = TQor_EmailDTO;
    // The value names of the Boolean enumeration, in the order False, True, shared by
    // isSobeExcecao and isAnexoComHTML.
    static const std::vector<std::string> kBoolean{"False", "True"};
    // Each entry pairs a property name, spelled as it stands (for example "EmailReposta"), with
    // its setter and value kind; the generic record's table is extended, not replaced.
    static const TTabelaPropriedades tabela = Estender(
        TQor_GenericDTO::Propriedades(),
        {
            PropriedadeInteiro("Prioridade", &T::SetPrioridade),
            PropriedadeTexto("ComCopia", &T::SetComCopia),
            PropriedadeTexto("Destinatario", &T::SetDestinatario),
            PropriedadeTexto("EmailReposta", &T::SetEmailReposta),
            PropriedadeTexto("CopiaOculta", &T::SetCopiaOculta),
            PropriedadeInteiro("FkOrigem", &T::SetFkOrigem),
            PropriedadeTexto("Modelo", &T::SetModelo),
            PropriedadeTexto("Emitente", &T::SetEmitente),
            PropriedadeTexto("Status", &T::SetStatus),
            PropriedadeTexto("Classe", &T::SetClasse),
            PropriedadeEnumerado("isSobeExcecao", &T::SetisSobeExcecao, "Boolean", kBoolean),
            PropriedadeTexto("ServidorSenha", &T::SetServidorSenha),
            PropriedadeInteiro("ServidorSSL", &T::SetServidorSSL),
            PropriedadeTexto("MensagemErro", &T::SetMensagemErro),
            PropriedadeTexto("Mensagem", &T::SetMensagem),
            PropriedadeTexto("Assunto", &T::SetAssunto),
            PropriedadeTexto("ServidorLogin", &T::SetServidorLogin),
            PropriedadeInteiro("ServidorPorta", &T::SetServidorPorta),
            PropriedadeTexto("ServidorEndereco", &T::SetServidorEndereco),
            PropriedadeInteiro("CdEmpresa", &T::SetCdEmpresa),
            PropriedadeEnumerado("isAnexoComHTML", &T::SetisAnexoComHTML, "Boolean", kBoolean),
        });
    // The reference stays valid for the life of the program.
    return tabela;
}

}  // namespace qv
