// The indicator-panel routines of TQor_Rotinas_Utilitario: publishing an indicator, loading a
// panel's data and loading a user's logo into a picture.
#include "dataset/client_dataset.h"
#include "indicators/indicador.h"
#include "indicators/rotinas_bo.h"
#include "routines/rotinas_utilitario.h"
#include "utils/arquivo_utils.h"
#include "utils/cds_utils.h"
#include "utils/picture.h"

namespace qv {

namespace {

// The original error of a layered message (the text after its "Erro: " line); the whole
// message when it has no frame.
std::string ErroOriginal(const std::string& mensagem) {
    const std::string marca = "\r\nErro: ";
    const size_t pos = mensagem.find(marca);
    return pos == std::string::npos ? mensagem : mensagem.substr(pos + marca.size());
}

}  // namespace

TQor_Indicador* TQor_Rotinas_Utilitario::GravarQorIndicador(const std::string& Descricao,
                                                            const std::string& CdPainelIndicador,
                                                            int EmpresaIndicador,
                                                            int EmpresaLogada) const {
    return TQor_Indicador::GravarQorIndicador(Descricao, CdPainelIndicador, EmpresaIndicador,
                                              EmpresaLogada)
        .release();
}

void TQor_Rotinas_Utilitario::BuscarImagemLogoEmpresa(TPicture* ImagemRetorno,
                                                      int /*CdEmpresaLogada*/,
                                                      int PkUsuarioLogado) const {
    TQor_RotinasBO bo;
    TQor_RotinasDTO usuario;
    TQor_ArquivoUtils arquivo;
    usuario.SetPkUsuarioLogado(PkUsuarioLogado);
    if (bo.BuscarImagemGrVendas(&usuario))
        arquivo.CarregarImagemStream(usuario.Logo(), usuario.Extensao_Logo(),
                                     ImagemRetorno ? ImagemRetorno->Bitmap() : nullptr);
}

TClientDataSet* TQor_Rotinas_Utilitario::CarregarPainelIndicador(
    const std::string& CdPainel) const {
    return Guard("CarregarPainelIndicador", [&] {
        auto resultado = std::make_unique<TClientDataSet>();
        TQor_PainelIndicadorDto painel;
        TQor_RotinasBO bo;
        TQor_CDSUtils cds;
        painel.SetCdPainelIndicador(CdPainel);
        std::unique_ptr<TSQLQuery> query = bo.BuscarSqlPainelIndicador(&painel);
        try {
            cds.UnirQueryCDS(resultado.get(), query.release(), true, true);
        } catch (const Exception& e) {
            // the panel's own SQL failed: say which panel, under this routine
            throw TQor_ExceptionCompilador(MensagemCamada(
                LayerName(), ClassName(), "CarregarPainelIndicador",
                "Painel de indicadores \"" + CdPainel + "\": " + ErroOriginal(e.what())));
        }
        return resultado.release();
    });
}

}  // namespace qv
