/*
 * Builds and sends e-mail from a TQor_EmailDTO. CarregarEmailDTO fills the DTO with the company's
 * SMTP settings read from the database. EnviarEmail turns the DTO into a MailMessage, composes it
 * and hands it to SendSmtp, sending one message per attachment when there are several.
 * DefinirModelo sets the body's form from the DTO's model, and "TEXTO" wraps the text in the
 * company's HTML page as Latin-1. Certificate checks and timeouts come from the [Email] settings
 * at each send, and each public method runs inside Guard under its own name.
 */
#include "email/email_bo.h"

#include <fstream>
#include <sstream>

#include "data/compilador_bo.h"
#include "dataset/client_dataset.h"
#include "email/configuracao_email.h"
#include "email/mail_message.h"
#include "email/pagina_email.h"
#include "email/smtp_client.h"
#include "platform/encoding.h"
#include "platform/text.h"
#include "utils/arquivo_utils.h"
#include "utils/caracter_utils.h"
#include "utils/cds_utils.h"

namespace qv {
namespace {

// The text as a list of lines holds it: split at CR LF, CR or LF, every line ending in CR LF.
std::string LinhasCRLF(const std::string& texto) {
    // For "a\r\nb\nc" the result is "a\r\nb\r\nc\r\n": CR LF counts as one break, and a last line
    // without a break still gets one. An empty text stays empty.
    std::string out;
    out.reserve(texto.size() + texto.size() / 32);
    size_t inicio = 0;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\r' && texto[i] != '\n') continue;
        out.append(texto, inicio, i - inicio).append("\r\n");
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < texto.size()) out.append(texto, inicio, std::string::npos).append("\r\n");
    return out;
}

// The page declares ISO 8859-1: characters outside it go as numeric character references,
// so the page says what its bytes are and loses nothing.
std::string HtmlLatin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        // Code points below 0x100 are copied as single Latin-1 bytes; others become decimal
        // references, so U+20AC becomes "&#8364;".
        char32_t cp = NextCodePoint(utf8, pos);
        if (cp < 0x100)
            out += static_cast<char>(cp);
        else
            out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    }
    return out;
}

// Stored values 0 to 4 map from lowest to highest priority.
MailPriority Prioridade(int valor) {
    switch (valor) {
        case 0: return MailPriority::Lowest;
        case 1: return MailPriority::Low;
        case 2: return MailPriority::Normal;
        case 3: return MailPriority::High;
        case 4: return MailPriority::Highest;
        default: return MailPriority::None;  // the message keeps its normal priority
    }
}

// Mode 3 chooses by port: 587 uses STARTTLS and any other port, such as 465, uses implicit TLS. A
// mode outside 0 to 3 raises an error that lists the valid modes.
SmtpSecurity Seguranca(int modo, int porta) {
    switch (modo) {
        case 0: return SmtpSecurity::ImplicitTls;
        case 1: return SmtpSecurity::Plain;
        case 2: return SmtpSecurity::StartTls;
        case 3: return porta == 587 ? SmtpSecurity::StartTls : SmtpSecurity::ImplicitTls;
        default:
            throw Exception("Modo de segurança SMTP inválido na configuração de e-mail: " +
                            std::to_string(modo) +
                            " (0 TLS implícito, 1 sem criptografia, 2 STARTTLS, 3 STARTTLS na "
                            "porta 587 e TLS implícito nas demais)");
    }
}

// The whole file is read into memory as binary. Failing to open it or a read error raises
// EInOutError naming the path as given.
std::string LerAnexo(const std::string& caminho) {
    std::ifstream in(CaminhoSistema(caminho), std::ios::binary);
    if (!in)
        throw EInOutError("Arquivo anexo não encontrado ou sem permissão de leitura: " + caminho);
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw EInOutError("Não foi possível ler o arquivo anexo: " + caminho);
    return std::move(s).str();
}

}  // namespace

TQor_EmailBO::TQor_EmailBO() : EmailDAO(std::make_unique<TQor_EmailDAO>()) {}

std::unique_ptr<TSQLQuery> TQor_EmailBO::BuscarConfigEmail(TQor_GenericDTO* Dto) {
    return EmailDAO->BuscarConfigEmail(Dto);
}

std::unique_ptr<TQor_EmailDTO> TQor_EmailBO::CarregarEmailDTO(
    const std::vector<std::string>* Anexos) {
    return Guard("CarregarEmailDTO", [&] {
        TQor_CompiladorDTO empresa;
        TQor_CompiladorBO compiladorBO;
        auto dto = std::make_unique<TQor_EmailDTO>();
        TQor_CDSUtils cdsUtils;
        TClientDataSet config;

        // The company's code picks the settings row. When no row exists, the server fields are
        // left unset.
        compiladorBO.BuscarEmpresaFisica(&empresa);
        dto->SetCdEmpresa(empresa.Inteiro1());
        cdsUtils.UnirQueryCDS(&config, BuscarConfigEmail(dto.get()).release(), true, true);
        if (!config.IsEmpty()) {
            dto->SetServidorEndereco(config.FieldByName("ENDERECOSMTP").AsString());
            dto->SetServidorLogin(config.FieldByName("USUARIO").AsString());
            dto->SetServidorSenha(config.FieldByName("SENHA").AsString());
            dto->SetServidorPorta(config.FieldByName("PORTA").AsInteger());
            dto->SetServidorSSL(config.FieldByName("SSL").AsInteger());
            dto->SetEmitente(config.FieldByName("EMITENTE").AsString());
            dto->SetPrioridade(config.FieldByName("PRIORIDADE").AsInteger());
        }
        // The model starts as "TEXTO", so the body is the HTML page unless an attachment is sent,
        // which clears the model.
        dto->SetModelo("TEXTO");
        dto->SetFkOrigem(0);
        dto->SetClasse("");
        if (Anexos) dto->Anexos().insert(dto->Anexos().end(), Anexos->begin(), Anexos->end());
        return dto;
    });
}

bool TQor_EmailBO::EnviarEmail(TQor_EmailDTO* QorEmailDTO) {
    return Guard("EnviarEmail", [&] {
        // With no attachments one message is sent without an attachment. Otherwise each path gets
        // its own message with the same subject and body, and this path always returns true.
        if (QorEmailDTO->Anexos().empty()) return EnviarEmail(QorEmailDTO, "");
        // A copy: the list belongs to the record, which the sending may change.
        const std::vector<std::string> anexos = QorEmailDTO->Anexos();
        for (const std::string& anexo : anexos) EnviarEmail(QorEmailDTO, anexo);
        return true;
    });
}

bool TQor_EmailBO::EnviarEmail(TQor_EmailDTO* EmailDTO, const std::string& CaminhoAnexo) {
    return Guard("EnviarEmail", [&] {
        TQor_ArquivoUtils arquivoUtils;
        MailMessage mensagem;
        EmailDTO->SetStatus("Carregando informações");
        mensagem.priority = Prioridade(EmailDTO->Prioridade());

        // A blank path sends no attachment. A non-blank one clears the model, so DefinirModelo
        // sends the text as lines with no HTML page.
        if (!Trim(CaminhoAnexo).empty()) {
            EmailDTO->SetModelo("");
            const std::string caminho = arquivoUtils.RetornarCaminhoCompleto(CaminhoAnexo);
            mensagem.attachment = MailAttachment{ExtrairNomeArquivo(caminho), LerAnexo(caminho)};
        }
        mensagem.subject = Trim(EmailDTO->Assunto());
        // Runs after the attachment step, since that step may clear the model this reads.
        DefinirModelo(EmailDTO, mensagem);

        const std::string endereco = Trim(EmailDTO->ServidorEndereco());
        if (endereco.empty())
            throw Exception("Não há servidor SMTP configurado para a empresa " +
                            std::to_string(EmailDTO->CdEmpresa()) +
                            " (tabela BA_CONFIGNOTIFICACAOEMAIL)");
        // The mode is checked after the address, so a missing server is reported first. An invalid
        // SSL mode raises before any connection is made.
        const SmtpSecurity seguranca =
            Seguranca(EmailDTO->ServidorSSL(), EmailDTO->ServidorPorta());
        mensagem.from = Trim(EmailDTO->Emitente());
        mensagem.to = Trim(EmailDTO->Destinatario());
        mensagem.cc = EmailDTO->ComCopia();
        mensagem.bcc = EmailDTO->CopiaOculta();
        mensagem.reply_to = Trim(EmailDTO->EmailReposta());

        SmtpServer servidor;
        servidor.user = Trim(EmailDTO->ServidorLogin());
        servidor.password = Trim(EmailDTO->ServidorSenha());
        servidor.host = endereco;
        servidor.port = EmailDTO->ServidorPorta();
        servidor.security = seguranca;

        const TConfiguracaoEmail config = TConfiguracaoEmail::Atual();
        SmtpOptions opcoes;
        opcoes.verify_certificate = config.VerificarCertificado;
        opcoes.extra_ca_file = config.CertificadoCA;
        opcoes.connect_seconds = config.TempoLimiteConexao;
        opcoes.read_seconds = config.TempoLimiteLeitura;
        opcoes.settings_file = config.Arquivo;

        const ComposedMail composta = ComposeMail(mensagem);
        SendSmtp(servidor, opcoes, composta.envelope_from, composta.recipients, composta.data);
        return true;
    });
}

void TQor_EmailBO::DefinirModelo(TQor_EmailDTO* EmailDTO, MailMessage& Mensagem) {
    const std::string modelo = UpperCase(Trim(EmailDTO->Modelo()));
    MailBody& body = Mensagem.body;
    if (modelo.empty()) {
        body.bytes = LinhasCRLF(EmailDTO->Mensagem());
    } else if (modelo == "TEXTO") {
        body.mime_type = "text/html";
        body.charset = "iso-8859-1";
        // In order: PrepararMensagem builds the page and makes it ASCII, breaks are added after
        // tags, line ends become CR LF, and characters above Latin-1 become references.
        body.bytes = HtmlLatin1(LinhasCRLF(IncluirQuebra(PrepararMensagem(EmailDTO->Mensagem()))));
    } else if (modelo == "TEXT/PLAIN") {
        body.bytes = LinhasCRLF(EmailDTO->Mensagem());
    } else if (modelo == "MULTIPART") {
        body.bytes = LinhasCRLF(EmailDTO->Mensagem());
        body.inside_multipart = true;
    }
}

std::string TQor_EmailBO::PrepararMensagem(const std::string& Mensagem) {
    TQor_CompiladorDTO empresa;
    TQor_CompiladorBO().BuscarEmpresaFisica(&empresa);
    const std::string pagina =
        MontarPaginaEmail(empresa.Texto2(), Mensagem, TConfiguracaoEmail::Atual().SiteRodape);
    return TQor_CaracterUtils().FormatarStringASCII(pagina);
}

// Case-insensitive replacement puts a CR LF after each </div>, <br> and </table>, so the page is
// split into lines at those tags.
std::string TQor_EmailBO::IncluirQuebra(const std::string& Texto) {
    std::string s = SubstituirTextoSemCaixa(Texto, "</div>", "</div>\r\n");
    s = SubstituirTextoSemCaixa(s, "<br>", "<br>\r\n");
    return SubstituirTextoSemCaixa(s, "</table>", "</table>\r\n");
}

}  // namespace qv
