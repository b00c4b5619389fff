#pragma once
// The module DAO of the e-mail configuration: it names the operation and the calling thread's
// DAO factory runs TQor_EmailFirebirdDAO's SQL on that thread's connection.
#include <memory>

#include "data/generic_layers.h"

namespace qv {

class TQor_EmailDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_EmailDAO)
    TQor_EmailDAO();
    // The unopened query of the configuration row of the record's CdEmpresa; the caller
    // owns it.
    std::unique_ptr<TSQLQuery> BuscarConfigEmail(TQor_GenericDTO* Dto);
};

}  // namespace qv
