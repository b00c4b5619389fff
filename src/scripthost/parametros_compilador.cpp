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
            .MetodoManual(std::move(criar))
            .Construir();
    }();
    return info;
}

}  // namespace qv
