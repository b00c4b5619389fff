/*
 * Constructing the DAO registers the Firebird class first, so the factory can find
 * "BuscarConfigEmail" by name when asked.
 */
#include "email/email_dao.h"

#include "data/factory_dao.h"
#include "email/email_firebird_dao.h"

namespace qv {

TQor_EmailDAO::TQor_EmailDAO() { RegistrarEmailFirebirdDAO(); }

std::unique_ptr<TSQLQuery> TQor_EmailDAO::BuscarConfigEmail(TQor_GenericDTO* Dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscaQuery(Dto, "BuscarConfigEmail");
}

}  // namespace qv
