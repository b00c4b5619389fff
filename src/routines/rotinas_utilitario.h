#pragma once
// Dataset routines of scripts (thin wrappers over TQor_CDSUtils) and the other routines that
// belong to no family of their own. Datasets returned by CDSCriar, CDSDistinct and
// CDSGerarClone belong to the caller; a clone shares its records with its origin and must be
// freed before, or together with, it.
#include <string>

#include "dataset/variant.h"
#include "scripthost/rotinas_registro.h"
#include "utils/cds_utils.h"

namespace qv {

class TSQLQuery;
class TClientDataSet;
class TQor_ParametrosCompilador;
class TPicture;
class TQor_Indicador;

class TQor_Rotinas_Utilitario : public TQor_Rotinas_Generico {
public:
    QV_CLASS_NAME(TQor_Rotinas_Utilitario)
    static const TClasseInfo& Classe();

    void CDSAdicionarIndice(TClientDataSet* ClientDataSet, const std::string& NomeIndice,
                            bool DestruirIndice) const;
    void CDSCopiar(TClientDataSet* ClientOrigem, TClientDataSet* ClientDestino) const;
    void CDSFiltrar(TClientDataSet* ClientDataSet, const std::string& Filtro) const;
    // ClientDestino receives a new clone cursor of ClientOrigem (nil for a nil or closed one).
    void CDSGerarClone(TClientDataSet* ClientOrigem, TClientDataSet*& ClientDestino) const;
    void CDSLimpar(TClientDataSet* ClientDataSet) const;
    void CDSUnirQuery(TClientDataSet* ClientDataSet, TSQLQuery* Query) const;
    int CDSRetornarProximaSequencia(TClientDataSet* ClientDataSet, const std::string& Campo) const;
    std::string CDSRetornarValores(TClientDataSet* ClientDataSet, const std::string& Campo,
                                   const std::string& Separador, const std::string& Filtro) const;
    TClientDataSet* CDSDistinct(TClientDataSet* CLientDataSet, const std::string& Campo,
                                const std::string& Filtro) const;
    void CDSAplicarValorCampo(TClientDataSet* CLientDataSet, const std::string& Campo,
                              const std::string& Valor, const std::string& Filtro) const;
    TClientDataSet* CDSCriar() const;
    double CDSSomarCampo(TClientDataSet* ClientDataSet, const std::string& Expressao,
                         const std::string& Filtro) const;
    std::string CDSGerarHTML(TClientDataSet* ClientDataSet) const;
    void CDSAdicionarCDS(TClientDataSet* ClientDataSetOrigem, TClientDataSet* ClientDataSetDestino,
                         const std::string& Filtro, bool CriarColunas) const;
    void CDSAdicionarRegistro(TClientDataSet* ClientDataSetOrigem,
                              TClientDataSet* ClientDataSetDestino, bool Inserir) const;
    // Exact, case-sensitive locate; on success the cursor is on the record found.
    bool CDSLocalizarRegistro(TClientDataSet* ClientDataSet, const std::string& CampoChave,
                              const Variant& ValorChave) const;
    void CDSCopiarColunas(TClientDataSet* ClientDataSetOrigem,
                          TClientDataSet* ClientDataSetDestino) const;
    void ReproduzirSom(const std::string& CaminhoSom) const;
    // E-mail through the physical company's SMTP server (rotinas_utilitario_email.cpp).
    void EnviarEmail(const std::string& EmailResposta, const std::string& EmailDestino,
                     const std::string& Assunto, const std::string& Texto,
                     const std::string& Anexo) const;
    void EnviarEmail_AnexoComHTML(const std::string& EmailResposta, const std::string& EmailDestino,
                                  const std::string& Assunto, const std::string& Texto,
                                  const std::string& Anexo) const;
    // The report object of the report with that code, its parameters listed and empty; the
    // script owns it. (rotinas_relatorio.cpp)
    TQor_ParametrosCompilador* CriarRelatorio(const std::string& CdRelatorio) const;

    // Indicator panels (bodies in rotinas_utilitario_indicador.cpp).
    // Publishes an indicator on a panel; the handle belongs to the script.
    TQor_Indicador* GravarQorIndicador(const std::string& Descricao,
                                       const std::string& CdPainelIndicador, int EmpresaIndicador,
                                       int EmpresaLogada) const;
    // Loads the image of user PkUsuarioLogado into the picture; without one the picture stays
    // as it was. CdEmpresaLogada takes no part in the look-up.
    void BuscarImagemLogoEmpresa(TPicture* ImagemRetorno, int CdEmpresaLogada,
                                 int PkUsuarioLogado) const;
    // The panel's data in a new dataset owned by the script (empty for an unknown panel).
    TClientDataSet* CarregarPainelIndicador(const std::string& CdPainel) const;
};

void RegistrarRotinasUtilitario();

}  // namespace qv

QV_ENUMERADO_SCRIPT(qv::TTipoCampo, "TTipoCampo", "tpString", "tpInteger", "tpFloat", "tpDate");
