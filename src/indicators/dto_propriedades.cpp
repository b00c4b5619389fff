// Property tables of the indicator and panel records, for Carregar: the column names of the
// queries that fill them.
#include "indicators/indicador_config_dto.h"
#include "indicators/indicador_dto.h"
#include "indicators/rotinas_dto.h"

namespace qv {

const TTabelaPropriedades& TQor_RotinasDTO::Propriedades() const {
    using T = TQor_RotinasDTO;
    static const TTabelaPropriedades tabela =
        Estender(TQor_GenericDTO::Propriedades(),
                 {
                     PropriedadeStream<T>("Logo", &T::Logo),
                     PropriedadeTexto("Extensao_Logo", &T::SetExtensao_Logo),
                     PropriedadeInteiro("PkUsuarioLogado", &T::SetPkUsuarioLogado),
                 });
    return tabela;
}

const TTabelaPropriedades& TQor_PainelIndicadorDto::Propriedades() const {
    using T = TQor_PainelIndicadorDto;
    static const TTabelaPropriedades tabela =
        Estender(TQor_RotinasDTO::Propriedades(),
                 {
                     PropriedadeTexto("CdPainelIndicador", &T::SetCdPainelIndicador),
                     PropriedadeInteiro("PkPainelIndicador", &T::SetPkPainelIndicador),
                 });
    return tabela;
}

const TTabelaPropriedades& TQOR_IndicadorDTO::Propriedades() const {
    using T = TQOR_IndicadorDTO;
    static const TTabelaPropriedades tabela = Estender(
        TQor_GenericDTO::Propriedades(),
        {
            PropriedadeInteiro("PkIndicador", &T::SetPkIndicador),
            PropriedadeTexto("Indicador_Nome", &T::SetIndicador_Nome),
            PropriedadeEnumerado("TpOrigem", &T::SetTpOrigem, "TTpOrigem", {"PainelIndicador"}),
            PropriedadeInteiro("PkOrigem", &T::SetPkOrigem),
            PropriedadeReal("DtSistema", &T::SetDtSistema, "TDateTime"),
            PropriedadeInteiro("Indicador_Empresa", &T::SetIndicador_Empresa),
            PropriedadeTexto("Status", &T::SetStatus),
            PropriedadeInteiro("CdEmpresa", &T::SetCdEmpresa),
        });
    return tabela;
}

const TTabelaPropriedades& TQOR_Indicador_ConfigDTO::Propriedades() const {
    using T = TQOR_Indicador_ConfigDTO;
    static const TTabelaPropriedades tabela =
        Estender(TQor_GenericDTO::Propriedades(),
                 {
                     PropriedadeInteiro("PkIndicador_Config", &T::SetPkIndicador_Config),
                     PropriedadeInteiro("FkIndicador", &T::SetFkIndicador),
                     PropriedadeTexto("Propriedade", &T::SetPropriedade),
                     PropriedadeTexto("Valor", &T::SetValor),
                     PropriedadeTexto("Status", &T::SetStatus),
                     PropriedadeInteiro("CdEmpresa", &T::SetCdEmpresa),
                 });
    return tabela;
}

}  // namespace qv
