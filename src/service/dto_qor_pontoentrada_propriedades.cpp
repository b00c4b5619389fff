// Property tables of the program and schedule records, for Carregar.
#include "service/dto_qor_pontoentrada.h"
#include "service/dto_qor_pontoentrada_agenda.h"

namespace qv {

// Built once, on the first call, by extending the generic record's table with these four setters,
// so Carregar can fill a program record by property name; every later call returns the same static
// table.
const TTabelaPropriedades& TQor_PontoEntradaDTO::Propriedades() const {
    static const TTabelaPropriedades tabela =
        Estender(TQor_GenericDTO::Propriedades(),
                 {
                     PropriedadeInteiro("PkPontoEntrada", &TQor_PontoEntradaDTO::SetPkPontoEntrada),
                     PropriedadeTexto("DsPontoEntrada", &TQor_PontoEntradaDTO::SetDsPontoEntrada),
                     PropriedadeTexto("Codigo_Fonte", &TQor_PontoEntradaDTO::SetCodigo_Fonte),
                     PropriedadeTexto("CdPontoEntrada", &TQor_PontoEntradaDTO::SetCdPontoEntrada),
                 });
    return tabela;
}

// Same pattern for schedule rows. Tipo is filled through an enumerated property whose names are
// listed in the order of the enum's values, Agendado for 0 and Periodico for 1, so the two must
// change together.
const TTabelaPropriedades& TQor_PontoEntrada_AgendaDTO::Propriedades() const {
    using T = TQor_PontoEntrada_AgendaDTO;
    static const TTabelaPropriedades tabela = Estender(
        TQor_GenericDTO::Propriedades(),
        {
            PropriedadeInteiro("PkPontoEntrada_Agenda", &T::SetPkPontoEntrada_Agenda),
            PropriedadeInteiro("FkPontoEntrada", &T::SetFkPontoEntrada),
            PropriedadeTexto("Hora", &T::SetHora),
            PropriedadeTexto("Minuto", &T::SetMinuto),
            PropriedadeTexto("Mes", &T::SetMes),
            PropriedadeTexto("Dia", &T::SetDia),
            PropriedadeTexto("DiaSemana", &T::SetDiaSemana),
            PropriedadeEnumerado("Tipo", &T::SetTipo, "TTipoAgenda", {"Agendado", "Periodico"}),
        });
    return tabela;
}

}  // namespace qv
