#pragma once
// The routine classes of the library in their start-up order, which decides which routine a
// script reaches when two classes offer one of the same name (the earlier one).

namespace qv {

void RegistrarRotinasBiblioteca();

}  // namespace qv
