#pragma once
// The service's own exceptions. The schedule loop logs messages of this family unchanged,
// without the class name.
#include <string>

#include "platform/exception.h"

namespace qv {

class EServiceGeneric : public Exception {
public:
    explicit EServiceGeneric(const std::string& message) : Exception(message) {}
    const char* ClassName() const override { return "EServiceGeneric"; }
};

// A rejected command line. Constructing it prints the usage text to standard output, so
// whoever catches it only has to print the message.
class EParametros : public EServiceGeneric {
public:
    explicit EParametros(const std::string& detalhe);
    const char* ClassName() const override { return "EParametros"; }

private:
    static std::string MensagemComUso(const std::string& detalhe);
};

// An autonomous program's script failed to compile or run.
class ECompilador : public EServiceGeneric {
public:
    explicit ECompilador(const std::string& detalhe)
        : EServiceGeneric("Ocorreu um erro ao compilar o código-fonte!\r\nErro: " + detalhe) {}
    const char* ClassName() const override { return "ECompilador"; }
};

// A run asked to stop (maximum time, the service stopping) that ended without an error of
// its own: the script caught the cancellation or finished before it noticed the request.
class EExecucaoInterrompida : public EServiceGeneric {
public:
    EExecucaoInterrompida() : EServiceGeneric("Execução interrompida a pedido") {}
    const char* ClassName() const override { return "EExecucaoInterrompida"; }
};

}  // namespace qv
