/*
 * Hardens the process at start. It turns off dumpability, registers a copy of argv in which null
 * entries become empty strings, and only then blanks the password in argv, so the copy still holds
 * it.
 */
#include "service/protecao_processo.h"

#include <sys/prctl.h>

#include "platform/process_args.h"
#include "service/configuracao_execucao.h"

namespace qv {

std::vector<std::string> ProtegerProcesso(int argc, char** argv) {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    std::vector<std::string> argumentos;
    for (int i = 0; i < argc; ++i) argumentos.emplace_back(argv[i] ? argv[i] : "");
    SetProcessArguments(argumentos);
    OcultarSenhaNaLinhaDeComando(argc, argv);
    return argumentos;
}

}  // namespace qv
