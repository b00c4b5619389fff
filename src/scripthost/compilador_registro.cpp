#include "scripthost/compilador_registro.h"

namespace qv {

namespace {

TQor_ClasseCompilador_Container BuscarEm(const std::vector<TQor_ClasseCompilador_Container>& lista,
                                         const std::string& nome) {
    for (auto* c : lista)
        if (SameText(c->nome, nome)) return c;
    return nullptr;
}

std::vector<TQor_ClasseCompilador_Container> ListarEm(
    const std::vector<TQor_ClasseCompilador_Container>& lista, TTipoCompilador tipo) {
    static const char* const kPA = "TQor_ProgramaAutonomo_Container";
    std::vector<TQor_ClasseCompilador_Container> r;
    for (auto* c : lista) {
        if (!c->DerivaDe(TQor_Compilador_Container::Classe())) continue;
        bool pa = c->nome == kPA;
        if ((tipo == TTipoCompilador::ProgramaAutonomo) == pa) r.push_back(c);
    }
    return r;
}

TQor_Compilador_ListaContainer* gListaContainer = nullptr;
TQor_ProgramaAutonomo_Registro* gProgramaAutonomo = nullptr;
TQor_Compilador_Registro* gCompiladorRegistro = nullptr;

}  // namespace

// --- TQor_Compilador_ListaContainer --------------------------------------------------------

TQor_Compilador_ListaContainer* TQor_Compilador_ListaContainer::GetInstancia() {
    if (!gListaContainer) gListaContainer = new TQor_Compilador_ListaContainer();
    return gListaContainer;
}

void TQor_Compilador_ListaContainer::DestruirInstancia() {
    delete gListaContainer;
    gListaContainer = nullptr;
}

void TQor_Compilador_ListaContainer::Adicionar(TQor_ClasseCompilador_Container PontoEntradaClasse) {
    FListaCompilador_Container.push_back(PontoEntradaClasse);
}

bool TQor_Compilador_ListaContainer::Localizar(
    TQor_ClasseCompilador_Container PontoEntradaClasse) const {
    for (auto* c : FListaCompilador_Container)
        if (c == PontoEntradaClasse) return true;
    return false;
}

TQor_ClasseCompilador_Container TQor_Compilador_ListaContainer::Buscar(
    const std::string& NomeClasse) const {
    return Guard("Buscar", [&] { return BuscarEm(FListaCompilador_Container, NomeClasse); });
}

std::vector<TQor_ClasseCompilador_Container> TQor_Compilador_ListaContainer::Listar(
    TTipoCompilador Tipo) const {
    return Guard("Listar", [&] { return ListarEm(FListaCompilador_Container, Tipo); });
}

// --- TQor_ProgramaAutonomo_Registro --------------------------------------------------------

TQor_ProgramaAutonomo_Registro* TQor_ProgramaAutonomo_Registro::GetInstancia() {
    if (!gProgramaAutonomo) gProgramaAutonomo = new TQor_ProgramaAutonomo_Registro();
    return gProgramaAutonomo;
}

void TQor_ProgramaAutonomo_Registro::DestruirInstancia() {
    delete gProgramaAutonomo;
    gProgramaAutonomo = nullptr;
}

void TQor_ProgramaAutonomo_Registro::Registrar(
    TQor_ClasseCompilador_Container QorClasseCompilador_Container) {
    Guard("Registrar", [&] {
        if (!QorClasseCompilador_Container) throw EInvalidCast("Classe não informada");
        auto* lista = TQor_Compilador_ListaContainer::GetInstancia();
        if (!lista->Localizar(QorClasseCompilador_Container))
            lista->Adicionar(QorClasseCompilador_Container);
    });
}

// --- TQor_Compilador_Registro --------------------------------------------------------------

TQor_Compilador_Registro* TQor_Compilador_Registro::GetInstancia() {
    if (!gCompiladorRegistro) gCompiladorRegistro = new TQor_Compilador_Registro();
    return gCompiladorRegistro;
}

void TQor_Compilador_Registro::DestruirInstancia() {
    delete gCompiladorRegistro;
    gCompiladorRegistro = nullptr;
}

void TQor_Compilador_Registro::Registrar(TQor_ClasseCompilador_Container PontoEntradaClasse) {
    Guard("Registrar", [&] {
        if (!PontoEntradaClasse) throw EInvalidCast("Classe não informada");
        for (auto* c : FListaCompilador_Manipulador)
            if (c == PontoEntradaClasse) return;
        FListaCompilador_Manipulador.push_back(PontoEntradaClasse);
    });
}

TQor_ClasseCompilador_Container TQor_Compilador_Registro::Buscar(
    const std::string& NomeClasse) const {
    return Guard("Buscar", [&] { return BuscarEm(FListaCompilador_Manipulador, NomeClasse); });
}

std::vector<TQor_ClasseCompilador_Container> TQor_Compilador_Registro::Listar(
    TTipoCompilador Tipo) const {
    return Guard("Listar", [&] { return ListarEm(FListaCompilador_Manipulador, Tipo); });
}

}  // namespace qv
