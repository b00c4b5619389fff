#pragma once
// The service's settings, all from the command line:
//   -pathdb <path> -userdb <user> -passdb <password> -reloadtime <minutes> [-logfile <name>]
// Each TParametros reads and validates the process's argument list afresh.
#include <string>

#include "service/generic_object.h"

namespace qv {

class TParametros : public TGenericObject {
public:
    // Raises EParametros (which prints the usage text) for an invalid command line.
    TParametros();
    const char* ClassName() const override { return "TParametros"; }

    const std::string& PathDb() const { return FPathDb; }
    const std::string& UserDb() const { return FUserDb; }
    const std::string& PassDb() const { return FPassDb; }
    const std::string& LogFile() const { return FLogFile; }
    // Every argument joined by one blank, as received (password included).
    const std::string& Parametros() const { return FParametros; }
    // The same text with the password value masked, fit for the log.
    std::string ParametrosMascarados() const;
    int ReloadTime() const { return GetReloadTime(); }

    // Number of 5-second passes between two task reloads; a reload interval that is not an
    // integer counts as 2 minutes.
    int GetReloadTime() const;

    static constexpr const char* kMascaraSenha = "******";

private:
    void ValidarSintaxe() const;
    void Buscar();

    std::string FPathDb, FUserDb, FPassDb, FReloadTime, FLogFile, FParametros;
    std::string FParametrosMascarados;
};

}  // namespace qv
