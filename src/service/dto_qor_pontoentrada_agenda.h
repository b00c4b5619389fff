#pragma once
// One schedule row of an autonomous program (QOR_PONTOENTRADA_AGENDA). The timing fields
// keep the text exactly as stored ("*" or a number); they are read as numbers where used.
#include <cstdint>
#include <string>

#include "data/generic_layers.h"

namespace qv {

enum class TTipoAgenda : std::uint8_t {
    Agendado = 0,   // calendar: MES/DIA/DIASEMANA/HORA/MINUTO
    Periodico = 1,  // every HORA hours and MINUTO minutes
};

// "Agendado" or "Periodico".
const char* NomeTipoAgenda(TTipoAgenda tipo);

class TQor_PontoEntrada_AgendaDTO : public TQor_GenericDTO {
public:
    QV_CLASS_NAME(TQor_PontoEntrada_AgendaDTO)
    TQor_PontoEntrada_AgendaDTO() { FNome = "Qor_PontoEntrada_Agenda"; }
    const TTabelaPropriedades& Propriedades() const override;

    int PkPontoEntrada_Agenda() const { return FPkPontoEntrada_Agenda; }
    void SetPkPontoEntrada_Agenda(int v) { FPkPontoEntrada_Agenda = v; }
    int FkPontoEntrada() const { return FFkPontoEntrada; }
    void SetFkPontoEntrada(int v) { FFkPontoEntrada = v; }
    const std::string& Hora() const { return FHora; }
    void SetHora(const std::string& v) { FHora = v; }
    const std::string& Minuto() const { return FMinuto; }
    void SetMinuto(const std::string& v) { FMinuto = v; }
    const std::string& Mes() const { return FMes; }
    void SetMes(const std::string& v) { FMes = v; }
    const std::string& Dia() const { return FDia; }
    void SetDia(const std::string& v) { FDia = v; }
    const std::string& DiaSemana() const { return FDiaSemana; }
    void SetDiaSemana(const std::string& v) { FDiaSemana = v; }
    TTipoAgenda Tipo() const { return FTipo; }
    void SetTipo(TTipoAgenda v) { FTipo = v; }

    std::string CalcDsTipoAgenda() const { return NomeTipoAgenda(FTipo); }

private:
    int FPkPontoEntrada_Agenda = 0;
    int FFkPontoEntrada = 0;
    std::string FHora;
    std::string FMinuto;
    std::string FMes;
    std::string FDia;
    std::string FDiaSemana;
    TTipoAgenda FTipo = TTipoAgenda::Agendado;
};

}  // namespace qv
