#pragma once
// The SQL of the general lookups: generators, sequence counters and the physical company.
// Each takes a TQor_CompiladorDTO and returns whether a row was found (see compilador_bo.h).
#include "data/compilador_dto.h"
#include "data/firebird_dao.h"

namespace qv {

class TQor_CompiladorFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_CompiladorFirebirdDAO)

    bool VerificarExistenciaGenerator(TQor_CompiladorDTO* dto);
    bool BuscarValorGenerator(TQor_CompiladorDTO* dto);
    bool BuscarMaxSeqCount(TQor_CompiladorDTO* dto);
    bool BuscarEmpresaFisica(TQor_CompiladorDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarCompiladorFirebirdDAO();

// Whether a name can be put into SQL as it is: a plain Firebird identifier (a letter, then
// letters, digits, '_' or '$', at most 31 characters).
bool IdentificadorSimples(const std::string& nome);

}  // namespace qv
