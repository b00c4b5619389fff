// What goes wrong with a notification reaches the script as the business object's layered
// error, which the script can catch; nothing is delivered, and the password never shows.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "email/email_fixture.h"
#include "routines/rotinas_script.h"

namespace qv {
namespace {

using test::ConfigDe;
using test::Servidor;
using Modo = test::SmtpSink::Modo;

// Every caught message starts with this fixed prefix: the unknown-error heading, the BO layer, the
// event and "Erro: ". The business object's own text follows it, and the checks below compare only
// the start of that text with starts_with.
const std::string kCamadaBO =
    "Erro desconhecido.\r\n\r\nCamada: BO\r\nEvento: TQor_EmailBO.EnviarEmail\r\nErro: ";

// A loopback port where nothing listens.
int PortaFechada() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A zeroed sockaddr_in leaves port 0, so the kernel picks a free loopback port and getsockname
    // then reports which one it chose.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    // The socket never called listen, so once it is closed a connection to that port is refused.
    close(s);
    return ntohs(a.sin_port);
}

// The script catches the error and writes its message.
std::string Capturado(TSQLConnection* conn, const std::string& anexo = "",
                      const std::string& destino = "gerencia@loja.com.br") {
    // The try/except turns any exception into one "capturado: " line, so the output is either
    // "enviado\n" or the caught message.
    const test::ExecucaoScript r = test::RodarPA("begin\n  try\n    EnviarEmail('', '" + destino +
                                                     "', 'Teste', '<p>oi</p>', '" + anexo +
                                                     R"(');
    WriteLn('enviado');
  except
    on E: Exception do WriteLn('capturado: ' + E.Message);
  end;
end.)",
                                                 conn);
    // An empty r.erro means no exception escaped the script's except block.
    EXPECT_EQ(r.erro, "");
    return r.saida;
}

class FalhasTest : public test::EmailTest {};

TEST_F(FalhasTest, EachFailureIsALayeredErrorTheScriptCatches) {
    struct Caso {
        std::string nome;
        // A null config makes the case insert no row at all, which gives the "empresa sem
        // configuração" case.
        std::function<test::ConfigSmtp()> config;  // nullptr: no configuration row
        // An empty value means the default section that trusts the test CA. The certificate case
        // passes a section without CertificadoCA, so the server's certificate is not trusted.
        std::string secao_email;                   // the [Email] settings, when not the default
        std::string anexo;
        std::string erro;  // the start of the business object's own text
        Modo servidor = Modo::StartTls;
        std::string destino = "gerencia@loja.com.br";
    };
    // This section trusts the CA but uses 1-second time-outs, so the silent-server cases fail
    // within a second or two instead of five.
    const std::string limites = "CertificadoCA = " + test::Certificados().ca +
                                "\nTempoLimiteConexao = 1\nTempoLimiteLeitura = 1\n";
    const std::vector<Caso> casos{
        {"inacessível",
         [] {
             test::ConfigSmtp c;
             // The port comes from PortaFechada, so the connection attempt is refused.
             c.porta = PortaFechada();
             return c;
         },
         "", "", "Não foi possível conectar ao servidor SMTP 127.0.0.1:"},
        {"senha errada",
         [] {
             test::ConfigSmtp c = ConfigDe(Modo::StartTls, 2);
             // This wrong password is checked below as well, so neither the real nor the wrong
             // password may appear in the output.
             c.senha = "errada-Xy9";
             return c;
         },
         "", "", "O servidor SMTP 127.0.0.1:"},
        {"certificado não confiável", [] { return ConfigDe(Modo::StartTls, 2); },
         "TempoLimiteLeitura = 5\n", "", "O certificado do servidor SMTP 127.0.0.1:"},
        {"anexo inexistente", [] { return ConfigDe(Modo::StartTls, 2); }, "",
         "/nao/existe/relatorio.pdf",
         "Arquivo anexo não encontrado ou sem permissão de leitura: /nao/existe/relatorio.pdf"},
        {"servidor mudo", [] { return ConfigDe(Modo::Mudo, 1); }, limites, "",
         "O servidor SMTP 127.0.0.1:", Modo::Mudo},
        {"servidor mudo com TLS implícito", [] { return ConfigDe(Modo::Mudo, 0); }, limites, "",
         "O servidor SMTP 127.0.0.1:", Modo::Mudo},
        {"modo de segurança inválido",
         [] {
             test::ConfigSmtp c = ConfigDe(Modo::StartTls, 2);
             // 9 is outside the security modes accepted by the configuration.
             c.ssl = 9;
             return c;
         },
         "", "", "Modo de segurança SMTP inválido na configuração de e-mail: 9"},
        {"destinatário que não é endereço", [] { return ConfigDe(Modo::StartTls, 2); }, "", "",
         "Endereço de e-mail inválido: \"Gerência da loja\"", Modo::StartTls, "Gerência da loja"},
        {"empresa sem configuração", nullptr, "", "",
         "Não há servidor SMTP configurado para a empresa 1 (tabela BA_CONFIGNOTIFICACAOEMAIL)"},
    };
    // The company is created without a row; each case deletes and reinserts
    // BA_CONFIGNOTIFICACAOEMAIL for itself.
    Abrir(nullptr);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Configurar(caso.secao_email.empty() ? "CertificadoCA = " + test::Certificados().ca + "\n"
                                            : caso.secao_email);
        const test::ConfigSmtp config = caso.config ? caso.config() : test::ConfigSmtp{};
        auto& sink = Servidor(caso.servidor);
        const size_t antes = sink.Quantidade();
        // The DELETE always runs. The INSERT is appended only when the case has a config, so the
        // last case leaves the table empty.
        Executar("DELETE FROM BA_CONFIGNOTIFICACAOEMAIL;" +
                 (caso.config ? test::SqlConfig(config) : std::string()));

        const std::string saida = Capturado(&conn, caso.anexo, caso.destino);
        EXPECT_TRUE(saida.starts_with("capturado: " + kCamadaBO + caso.erro)) << saida;
        EXPECT_EQ(saida.find(test::kSenha), std::string::npos) << saida;
        EXPECT_EQ(saida.find("errada-Xy9"), std::string::npos) << saida;
        // The sink's message count is unchanged, so no failure delivered anything.
        EXPECT_EQ(sink.Quantidade(), antes);
    }
}

// The texts that point the administrator to the remedy.
TEST_F(FalhasTest, MessagesNameTheSettingThatHelps) {
    Abrir(ConfigDe(Modo::StartTls, 2));
    // The section has no CertificadoCA, so the StartTls server's certificate fails verification.
    // The message must name the settings file's path and the option that turns checking off.
    Configurar("TempoLimiteLeitura = 5\n");
    const std::string certificado = Capturado(&conn);
    EXPECT_NE(certificado.find("[Email] CertificadoCA de " + dir.file("quorvaneservice.ini")),
              std::string::npos)
        << certificado;
    EXPECT_NE(certificado.find("[Email] VerificarCertificado=não"), std::string::npos);

    // The way out for a private server, without its CA: checking turned off.
    Configurar("VerificarCertificado = não\n");
    // The same server and row now send successfully once verification is off.
    EXPECT_EQ(Capturado(&conn), "enviado\n");

    // The row is pointed at the mute server in mode 1 with a 1-second read time-out, so the
    // failure is a time-out naming both time-out settings.
    Executar("UPDATE BA_CONFIGNOTIFICACAOEMAIL SET PORTA = " +
             std::to_string(Servidor(Modo::Mudo).porta()) + ", SSL = 1");
    Configurar("TempoLimiteLeitura = 1\n");
    const std::string mudo = Capturado(&conn);
    EXPECT_NE(mudo.find("não respondeu no tempo limite"), std::string::npos) << mudo;
    EXPECT_NE(mudo.find("[Email] TempoLimiteConexao e TempoLimiteLeitura"), std::string::npos);

    // The row goes back to the StartTls server with a wrong password and the CA is trusted again,
    // so only authentication fails.
    Executar("UPDATE BA_CONFIGNOTIFICACAOEMAIL SET PORTA = " +
             std::to_string(Servidor(Modo::StartTls).porta()) + ", SSL = 2, SENHA = 'outra'");
    Configurar("CertificadoCA = " + test::Certificados().ca + "\n");
    const std::string senha = Capturado(&conn);
    EXPECT_NE(senha.find("recusou o usuário \"notificador\" ou a senha"), std::string::npos)
        << senha;
}

// Without a catch the run ends with the same message.
TEST_F(FalhasTest, UncaughtErrorEndsTheRunWithTheMessage) {
    Abrir(nullptr);
    const test::ExecucaoScript r =
        test::RodarPA("begin EnviarEmail('', 'a@loja.com.br', 'x', 'y', ''); end.", &conn);
    EXPECT_EQ(r.erro, kCamadaBO +
                          "Não há servidor SMTP configurado para a empresa 1 (tabela "
                          "BA_CONFIGNOTIFICACAOEMAIL)\r\nLinha: 1:7");
}

}  // namespace
}  // namespace qv
