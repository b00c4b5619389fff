#include "data/firebird_dao.h"

namespace qv {

namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

std::string TQor_FirebirdDAO::InstrucaoCodigoDescricao(const std::string& tabela) {
    size_t u = tabela.find('_');
    std::string stem = Trim(u == std::string::npos ? tabela : tabela.substr(u + 1));
    return "  " + tabela + ".CD" + stem + "||' - '||" + tabela + ".DS" + stem + "  ";
}

}  // namespace qv
