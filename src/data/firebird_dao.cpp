#include "data/firebird_dao.h"

#include "platform/text.h"

namespace qv {

std::string TQor_FirebirdDAO::InstrucaoCodigoDescricao(const std::string& tabela) {
    size_t u = tabela.find('_');
    std::string stem = Trim(u == std::string::npos ? tabela : tabela.substr(u + 1));
    return "  " + tabela + ".CD" + stem + "||' - '||" + tabela + ".DS" + stem + "  ";
}

}  // namespace qv
