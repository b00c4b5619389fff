/*
 * Builds the message for a rejected command line, printing the usage text as a side effect of
 * constructing the exception.
 */
#include "service/exceptions.h"

#include "service/help.h"

namespace qv {

EParametros::EParametros(const std::string& detalhe) : EServiceGeneric(MensagemComUso(detalhe)) {}

std::string EParametros::MensagemComUso(const std::string& detalhe) {
    THelp().Escrever();
    return "Os parâmetros informados estão inválidos:\r\n" + detalhe;
}

}  // namespace qv
