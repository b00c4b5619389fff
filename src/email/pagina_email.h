#pragma once
// The fixed HTML page around a notification: the company's e-mail heading, the message (HTML
// allowed, inserted unchanged) and the maker's footer. Every row of the template is one line
// of text padded with spaces to 80 characters, and the rows follow each other without line
// breaks; the sender converts accented letters to entities and inserts the breaks.
#include <string>

namespace qv {

// The page as built, before entity conversion and break insertion. `site` is the web address
// shown in the footer.
std::string MontarPaginaEmail(const std::string& cabecalho, const std::string& mensagem,
                              const std::string& site);

}  // namespace qv
