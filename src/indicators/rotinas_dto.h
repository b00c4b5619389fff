#pragma once
// The records of the panel routines: an ERP user's image (the logo shown on panels) and an
// indicator panel found by its code. Both are named "Qor_Rotinas", so the DAO factory takes
// their SQL from TQor_RotinasFirebirdDAO.
#include <string>

#include "data/generic_layers.h"

namespace qv {

class TQor_RotinasDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_RotinasDTO)
    TQor_RotinasDTO() { FNome = "Qor_Rotinas"; }
    const TTabelaPropriedades& Propriedades() const override;

    // The image bytes found for the user.
    std::string& Logo() { return FLogo; }
    const std::string& Logo() const { return FLogo; }
    // Its file extension (".png", ".jpg"...), which tells whether the bytes are an image.
    const std::string& Extensao_Logo() const { return FExtensao_Logo; }
    void SetExtensao_Logo(const std::string& v) { FExtensao_Logo = v; }
    int PkUsuarioLogado() const { return FPkUsuarioLogado; }
    void SetPkUsuarioLogado(int v) { FPkUsuarioLogado = v; }

private:
    std::string FLogo;
    std::string FExtensao_Logo;
    int FPkUsuarioLogado = 0;
};

class TQor_PainelIndicadorDto : public TQor_RotinasDTO {
public:
    QV_CLASS_NAME(TQor_PainelIndicadorDto)
    const TTabelaPropriedades& Propriedades() const override;

    const std::string& CdPainelIndicador() const { return FCdPainelIndicador; }
    void SetCdPainelIndicador(const std::string& v) { FCdPainelIndicador = v; }
    // Filled by BuscarPkPainelIndicador; 0 while the panel is not found.
    int PkPainelIndicador() const { return FPkPainelIndicador; }
    void SetPkPainelIndicador(int v) { FPkPainelIndicador = v; }

private:
    std::string FCdPainelIndicador;
    int FPkPainelIndicador = 0;
};

}  // namespace qv
