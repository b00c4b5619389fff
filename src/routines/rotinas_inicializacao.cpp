#include "routines/rotinas_inicializacao.h"

#include "reports/relatorio_dinamico_bo.h"
#include "routines/rotinas_arquivo.h"
#include "routines/rotinas_conexao.h"
#include "routines/rotinas_matematica.h"
#include "routines/rotinas_padrao_pascal.h"
#include "routines/rotinas_texto.h"
#include "routines/rotinas_utilitario.h"

namespace qv {

void RegistrarRotinasBiblioteca() {
    RegistrarRotinasArquivo();
    RegistrarRotinasConexao();
    RegistrarRotinasPadraoPascal();
    RegistrarRotinasUtilitario();
    RegistrarRotinasTexto();
    RegistrarRotinasMatematica();
    RegistrarSaidaRelatorios();
}

}  // namespace qv
