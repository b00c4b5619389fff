#include "scripthost/parametros_compilador.h"

#include "platform/format.h"

namespace qv {

TQor_ParametrosCompilador::~TQor_ParametrosCompilador() {
    if (FDestruirInstancias)
        for (TQor_ParametroDTO* p : FListaParametros) {
            TTabelaHandles::EsquecerObjeto(p);
            delete p;
        }
}

TQor_ParametroDTO* TQor_ParametrosCompilador::Nome(const std::string& NomeParametro) {
    for (TQor_ParametroDTO* p : FListaParametros)
        if (p && SameText(p->Parametro(), NomeParametro)) return p;
    throw TQor_ExceptionCompilador("Parâmetro não encontrado: " + NomeParametro + ".");
}

namespace {
TQor_ParametrosCompilador::TSaidaRelatorio& SaidaRelatorio() {
    // Set once at start-up, read afterwards.
    static TQor_ParametrosCompilador::TSaidaRelatorio saida;
    return saida;
}
}  // namespace

void TQor_ParametrosCompilador::DefinirSaidaRelatorio(TSaidaRelatorio saida) {
    SaidaRelatorio() = std::move(saida);
}

void TQor_ParametrosCompilador::ImprimirGenerico(TSaida ASaida, const std::string& ACaminhoSaida) {
    Guard("ImprimirGenerico", [&] {
        if (!SaidaRelatorio())
            throw TQor_ExceptionCompilador(
                "A saída de relatórios não está disponível neste programa.");
        TQor_ParametrosEntradaDTO entrada;
        entrada.SetConexaoBanco(FConnection);
        entrada.SetPkRelatorioDinamico(FPkRelatorioImprimir);
        entrada.SetSaida(ASaida);
        entrada.SetCaminhoSaida(ACaminhoSaida);
        // Lent, not given: the input record lets go of them on every path.
        struct Devolver {
            TQor_ParametrosEntradaDTO& e;
            ~Devolver() {
                for (auto& p : e.ListaParametros()) (void)p.release();
            }
        } devolver{entrada};
        for (TQor_ParametroDTO* p : FListaParametros)
            entrada.ListaParametros().push_back(std::unique_ptr<TQor_ParametroDTO>(p));
        SaidaRelatorio()(entrada);
    });
}

void TQor_ParametrosCompilador::Imprimir() { ImprimirGenerico(TSaida::Padrao, ""); }

void TQor_ParametrosCompilador::ImprimirImpressoraPadrao() {
    ImprimirGenerico(TSaida::ImpressoraPadrao, "");
}

void TQor_ParametrosCompilador::GerarPDF(const std::string& CaminhoPDF) {
    ImprimirGenerico(TSaida::Pdf, CaminhoPDF);
}

const TClasseInfo& TQor_ParametrosCompilador::Classe() {
    using C = TQor_ParametrosCompilador;
    static const TClasseInfo info = [] {
        TMetodoInfo criar;
        criar.nome = "Create";
        criar.tipoMetodo = TTipoMetodo::Constructor;
        criar.invocar = [](void*, std::vector<script::Value>&) { return script::Value::Int(0); };
        return TDeclaracaoClasse<C>("TQor_ParametrosCompilador", nullptr)
            .Prop<int32_t>(
                "PkRelatorioImprimir", +[](C& c) { return c.PkRelatorioImprimir(); },
                +[](C& c, int32_t v) { c.SetPkRelatorioImprimir(v); })
            .Prop<bool>(
                "DestruirInstancias", +[](C& c) { return c.DestruirInstancias(); },
                +[](C& c, bool v) { c.SetDestruirInstancias(v); })
            .Metodo("Nome", &C::Nome, {"NomeParametro"}, TOpcoesMetodo().Emprestado())
            .Metodo("Imprimir", &C::Imprimir, {})
            .Metodo("ImprimirImpressoraPadrao", &C::ImprimirImpressoraPadrao, {})
            .Metodo("GerarPDF", &C::GerarPDF, {"CaminhoPDF"})
            .MetodoManual(std::move(criar))
            .Construir();
    }();
    return info;
}

}  // namespace qv
