/*
 * Builds the notification page by joining fixed template rows, each one padded to 80 characters by
 * Linha. The caller's heading, message and site are inserted between these rows unchanged and
 * unpadded.
 */
#include "email/pagina_email.h"

#include <initializer_list>

#include "platform/encoding.h"

namespace qv {
namespace {

constexpr size_t kLargura = 80;

// `indent` spaces and the markup, padded with spaces to 80 characters (not bytes).
std::string Linha(int indent, const std::string& markup) {
    std::string s(static_cast<size_t>(indent), ' ');
    s += markup;
    // Width is counted with Utf8Length, so an accented letter counts once: indent 2 with "<head>"
    // makes 8 characters and gets 72 spaces; a row of 80 or more is left as it is, not cut.
    size_t largura = Utf8Length(s);
    if (largura < kLargura) s.append(kLargura - largura, ' ');
    return s;
}

std::string Linhas(std::initializer_list<std::pair<int, std::string>> linhas) {
    std::string s;
    // Rows are joined with no separator, in the order given.
    for (const auto& [indent, markup] : linhas) s += Linha(indent, markup);
    return s;
}

}  // namespace

std::string MontarPaginaEmail(const std::string& cabecalho, const std::string& mensagem,
                              const std::string& site) {
    std::string p = Linhas({
        {0, R"(<html xmlns="http://www.w3.org/1999/xhtml">)"},
        {2, "<head>"},
        {4, R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1" />)"},
        {4, "<title>Kelmar Tecnologia da Informação</title>"},
        {2, R"(<body style="font-size: 9pt; font-family: arial, verdana, sans-serif;">)"},
        {4, R"(<div id="geral">)"},
        {6, R"(<div id="cabecalho">)"},
    });
    // The heading and message go in raw, with no padding or escaping, so any HTML in them becomes
    // markup of the page.
    p += cabecalho;
    p += Linhas({{6, "</div>"}, {6, R"(<div id="Mensagem">)"}});
    p += mensagem;
    p += Linhas({
        {6, "</div>"},
        {6, R"(<div id="Rodape">)"},
        {8, "<hr>"},
        {8, R"(<b><font size="2">Email automático ERP Quorvane &reg;.</font></b>)"},
        {8, "<br>"},
        {8, R"(<b><font size ="1">Kelmar Tecnologia da Informação</font></b>)"},
        {8, "-"},
        {8, R"(<font size ="1">)" + site + "</font>"},
        {6, "</div>"},
        {4, "</div>"},
        {2, "</body>"},
        {0, "</html>"},
    });
    return p;
}

}  // namespace qv
