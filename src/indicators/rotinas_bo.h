#pragma once
// The panel routines' business object: forwards to TQor_RotinasDAO (see rotinas_dao.h for
// what each operation gives).
#include <memory>

#include "indicators/rotinas_dao.h"

namespace qv {

class TQor_RotinasBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_RotinasBO)
    TQor_RotinasBO() : RotinasDAO(std::make_unique<TQor_RotinasDAO>()) {}

    bool BuscarImagemGrVendas(TQor_RotinasDTO* d) { return RotinasDAO->BuscarImagemGrVendas(d); }
    std::unique_ptr<TSQLQuery> BuscarSqlPainelIndicador(TQor_PainelIndicadorDto* d) {
        return RotinasDAO->BuscarSqlPainelIndicador(d);
    }
    bool BuscarPkPainelIndicador(TQor_PainelIndicadorDto* d) {
        return RotinasDAO->BuscarPkPainelIndicador(d);
    }

    std::unique_ptr<TQor_RotinasDAO> RotinasDAO;
};

}  // namespace qv
