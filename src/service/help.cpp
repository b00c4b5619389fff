/*
 * Composes the usage text from the running executable's name and writes it to standard output. It
 * flushes at once so the text appears before whatever the caller prints next.
 */
#include "service/help.h"

#include <cstdio>

#include "platform/paths.h"

namespace qv {

// Both usage lines share the required options; the second adds the optional -logfile.
std::string THelp::Texto(const std::string& exe) {
    const std::string base =
        exe + " -pathdb \"caminho\" -userdb usuario -passdb senha -reloadtime tempo";
    std::string t;
    t += "\n";
    t += "Uso: \n";
    t += "     " + base + "\n";
    t += "     " + base + " -logfile \"caminho\"\n";
    t += "\n";
    t += "  -pathdb       Caminho do banco de dados do Quorvane.\n";
    t += "  -userdb       Usuário do banco de dados do Quorvane.\n";
    t += "  -passdb       Senha do usuário do banco de dados do Quorvane.\n";
    t += "  -reloadtime   Ciclo do tempo em minutos que irá conectar no banco e recarregar as "
         "tarefas\n";
    t += "  -logfile      Caminho onde será salvo o log gerado por este aplicativo (este "
         "parâmetro é opcional).\n";
    t += "\n";
    return t;
}

void THelp::Escrever() const {
    const std::string text = Texto(ExecutableName());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace qv
