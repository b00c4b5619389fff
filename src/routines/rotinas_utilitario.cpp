#include "routines/rotinas_utilitario.h"

#include "dataset/client_dataset.h"
#include "indicators/indicador.h"
#include "scripthost/classes_imagem.h"
#include "scripthost/classes_padrao.h"
#include "scripthost/parametros_compilador.h"
#include "utils/arquivo_utils.h"
#include "utils/cds_utils.h"
#include "utils/mensagem.h"

namespace qv {

void TQor_Rotinas_Utilitario::CDSAdicionarIndice(TClientDataSet* ClientDataSet,
                                                 const std::string& NomeIndice,
                                                 bool DestruirIndice) const {
    Guard("CDSAdicionarIndice",
          [&] { TQor_CDSUtils().AdicionarIndice(ClientDataSet, NomeIndice, DestruirIndice); });
}

void TQor_Rotinas_Utilitario::CDSCopiar(TClientDataSet* ClientOrigem,
                                        TClientDataSet* ClientDestino) const {
    Guard("CDSCopiar", [&] { TQor_CDSUtils().CopiarCDS(ClientOrigem, ClientDestino, "", ""); });
}

void TQor_Rotinas_Utilitario::CDSFiltrar(TClientDataSet* ClientDataSet,
                                         const std::string& Filtro) const {
    Guard("CDSFiltrar", [&] { TQor_CDSUtils().FiltrarCDS(ClientDataSet, Filtro); });
}

void TQor_Rotinas_Utilitario::CDSGerarClone(TClientDataSet* ClientOrigem,
                                            TClientDataSet*& ClientDestino) const {
    Guard("CDSGerarClone", [&] {
        ClientDestino =
            TQor_CDSUtils().GerarClone(ClientOrigem, true, false, false, false).release();
    });
}

void TQor_Rotinas_Utilitario::CDSLimpar(TClientDataSet* ClientDataSet) const {
    Guard("CDSLimpar", [&] { TQor_CDSUtils().LimparCDS(ClientDataSet, false); });
}

void TQor_Rotinas_Utilitario::CDSUnirQuery(TClientDataSet* ClientDataSet, TSQLQuery* Query) const {
    Guard("CDSUnirQuery",
          [&] { TQor_CDSUtils().UnirQueryCDS(ClientDataSet, Query, false, false); });
}

int TQor_Rotinas_Utilitario::CDSRetornarProximaSequencia(TClientDataSet* ClientDataSet,
                                                         const std::string& Campo) const {
    return Guard("CDSRetornarProximaSequencia",
                 [&] { return TQor_CDSUtils().RetornarProximaSequencia(ClientDataSet, Campo); });
}

std::string TQor_Rotinas_Utilitario::CDSRetornarValores(TClientDataSet* ClientDataSet,
                                                        const std::string& Campo,
                                                        const std::string& Separador,
                                                        const std::string& Filtro) const {
    return Guard("CDSRetornarValores", [&] {
        return TQor_CDSUtils().RetornaValoresDistinct(ClientDataSet, Campo, Separador, Filtro,
                                                      true);
    });
}

TClientDataSet* TQor_Rotinas_Utilitario::CDSDistinct(TClientDataSet* CLientDataSet,
                                                     const std::string& Campo,
                                                     const std::string& Filtro) const {
    return Guard("CDSDistinct", [&] {
        return TQor_CDSUtils()
            .Distinct(CLientDataSet, Campo, Filtro, "", "", 4, tpString)
            .release();
    });
}

void TQor_Rotinas_Utilitario::CDSAplicarValorCampo(TClientDataSet* CLientDataSet,
                                                   const std::string& Campo,
                                                   const std::string& Valor,
                                                   const std::string& Filtro) const {
    Guard("CDSAplicarValorCampo", [&] {
        TQor_CDSUtils().AplicarValorCampo(CLientDataSet, Campo, Variant(Valor), Filtro, false);
    });
}

TClientDataSet* TQor_Rotinas_Utilitario::CDSCriar() const { return new TClientDataSet(); }

double TQor_Rotinas_Utilitario::CDSSomarCampo(TClientDataSet* ClientDataSet,
                                              const std::string& Expressao,
                                              const std::string& Filtro) const {
    return Guard("CDSSomarCampo",
                 [&] { return TQor_CDSUtils().AggDouble(ClientDataSet, Expressao, Filtro); });
}

std::string TQor_Rotinas_Utilitario::CDSGerarHTML(TClientDataSet* ClientDataSet) const {
    return Guard("CDSGerarHTML", [&] { return TQor_CDSUtils().CDSGerarHTML(ClientDataSet); });
}

void TQor_Rotinas_Utilitario::CDSAdicionarCDS(TClientDataSet* ClientDataSetOrigem,
                                              TClientDataSet* ClientDataSetDestino,
                                              const std::string& Filtro, bool CriarColunas) const {
    Guard("CDSAdicionarCDS", [&] {
        TQor_CDSUtils().AppendCDS_CDS(ClientDataSetOrigem, ClientDataSetDestino, false, false,
                                      Filtro, CriarColunas, 1, 0);
    });
}

void TQor_Rotinas_Utilitario::CDSAdicionarRegistro(TClientDataSet* ClientDataSetOrigem,
                                                   TClientDataSet* ClientDataSetDestino,
                                                   bool Inserir) const {
    Guard("CDSAdicionarRegistro", [&] {
        TQor_CDSUtils().AppendRecordCDS(ClientDataSetOrigem, ClientDataSetDestino, Inserir, false);
    });
}

bool TQor_Rotinas_Utilitario::CDSLocalizarRegistro(TClientDataSet* ClientDataSet,
                                                   const std::string& CampoChave,
                                                   const Variant& ValorChave) const {
    if (ClientDataSet == nullptr) throw EDatabaseError("ClientDataSet não informado");
    return ClientDataSet->Locate(CampoChave, ValorChave);
}

void TQor_Rotinas_Utilitario::CDSCopiarColunas(TClientDataSet* ClientDataSetOrigem,
                                               TClientDataSet* ClientDataSetDestino) const {
    Guard("CDSCopiarColunas", [&] {
        TQor_CDSUtils().AppendMetaDataCDS(ClientDataSetOrigem, ClientDataSetDestino, true, true);
    });
}

void TQor_Rotinas_Utilitario::ReproduzirSom(const std::string& CaminhoSom) const {
    Guard("ReproduzirSom", [&] {
        TQor_ArquivoUtils([](const std::string& m) {
            TQor_SaidaMensagem::Escrever(m);
        }).ReproduzirArquivoSom(CaminhoSom);
    });
}

const TClasseInfo& TQor_Rotinas_Utilitario::Classe() {
    using C = TQor_Rotinas_Utilitario;
    const unsigned pa = TAtributo_Rotina_PontoEntrada, rel = TAtributo_Rotina_Relatorio,
                   ide = TAtributo_Rotina_IDE;
    static const TClasseInfo info =
        TDeclaracaoClasse<C>("TQor_Rotinas_Utilitario", &TQor_Rotinas_Generico::Classe())
            .Ancestral<TQor_Rotinas_Generico>()
            .Metodo("CDSAdicionarIndice", &C::CDSAdicionarIndice,
                    {"ClientDataSet", "NomeIndice", "DestruirIndice"}, {pa | ide})
            .Metodo("CDSCopiar", &C::CDSCopiar, {"ClientOrigem", "ClientDestino"}, {pa | rel | ide})
            .Metodo("CDSFiltrar", &C::CDSFiltrar, {"ClientDataSet", "Filtro"}, {pa | rel | ide})
            .Metodo("CDSGerarClone", &C::CDSGerarClone,
                    {"ClientOrigem", P("ClientDestino", TModoParametro::Out)}, {pa | ide})
            .Metodo("CDSLimpar", &C::CDSLimpar, {"ClientDataSet"}, {pa | rel | ide})
            .Metodo("CDSUnirQuery", &C::CDSUnirQuery, {"ClientDataSet", "Query"}, {pa | rel | ide})
            .Metodo("CDSRetornarProximaSequencia", &C::CDSRetornarProximaSequencia,
                    {"ClientDataSet", "Campo"}, {pa | ide})
            .Metodo("CDSRetornarValores", &C::CDSRetornarValores,
                    {"ClientDataSet", "Campo", "Separador", "Filtro"}, {pa | ide})
            .Metodo("CDSDistinct", &C::CDSDistinct, {"CLientDataSet", "Campo", "Filtro"},
                    TOpcoesMetodo(pa | rel | ide).Enumerado<TTipoCampo>())
            .Metodo("CDSAplicarValorCampo", &C::CDSAplicarValorCampo,
                    {"CLientDataSet", "Campo", "Valor", "Filtro"}, {pa | rel | ide})
            .Metodo("CDSCriar", &C::CDSCriar, {}, {pa | rel | ide})
            .Metodo("CDSSomarCampo", &C::CDSSomarCampo, {"ClientDataSet", "Expressao", "Filtro"},
                    {pa | rel | ide})
            .Metodo("CDSGerarHTML", &C::CDSGerarHTML, {"ClientDataSet"}, {pa})
            .Metodo("CDSAdicionarCDS", &C::CDSAdicionarCDS,
                    {"ClientDataSetOrigem", "ClientDataSetDestino", "Filtro", "CriarColunas"},
                    {pa | rel | ide})
            .Metodo("CDSAdicionarRegistro", &C::CDSAdicionarRegistro,
                    {"ClientDataSetOrigem", "ClientDataSetDestino", "Inserir"}, {pa | rel | ide})
            .Metodo("CDSLocalizarRegistro", &C::CDSLocalizarRegistro,
                    {"ClientDataSet", "CampoChave", P("ValorChave", TModoParametro::Const)},
                    {pa | rel | ide})
            .Metodo("CDSCopiarColunas", &C::CDSCopiarColunas,
                    {"ClientDataSetOrigem", "ClientDataSetDestino"}, {pa | rel | ide})
            .Metodo("ReproduzirSom", &C::ReproduzirSom, {"CaminhoSom"}, {pa})
            .Metodo("EnviarEmail", &C::EnviarEmail,
                    {"EmailResposta", "EmailDestino", "Assunto", "Texto", "Anexo"}, {pa | ide})
            .Metodo("EnviarEmail_AnexoComHTML", &C::EnviarEmail_AnexoComHTML,
                    {"EmailResposta", "EmailDestino", "Assunto", "Texto", "Anexo"}, {pa | ide})
            .Metodo("CriarRelatorio", &C::CriarRelatorio, {"CdRelatorio"}, {pa | ide})
            .Metodo("GravarQorIndicador", &C::GravarQorIndicador,
                    {"Descricao", "CdPainelIndicador", "EmpresaIndicador", "EmpresaLogada"}, {pa})
            .Metodo("BuscarImagemLogoEmpresa", &C::BuscarImagemLogoEmpresa,
                    {"ImagemRetorno", "CdEmpresaLogada", "PkUsuarioLogado"}, {pa | rel})
            .Metodo("CarregarPainelIndicador", &C::CarregarPainelIndicador, {"CdPainel"}, {pa})
            .Construir();
    return info;
}

void RegistrarRotinasUtilitario() {
    TQor_Rotinas_Registrar::GetInstancia()->Registrar(&TQor_Rotinas_Utilitario::Classe());
}

}  // namespace qv
