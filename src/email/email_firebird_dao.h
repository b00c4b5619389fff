#pragma once
// The SQL of the e-mail configuration. Reached through the DAO factory only.
#include <memory>

#include "data/firebird_dao.h"
#include "email/email_dto.h"

namespace qv {

class TQor_EmailFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_EmailFirebirdDAO)
    // Unopened query: PKCONFIGNOTIFICACAOEMAIL, ENDERECOSMTP, USUARIO, SENHA, EMITENTE,
    // PORTA, SSL, PRIORIDADE of the row whose CDEMPRESA is the record's CdEmpresa.
    std::unique_ptr<TSQLQuery> BuscarConfigEmail(TQor_EmailDTO* Dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarEmailFirebirdDAO();

}  // namespace qv
