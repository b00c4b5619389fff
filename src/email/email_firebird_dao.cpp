/*
 * Holds the Firebird SQL that reads a company's e-mail configuration and registers it with the DAO
 * registry under its operation name, where the factory finds it.
 */
#include "email/email_firebird_dao.h"

#include <mutex>

#include "data/factory_dao.h"

namespace qv {

std::unique_ptr<TSQLQuery> TQor_EmailFirebirdDAO::BuscarConfigEmail(TQor_EmailDTO* Dto) {
    // The query is built inside Guard, named after the operation; it is only prepared and its
    // parameter bound, never opened here.
    return Guard("BuscarConfigEmail", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(
            "SELECT BA_CONFIGNOTIFICACAOEMAIL.PKCONFIGNOTIFICACAOEMAIL, "
            "BA_CONFIGNOTIFICACAOEMAIL.ENDERECOSMTP, BA_CONFIGNOTIFICACAOEMAIL.USUARIO, "
            "BA_CONFIGNOTIFICACAOEMAIL.SENHA, BA_CONFIGNOTIFICACAOEMAIL.EMITENTE, "
            "BA_CONFIGNOTIFICACAOEMAIL.PORTA, BA_CONFIGNOTIFICACAOEMAIL.SSL, "
            "BA_CONFIGNOTIFICACAOEMAIL.PRIORIDADE");
        q->SQL().Add("FROM BA_CONFIGNOTIFICACAOEMAIL");
        q->SQL().Add("WHERE BA_CONFIGNOTIFICACAOEMAIL.CDEMPRESA = :CDEMPRESA");
        q->ParamByName("CDEMPRESA").AsInteger(Dto->CdEmpresa());
        return q;
    });
}

void RegistrarEmailFirebirdDAO() {
    // call_once keeps a single registration even when several TQor_EmailDAO are constructed at
    // once on different threads.
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQor_EmailFirebirdDAO;
        // Maps the name "BuscarConfigEmail", which TQor_EmailDAO passes to the factory, to this
        // class's method.
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>(
            "TQor_EmailFirebirdDAO", {{"BuscarConfigEmail", &C::BuscarConfigEmail}}));
    });
}

}  // namespace qv
