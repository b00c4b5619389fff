/*
 * Creates the script host's singleton registries at start-up, registering the standalone-program
 * container class before the caller's routines, and destroys them at shutdown, compiler registry
 * first.
 */
#include "script/host/inicializacao.h"

#include "script/host/compilador_registro.h"
#include "script/host/programa_autonomo.h"
#include "script/host/rotinas_registro.h"

namespace qv {

void RegistrarInicializacao(const std::function<void()>& registrarRotinas) {
    TQor_ProgramaAutonomo_Registro::GetInstancia()->Registrar(&TQor_ProgramaAutonomo_Container::Classe());
    TQor_Rotinas_Registrar::GetInstancia();
    TQor_Compilador_Registro::GetInstancia();
    // An empty std::function registers no extra routines.
    if (registrarRotinas) registrarRotinas();
}

void FinalizarRegistros() {
    TQor_Compilador_Registro::DestruirInstancia();
    TQor_Rotinas_Registrar::DestruirInstancia();
    TQor_ProgramaAutonomo_Registro::DestruirInstancia();
    TQor_Compilador_ListaContainer::DestruirInstancia();
}

}  // namespace qv
