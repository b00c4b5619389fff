/*
 * Maps a schedule type to its name; any value other than Periodico yields "Agendado".
 */
#include "service/dto_qor_pontoentrada_agenda.h"

namespace qv {

const char* NomeTipoAgenda(TTipoAgenda tipo) {
    return tipo == TTipoAgenda::Periodico ? "Periodico" : "Agendado";
}

}  // namespace qv
