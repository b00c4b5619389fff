#pragma once
// The module DAO of the general lookups: each call goes to the calling thread's DAO factory,
// so it runs on that thread's connection.
#include "data/compilador_dto.h"
#include "data/generic_layers.h"

namespace qv {

class TQor_CompiladorDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_CompiladorDAO)
    TQor_CompiladorDAO();

    bool VerificarExistenciaGenerator(TQor_CompiladorDTO* dto);
    bool BuscarValorGenerator(TQor_CompiladorDTO* dto);
    bool BuscarMaxSeqCount(TQor_CompiladorDTO* dto);
    bool BuscarEmpresaFisica(TQor_CompiladorDTO* dto);
};

}  // namespace qv
