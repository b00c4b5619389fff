#pragma once
// An indicator published on a source (an indicator panel) for a company.
#include <string>

#include "data/generic_layers.h"
#include "platform/datetime.h"

namespace qv {

// The kind of source an indicator belongs to.
enum class TTpOrigem { PainelIndicador = 0 };

class TQOR_IndicadorDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQOR_IndicadorDTO)
    TQOR_IndicadorDTO() { FNome = "QOR_Indicador"; }
    const TTabelaPropriedades& Propriedades() const override;

    // 0 for an indicator not stored yet.
    int PkIndicador() const { return FPkIndicador; }
    void SetPkIndicador(int v) { FPkIndicador = v; }
    const std::string& Indicador_Nome() const { return FIndicador_Nome; }
    void SetIndicador_Nome(const std::string& v) { FIndicador_Nome = v; }
    TTpOrigem TpOrigem() const { return FTpOrigem; }
    void SetTpOrigem(TTpOrigem v) { FTpOrigem = v; }
    // Key of the source: the panel's key.
    int PkOrigem() const { return FPkOrigem; }
    void SetPkOrigem(int v) { FPkOrigem = v; }
    // When the indicator was stored; 0 lets the database stamp it.
    TDateTime DtSistema() const { return FDtSistema; }
    void SetDtSistema(TDateTime v) { FDtSistema = v; }
    // The company whose figures the indicator shows.
    int Indicador_Empresa() const { return FIndicador_Empresa; }
    void SetIndicador_Empresa(int v) { FIndicador_Empresa = v; }
    const std::string& Status() const { return FStatus; }
    void SetStatus(const std::string& v) { FStatus = v; }
    // The company of the user who publishes it.
    int CdEmpresa() const { return FCdEmpresa; }
    void SetCdEmpresa(int v) { FCdEmpresa = v; }

private:
    int FPkIndicador = 0;
    std::string FIndicador_Nome;
    TTpOrigem FTpOrigem = TTpOrigem::PainelIndicador;
    int FPkOrigem = 0;
    TDateTime FDtSistema = 0;
    int FIndicador_Empresa = 0;
    std::string FStatus;
    int FCdEmpresa = 0;
};

}  // namespace qv
