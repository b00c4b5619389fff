#pragma once
// Base of every database-specific DAO for Firebird. Such classes hold the SQL of one record
// kind; the DAO factory creates one per call, gives it the connection and calls one of its
// published methods by name (see factory_dao.h).
#include <string>

#include "data/generic_layers.h"

namespace qv {

class TQor_FirebirdDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_FirebirdDAO)

    // "  T.CDSTEM||' - '||T.DSSTEM  " where STEM is the table name after its first
    // underscore (the whole name when it has none), trimmed.
    static std::string InstrucaoCodigoDescricao(const std::string& tabela);
};

}  // namespace qv
