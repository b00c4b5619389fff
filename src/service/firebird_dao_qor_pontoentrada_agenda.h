#pragma once
// The SQL that reads a program's active schedule rows. Reached through the DAO factory only.
#include <memory>

#include "data/firebird_dao.h"
#include "service/dto_qor_pontoentrada_agenda.h"

namespace qv {

class TQor_PontoEntrada_AgendaFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_PontoEntrada_AgendaFirebirdDAO)
    // Unopened query: PKPONTOENTRADA_AGENDA, TIPO, MES, DIA, DIASEMANA, HORA, MINUTO of the
    // rows of program dto->FkPontoEntrada() with STATUS 'A', in the database's order.
    std::unique_ptr<TSQLQuery> BuscarLista(TQor_PontoEntrada_AgendaDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarPontoEntrada_AgendaFirebirdDAO();

}  // namespace qv
