#include "reports/relatorio_container.h"

#include "scripthost/classes_padrao.h"
#include "scripthost/parametros_entrada.h"

namespace qv {

const TClasseContainer& TQor_Relatorio_Container::Classe() {
    static const TClasseContainer info{"TQor_Relatorio_Container",
                                       &TQor_Compilador_Container::Classe(),
                                       [] { return new TQor_Relatorio_Container(); }};
    return info;
}

void TQor_Relatorio_CarregarContainer::Carregar(TQor_Compilador_Container* Compilador_Container) {
    Guard("Carregar", [&] {
        Compilador_Container->SetTipoCompilador(TTipoCompilador::RelatorioDinamico);
        TQor_Compilador_CarregarContainer::Carregar(Compilador_Container);
    });
}

void TQor_Relatorio_CarregarContainer::CarregarListaClassesPadrao(
    std::vector<std::unique_ptr<TQor_Classe>>& ListaClasses) {
    Guard("CarregarListaClassesPadrao", [&] {
        for (const TClasseInfo* c :
             {&ClasseTSQLQuery(), &ClasseTClientDataSet(), &TQor_ParametroDTO::Classe()}) {
            auto e = std::make_unique<TQor_Classe>();
            e->FTipo = c;
            ListaClasses.push_back(std::move(e));
        }
    });
}

void TQor_Relatorio_CarregarContainer::CarregarClasses(
    TQor_Compilador_Container* Compilador_Container) {
    Guard("CarregarClasses", [&] {
        std::vector<std::unique_ptr<TQor_Classe>> lista;
        CarregarListaClassesPadrao(lista);
        for (auto& e : lista) Compilador_Container->AdicionarClasse(e->FTipo);
    });
}

void TQor_Relatorio_CarregarContainer::CarregarObjetos(TQor_Compilador_Container*) {}

void TQor_Relatorio_CarregarContainer::CarregarEnumerados(
    TQor_Compilador_Container* Compilador_Container) {
    auto e = std::make_unique<TQor_Enumerado>();
    e->FNome = "TFieldType";
    e->FValores = ValoresTFieldType();
    Compilador_Container->ListaEnumerados().push_back(std::move(e));
}

void TQor_RelatorioCompiladorUtils::Carregar(TQor_Compilador_Container* Compilador_Container) {
    Guard("Carregar", [&] {
        TQor_Relatorio_CarregarContainer carregar;
        carregar.Carregar(Compilador_Container);
    });
}

void TQor_RelatorioCompiladorUtils::Compilar(TQor_Compilador_Container* Compilador_Container) {
    Guard("Compilar", [&] {
        if (Compilador_Container) Carregar(Compilador_Container);
        TQor_CompiladorUtils::Compilar(Compilador_Container);
    });
}

void TQor_RelatorioCompiladorUtils::Executar(TQor_Compilador_Container* Compilador_Container,
                                             bool ValidarStatus) {
    TQor_CompiladorUtils::Executar(Compilador_Container, ValidarStatus);
}

}  // namespace qv
