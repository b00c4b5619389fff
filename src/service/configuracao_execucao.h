#pragma once
// What the service takes from its own settings file (quorvaneservice.ini beside the
// executable, or the file named by QUORVANE_INI; see TConfiguracaoServico). Every setting has
// a default, so the service runs without the file:
//
//   [Servico]
//   Instancia = erp-a                 ; name in the run claims and history (host:pid)
//   RetencaoHistoricoDias = 90        ; run history kept this many days (0: forever)
//   PrazoParadaSegundos = 0           ; after a stop request, running programs are asked to
//                                     ; stop after this long (0: wait for them, no limit)
//   InstanciaInativaSegundos = 60     ; an instance silent this long is taken for dead
//   SenhaBanco = ...                  ; the database password when -passdb is empty
//   [TempoMaximo]
//   010 = 1800                        ; seconds a run of program code 010 may take
//
// Read once, before threads start; read-only afterwards.
#include <memory>
#include <string>

#include "utils/configuracao_servico.h"

namespace qv {

class TConfiguracaoExecucao {
public:
    // Raises EConfiguracaoServico for a value of the wrong kind.
    explicit TConfiguracaoExecucao(
        std::shared_ptr<const TConfiguracaoServico> arquivo = TConfiguracaoServico::Atual());

    const std::string& Instancia() const { return FInstancia; }
    int RetencaoHistoricoDias() const { return FRetencaoHistoricoDias; }
    int PrazoParadaSegundos() const { return FPrazoParadaSegundos; }
    int InstanciaInativaSegundos() const { return FInstanciaInativaSegundos; }
    // Seconds a run of the program with this code may take; 0 without a limit.
    int TempoMaximoSegundos(const std::string& codigo) const;
    const TConfiguracaoServico& Arquivo() const { return *FArquivo; }

    // "<host name>:<process id>", the name of an instance without one in the settings.
    static std::string InstanciaPadrao();

private:
    std::shared_ptr<const TConfiguracaoServico> FArquivo;
    std::string FInstancia;
    int FRetencaoHistoricoDias = 90;
    int FPrazoParadaSegundos = 0;
    int FInstanciaInativaSegundos = 60;
};

// The database password: the one given on the command line; when that is empty, the
// environment variable QUORVANE_PASSDB; else [Servico] SenhaBanco of the settings file.
std::string SenhaBanco(const std::string& informada);

// A warning, in Portuguese, when the settings file holds a non-empty SenhaBanco and any user
// of the machine may read it (naming the file and the fix, chmod 0640); empty otherwise.
std::string AvisoSenhaExposta();

// Overwrites, in the process's own argument list, the value after every "-passdb", so that
// other users of the machine no longer read it in the process list. Call after the arguments
// have been copied (SetProcessArguments).
void OcultarSenhaNaLinhaDeComando(int argc, char** argv);

}  // namespace qv
