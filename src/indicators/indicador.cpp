#include "indicators/indicador.h"

#include "data/factory_dao.h"
#include "indicators/indicador_bo.h"
#include "indicators/indicador_config_bo.h"
#include "indicators/rotinas_bo.h"
#include "utils/mensagem.h"

namespace qv {

namespace {

// The thread's transaction for a unit of work: the one the connection already holds (the
// script's, which decides its end), or one begun here that Confirmar commits and that is
// rolled back when the work leaves without it.
class TTransacaoDaPublicacao {
public:
    TTransacaoDaPublicacao() : FFactory(TQor_FactoryDAO::GetInstancia()) {
        FPropria = !FFactory->VerificarTransacao();
        if (FPropria) FFactory->IniciarTransacao();
    }
    ~TTransacaoDaPublicacao() {
        if (!FPropria) return;
        try {
            FFactory->FinalizarTransacao(false);
        } catch (const Exception& e) {
            // the error that brought us here is what the caller must see
            TQor_SaidaMensagem::Escrever(
                "Publicação de indicador: falha ao desfazer a transação: " + e.Message());
        }
    }
    TTransacaoDaPublicacao(const TTransacaoDaPublicacao&) = delete;
    TTransacaoDaPublicacao& operator=(const TTransacaoDaPublicacao&) = delete;

    void Confirmar() {
        if (!FPropria) return;
        FPropria = false;
        FFactory->FinalizarTransacao(true);
    }

private:
    TQor_FactoryDAO* FFactory;
    bool FPropria = false;
};

}  // namespace

std::unique_ptr<TQor_Indicador> TQor_Indicador::GravarQorIndicador(
    const std::string& Descricao, const std::string& CdPainelIndicador, int EmpresaIndicador,
    int EmpresaLogada) {
    auto resultado = std::make_unique<TQor_Indicador>();
    TQor_PainelIndicadorDto painel;
    TQor_RotinasBO rotinasBO;
    TQOR_IndicadorDTO indicador;
    TQOR_IndicadorBO indicadorBO;
    TQOR_Indicador_ConfigDTO config;
    TQOR_Indicador_ConfigBO configBO;

    painel.SetCdPainelIndicador(CdPainelIndicador);
    rotinasBO.BuscarPkPainelIndicador(&painel);  // no panel: key 0

    indicador.SetIndicador_Nome(Descricao);
    indicador.SetStatus("A");
    indicador.SetCdEmpresa(EmpresaLogada);
    indicador.SetTpOrigem(TTpOrigem::PainelIndicador);
    indicador.SetPkOrigem(painel.PkPainelIndicador());
    indicador.SetIndicador_Empresa(EmpresaIndicador);

    TTransacaoDaPublicacao transacao;
    indicadorBO.BuscarPkOrigem(&indicador);  // first publication: key 0, nothing to delete
    config.SetFkIndicador(indicador.PkIndicador());
    configBO.Excluir(&config);
    indicadorBO.Excluir(&indicador);
    indicador.SetPkIndicador(0);
    indicadorBO.Gravar(&indicador);
    transacao.Confirmar();

    resultado->FPkQorIndicador = indicador.PkIndicador();
    resultado->FCdEmpresaLogada = EmpresaLogada;
    return resultado;
}

TQor_Indicador* TQor_Indicador::GravarQorIndicadorConfig(const std::string& Propriedade,
                                                         const std::string& Valor) {
    return Guard("GravarQorIndicadorConfig", [&] {
        TQOR_Indicador_ConfigDTO config;
        TQOR_Indicador_ConfigBO configBO;
        config.SetFkIndicador(FPkQorIndicador);
        config.SetPropriedade(Propriedade);
        config.SetValor(Valor);
        config.SetStatus("A");
        config.SetCdEmpresa(FCdEmpresaLogada);
        configBO.Gravar(&config);
        return this;
    });
}

const TClasseInfo& TQor_Indicador::Classe() {
    using C = TQor_Indicador;
    static const TClasseInfo info = [] {
        TClasseInfo i = TDeclaracaoClasse<C>("TQor_Indicador", nullptr)
                            .Prop<int32_t>(
                                "PkQorIndicador", +[](C& c) { return c.PkQorIndicador(); })
                            .Prop<int32_t>(
                                "CdEmpresaLogada", +[](C& c) { return c.CdEmpresaLogada(); })
                            .Construir();
        // Written by hand: the method returns this very class, whose table is still being
        // built here (a deduced entry would ask for it and recurse).
        TMetodoInfo m;
        m.nome = "GravarQorIndicadorConfig";
        for (const char* nome : {"Propriedade", "Valor"}) {
            TParametroInfo p;
            p.nome = nome;
            p.tipo = "string";
            m.parametros.push_back(p);
        }
        m.tipoRetorno = "TQor_Indicador";
        m.classeRetorno = &info;
        m.resultadoDoScript = false;  // the same handle: the script already owns it
        m.invocar = [](void* objeto, std::vector<script::Value>& args) {
            if (args.size() < 2) throw EInvalidCast("GravarQorIndicadorConfig: faltam parâmetros");
            C* r = static_cast<C*>(objeto)->GravarQorIndicadorConfig(conversao::ParaTexto(args[0]),
                                                                     conversao::ParaTexto(args[1]));
            return conversao::DeObjeto(r, info);
        };
        i.metodosProprios.push_back(std::move(m));
        return i;
    }();
    return info;
}

}  // namespace qv
