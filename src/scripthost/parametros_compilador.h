#pragma once
// The report object scripts hold: the report's input parameters, found by name, and (with the
// report output) the requests to print it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/generic_layers.h"
#include "db/sql_connection.h"
#include "scripthost/parametros_entrada.h"
#include "scripthost/reflexao.h"

namespace qv {

class TQor_ParametrosCompilador : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQor_ParametrosCompilador)
    static const TClasseInfo& Classe();

    TQor_ParametrosCompilador() = default;
    // Frees the parameter records when DestruirInstancias is set.
    ~TQor_ParametrosCompilador() override;
    TQor_ParametrosCompilador(const TQor_ParametrosCompilador&) = delete;
    TQor_ParametrosCompilador& operator=(const TQor_ParametrosCompilador&) = delete;

    // The records in the order of the report's parameter rows; not owned by the list itself.
    std::vector<TQor_ParametroDTO*>& ListaParametros() { return FListaParametros; }
    int32_t PkRelatorioImprimir() const { return FPkRelatorioImprimir; }
    void SetPkRelatorioImprimir(int32_t v) { FPkRelatorioImprimir = v; }
    TSQLConnection* Connection() const { return FConnection; }
    void SetConnection(TSQLConnection* v) { FConnection = v; }
    bool DestruirInstancias() const { return FDestruirInstancias; }
    void SetDestruirInstancias(bool v) { FDestruirInstancias = v; }

    // The first record whose name matches without regard to case; TQor_ExceptionCompilador
    // "Parâmetro não encontrado: %s." otherwise.
    TQor_ParametroDTO* Nome(const std::string& NomeParametro);

    // Output of the report: with the layout's own printer settings, on the default printer,
    // or as a PDF file. The parameter records are lent to the run and stay this object's.
    void Imprimir();
    void ImprimirImpressoraPadrao();
    void GerarPDF(const std::string& CaminhoPDF);

    // What runs a report for output, given its filled input record. The reports layer
    // installs it at start-up (before threads run); without it output raises.
    using TSaidaRelatorio = std::function<void(TQor_ParametrosEntradaDTO&)>;
    static void DefinirSaidaRelatorio(TSaidaRelatorio saida);

private:
    void ImprimirGenerico(TSaida ASaida, const std::string& ACaminhoSaida);

    std::vector<TQor_ParametroDTO*> FListaParametros;
    int32_t FPkRelatorioImprimir = 0;
    TSQLConnection* FConnection = nullptr;  // not owned
    bool FDestruirInstancias = true;
};

}  // namespace qv

QV_CLASSE_SCRIPT(qv::TQor_ParametrosCompilador, qv::TQor_ParametrosCompilador::Classe);
