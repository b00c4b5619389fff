// Messages as the SMTP server receives them: the HTML page byte for byte, the attachment's
// bytes and name, the addresses of every security mode, priorities, body models and one
// message per attachment of the list overload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "email/email_bo.h"
#include "email/email_fixture.h"
#include "platform/paths.h"
#include "routines/rotinas_script.h"

namespace qv {
namespace {

using test::Cabecalho;
using test::ConfigDe;
using test::Conteudo;
using test::Servidor;
using Modo = test::SmtpSink::Modo;
using nlohmann::json;

// One row of the page: indent, markup and the spaces that pad the row as stored (before its
// accented letters became entities) to 80 characters; `quebra` puts the CR LF that the break
// insertion adds after the row's closing tag.
std::string Linha(int indent, const std::string& markup, int espacos = -1, bool quebra = false) {
    if (espacos < 0) espacos = 80 - indent - static_cast<int>(markup.size());
    return std::string(indent, ' ') + markup + (quebra ? "\r\n" : "") + std::string(espacos, ' ');
}
std::string Quebra(int indent, const std::string& markup) {
    return Linha(indent, markup, -1, true);
}

// The page around `cabecalho` and `mensagem` (both as they come out: ISO 8859-1 bytes, breaks
// inserted), as the message's body lines, each ending in CR LF.
std::string Pagina(const std::string& cabecalho, const std::string& mensagem) {
    return Linha(0, R"(<html xmlns="http://www.w3.org/1999/xhtml">)") + Linha(2, "<head>") +
           Linha(4,
                 R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1" />)") +
           Linha(4, "<title>Kelmar Tecnologia da Informa&ccedil;&atilde;o</title>", 30) +
           Linha(2, R"(<body style="font-size: 9pt; font-family: arial, verdana, sans-serif;">)") +
           Linha(4, R"(<div id="geral">)") + Linha(6, R"(<div id="cabecalho">)") + cabecalho +
           Quebra(6, "</div>") + Linha(6, R"(<div id="Mensagem">)") + mensagem +
           Quebra(6, "</div>") + Linha(6, R"(<div id="Rodape">)") + Linha(8, "<hr>") +
           Linha(8, R"(<b><font size="2">Email autom&aacute;tico ERP Quorvane &reg;.</font></b>)",
                 7) +
           Quebra(8, "<br>") +
           Linha(8,
                 R"(<b><font size ="1">Kelmar Tecnologia da Informa&ccedil;&atilde;o</font></b>)",
                 11) +
           Linha(8, "-") + Linha(8, R"(<font size ="1">www.kelmar.com.br</font>)") +
           Quebra(6, "</div>") + Quebra(4, "</div>") + Linha(2, "</body>") + Linha(0, "</html>") +
           "\r\n";
}

// What survives an 8-bit-hostile relay: 7-bit bytes, CR LF line ends, short lines.
void ExpectSeteBits(const json& m) {
    EXPECT_FALSE(m["eight_bit"].get<bool>());
    EXPECT_EQ(m["bare_lf"].get<int>(), 0);
    EXPECT_LE(m["max_line"].get<int>(), 998);
}

class EnvioTest : public test::EmailTest {};

// The notification without attachment: the page with the company's heading, accented letters
// as entities, a capital BR tag broken after, a character outside ISO 8859-1 as a reference;
// addresses parsed as lists; the configured priority; a subject encoded for the wire.
TEST_F(EnvioTest, PageWithoutAttachmentOverStartTls) {
    test::ConfigSmtp c = ConfigDe(Modo::StartTls, 2);
    c.prioridade = 4;
    Abrir(c);
    auto& sink = Servidor(Modo::StartTls);
    const size_t antes = sink.Quantidade();

    const test::ExecucaoScript r = test::RodarPA(R"(begin
  EnviarEmail(' resposta@loja.com.br ', 'Gerência <gerencia@loja.com.br>, fiscal@loja.com.br',
    '  Relatório diário — vendas  ', '<p>Preço médio<BR>Müller: 10 €</p>', '');
  WriteLn('enviado');
end.)",
                                                 &conn);
    ASSERT_EQ(r.erro, "");
    EXPECT_EQ(r.saida, "enviado\n");
    const json m = sink.Esperar(1, antes)[0];

    EXPECT_EQ(m["envelope_from"], "erp@loja.com.br");
    EXPECT_EQ(m["envelope_rcpt"], json({"gerencia@loja.com.br", "fiscal@loja.com.br"}));
    EXPECT_EQ(m["from"], json::parse(R"([["ERP Quorvane", "erp@loja.com.br"]])"));
    EXPECT_EQ(m["to"], json::parse(R"([["Gerência", "gerencia@loja.com.br"],
                                       ["", "fiscal@loja.com.br"]])"));
    EXPECT_EQ(m["reply-to"], json::parse(R"([["", "resposta@loja.com.br"]])"));
    EXPECT_EQ(m["cc"], nullptr);
    EXPECT_EQ(Cabecalho(m, "Subject"), "Relatório diário — vendas");
    EXPECT_EQ(Cabecalho(m, "X-Priority"), "1 (Highest)");
    EXPECT_EQ(Cabecalho(m, "Importance"), "high");
    EXPECT_NE(Cabecalho(m, "Date"), "");
    EXPECT_NE(Cabecalho(m, "Message-ID"), "");

    EXPECT_EQ(m["content_type"], "text/html");
    ASSERT_EQ(m["parts"].size(), 1u);
    EXPECT_EQ(m["parts"][0]["charset"], "iso-8859-1");
    EXPECT_EQ(m["parts"][0]["cte"], "quoted-printable");
    EXPECT_EQ(Conteudo(m, 0),
              Pagina("<b>Loja Exemplo</b> - Depto. Financeiro",
                     "<p>Pre&ccedil;o m&eacute;dio<br>\r\nM\xFCller: 10 &#8364;</p>"));
    ExpectSeteBits(m);
}

// With a file the text goes as it is, without the page, and the file keeps its bytes and its
// accented name; a path starting with "..\" is taken from the server folder. Both routines
// send the same message.
TEST_F(EnvioTest, AttachmentKeepsBytesAndNameAndBothRoutinesSendAlike) {
    Abrir(ConfigDe(Modo::Tls, 0));
    auto& sink = Servidor(Modo::Tls);
    const size_t antes = sink.Quantidade();
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "anexos");
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 % 256);
    test::WriteFile(dir.file("anexos/Relatório março.pdf"), bytes);
    SetExecutableDirForTesting(dir.file("bin"));

    const test::ExecucaoScript r = test::RodarPA(R"(var T: string;
begin
  T := '<p>Segue o relatório.</p>' + #10 + '<p>Att.</p>';
  EnviarEmail('', 'gerencia@loja.com.br', 'Relatório', T, '..\anexos\Relatório março.pdf');
  EnviarEmail_AnexoComHTML('', 'gerencia@loja.com.br', 'Relatório', T,
    '..\anexos\Relatório março.pdf');
end.)",
                                                 &conn);
    SetExecutableDirForTesting("");
    ASSERT_EQ(r.erro, "");
    const std::vector<json> ms = sink.Esperar(2, antes);
    ASSERT_EQ(ms.size(), 2u);
    for (const json& m : ms) {
        EXPECT_EQ(m["content_type"], "multipart/mixed");
        ASSERT_EQ(m["parts"].size(), 2u);
        EXPECT_EQ(m["parts"][0]["content_type"], "text/plain");
        EXPECT_EQ(Conteudo(m, 0), "<p>Segue o relatório.</p>\r\n<p>Att.</p>\r\n");
        EXPECT_EQ(m["parts"][1]["content_type"], "application/pdf");
        EXPECT_EQ(m["parts"][1]["disposition"], "attachment");
        EXPECT_EQ(m["parts"][1]["filename"], "Relatório março.pdf");
        EXPECT_EQ(m["parts"][1]["cte"], "base64");
        EXPECT_EQ(Conteudo(m, 1), bytes);
        ExpectSeteBits(m);
    }
    json a = ms[0], b = ms[1];
    // Date, Message-Id and the MIME boundary differ, and with them the sizes.
    for (json* m : {&a, &b})
        for (const char* k : {"headers", "raw_headers", "size", "max_line"}) m->erase(k);
    EXPECT_EQ(a, b);
    // The name is written as RFC 2231 asks.
    EXPECT_NE(sink.Bruta(antes).find("filename*="), std::string::npos) << sink.Bruta(antes);
}

// Sender, recipients, copies and reply-to in every security mode: address lists are read as
// mail software reads them; the blind copy reaches the envelope and no header.
TEST_F(EnvioTest, AddressListsInEverySecurityMode) {
    struct Caso {
        int ssl;
        Modo modo;
    };
    for (const Caso& caso :
         {Caso{0, Modo::Tls}, Caso{1, Modo::Plain}, Caso{2, Modo::StartTls}, Caso{3, Modo::Tls}}) {
        SCOPED_TRACE("modo " + std::to_string(caso.ssl));
        if (!conn.Connected()) Abrir(ConfigDe(Modo::Plain, 1));
        auto& sink = Servidor(caso.modo);
        const size_t antes = sink.Quantidade();
        TQor_EmailBO bo;
        std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(nullptr);
        dto->SetServidorPorta(sink.porta());
        dto->SetServidorSSL(caso.ssl);
        dto->SetDestinatario(" Loja Centro <centro@loja.com.br>, compras@loja.com.br ");
        dto->SetComCopia(" Zé Conceição <ze@loja.com.br>");
        dto->SetCopiaOculta("auditoria@loja.com.br");
        dto->SetEmailReposta("sac@loja.com.br");
        dto->SetAssunto("");
        dto->SetMensagem("oi");
        EXPECT_TRUE(bo.EnviarEmail(dto.get(), ""));
        const json m = sink.Esperar(1, antes)[0];
        EXPECT_EQ(m["envelope_from"], "erp@loja.com.br");
        EXPECT_EQ(m["envelope_rcpt"], json({"centro@loja.com.br", "compras@loja.com.br",
                                            "ze@loja.com.br", "auditoria@loja.com.br"}));
        EXPECT_EQ(m["to"], json::parse(R"([["Loja Centro", "centro@loja.com.br"],
                                           ["", "compras@loja.com.br"]])"));
        EXPECT_EQ(m["cc"], json::parse(R"([["Zé Conceição", "ze@loja.com.br"]])"));
        EXPECT_EQ(m["bcc"], nullptr);
        EXPECT_EQ(m["reply-to"], json::parse(R"([["", "sac@loja.com.br"]])"));
        // An empty subject still sends, with an empty Subject.
        EXPECT_EQ(Cabecalho(m, "Subject"), "");
        EXPECT_EQ(dto->Status(), "Carregando informações");
    }
}

// Priority 0..4 of the configuration as the usual headers; any other value leaves the normal
// priority, which writes none.
TEST_F(EnvioTest, PriorityHeaders) {
    Abrir(ConfigDe(Modo::Plain, 1));
    auto& sink = Servidor(Modo::Plain);
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> casos{
        {0, {"5 (Lowest)", "low"}}, {1, {"4 (Low)", "low"}},      {2, {"3 (Normal)", "normal"}},
        {3, {"2 (High)", "high"}},  {4, {"1 (Highest)", "high"}}, {7, {"", ""}},
    };
    for (const auto& [prioridade, esperado] : casos) {
        const size_t antes = sink.Quantidade();
        TQor_EmailBO bo;
        std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(nullptr);
        dto->SetPrioridade(prioridade);
        dto->SetDestinatario("a@loja.com.br");
        bo.EnviarEmail(dto.get(), "");
        const json m = sink.Esperar(1, antes)[0];
        EXPECT_EQ(Cabecalho(m, "X-Priority"), esperado.first) << prioridade;
        EXPECT_EQ(Cabecalho(m, "Importance"), esperado.second) << prioridade;
    }
}

// The body models of the record: the text as it is for plain text and for an empty model, one
// text part inside a multipart message, no body for an unknown model.
TEST_F(EnvioTest, BodyModels) {
    Abrir(ConfigDe(Modo::Plain, 1));
    auto& sink = Servidor(Modo::Plain);
    struct Caso {
        std::string modelo, tipo, corpo;
    };
    for (const Caso& caso : {Caso{"text/plain", "text/plain", "Olá\r\nmundo\r\n"},
                             Caso{"", "text/plain", "Olá\r\nmundo\r\n"},
                             Caso{" multipart ", "multipart/mixed", "Olá\r\nmundo\r\n"},
                             Caso{"OUTRO", "text/plain", ""}}) {
        const size_t antes = sink.Quantidade();
        TQor_EmailBO bo;
        std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(nullptr);
        dto->SetModelo(caso.modelo);
        dto->SetDestinatario("a@loja.com.br");
        dto->SetMensagem("Olá\nmundo");
        bo.EnviarEmail(dto.get(), "");
        const json m = sink.Esperar(1, antes)[0];
        EXPECT_EQ(m["content_type"], caso.tipo) << caso.modelo;
        ASSERT_EQ(m["parts"].size(), 1u);
        EXPECT_EQ(m["parts"][0]["content_type"], "text/plain");
        EXPECT_EQ(m["parts"][0]["charset"], "utf-8");
        EXPECT_EQ(Conteudo(m, 0), caso.corpo) << caso.modelo;
        ExpectSeteBits(m);
    }
}

// The record's list of files: one message per file, in order, each with that file alone; an
// empty list sends one message with the page.
TEST_F(EnvioTest, OneMessagePerAttachmentOfTheList) {
    Abrir(ConfigDe(Modo::StartTls, 2));
    auto& sink = Servidor(Modo::StartTls);
    test::WriteFile(dir.file("a.txt"), "primeiro");
    test::WriteFile(dir.file("b.csv"), "segundo;2");
    size_t antes = sink.Quantidade();
    TQor_EmailBO bo;
    const std::vector<std::string> anexos{dir.file("a.txt"), dir.file("b.csv")};
    std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(&anexos);
    EXPECT_EQ(dto->Anexos(), anexos);
    dto->SetDestinatario("a@loja.com.br");
    dto->SetMensagem("Arquivos do dia");
    EXPECT_TRUE(bo.EnviarEmail(dto.get()));
    const std::vector<json> ms = sink.Esperar(2, antes);
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0]["parts"][1]["filename"], "a.txt");
    EXPECT_EQ(Conteudo(ms[0], 1), "primeiro");
    EXPECT_EQ(ms[1]["parts"][1]["filename"], "b.csv");
    EXPECT_EQ(ms[1]["parts"][1]["content_type"], "text/csv");
    EXPECT_EQ(Conteudo(ms[1], 1), "segundo;2");
    for (const json& m : ms) EXPECT_EQ(Conteudo(m, 0), "Arquivos do dia\r\n");

    antes = sink.Quantidade();
    std::unique_ptr<TQor_EmailDTO> sem = bo.CarregarEmailDTO(nullptr);
    sem->SetDestinatario("a@loja.com.br");
    EXPECT_TRUE(bo.EnviarEmail(sem.get()));
    EXPECT_EQ(sink.Esperar(1, antes)[0]["content_type"], "text/html");
}

// A file's name cannot rewrite its part: a line break in it ended the part's headers, and the
// rest of the name became the attachment's content. Control characters go as '_', a name
// written on Windows (not UTF-8) is read as Windows-1252; the file's bytes arrive intact.
TEST_F(EnvioTest, AttachmentNameCannotRewriteThePart) {
    Abrir(ConfigDe(Modo::Plain, 1));
    auto& sink = Servidor(Modo::Plain);
    struct Caso {
        std::string arquivo, nome;
    };
    const std::vector<Caso> casos{
        {"Vendas\r\n\r\nTexto injetado.pdf", "Vendas____Texto injetado.pdf"},
        {"Aba\tfinal\x7F.csv", "Aba_final_.csv"},
        {"Relat\xF3rio mar\xE7o.txt", "Relatório março.txt"},
    };
    std::vector<std::string> anexos;
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 13 % 256);
    for (const Caso& c : casos) {
        anexos.push_back(dir.file(c.arquivo));
        test::WriteFile(anexos.back(), bytes + c.nome);
    }
    const size_t antes = sink.Quantidade();
    TQor_EmailBO bo;
    std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(&anexos);
    dto->SetDestinatario("a@loja.com.br");
    dto->SetMensagem("Arquivos do dia");
    EXPECT_TRUE(bo.EnviarEmail(dto.get()));
    const std::vector<json> ms = sink.Esperar(casos.size(), antes);
    ASSERT_EQ(ms.size(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        const json& m = ms[i];
        ASSERT_EQ(m["parts"].size(), 2u);
        EXPECT_EQ(Conteudo(m, 0), "Arquivos do dia\r\n");
        EXPECT_EQ(m["parts"][1]["disposition"], "attachment");
        EXPECT_EQ(m["parts"][1]["filename"], casos[i].nome);
        EXPECT_EQ(m["parts"][1]["cte"], "base64");
        EXPECT_EQ(Conteudo(m, 1), bytes + casos[i].nome);
        ExpectSeteBits(m);
    }
}

// Mode 3 on the submission port 587 speaks STARTTLS (on any other port implicit TLS, as the
// address test shows). Port 587 needs root to listen on.
TEST_F(EnvioTest, Mode3OnPort587UsesStartTls) {
    test::SmtpSink sink(Modo::StartTls, test::kUsuario, test::kSenha, 587);
    if (!sink.ativo()) GTEST_SKIP() << "port 587 is not available to this user";
    test::ConfigSmtp c;
    c.porta = 587;
    c.ssl = 3;
    Abrir(c);
    TQor_EmailBO bo;
    std::unique_ptr<TQor_EmailDTO> dto = bo.CarregarEmailDTO(nullptr);
    dto->SetDestinatario("a@loja.com.br");
    EXPECT_TRUE(bo.EnviarEmail(dto.get(), ""));
    EXPECT_EQ(sink.Esperar(1)[0]["envelope_rcpt"], json({"a@loja.com.br"}));
}

}  // namespace
}  // namespace qv
