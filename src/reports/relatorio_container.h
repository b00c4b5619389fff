#pragma once
// Report scripts: the container kind they run in, its loader (the classes and the "TFieldType"
// enumeration a report script sees, and the routines marked for reports) and the compile and
// execute utility for it. The objects a report script sees ("Parametros", "CDSRelatorio",
// "CDSSubRelatorio") are added by the manipulator (relatorio_manipulador.h).
#include <memory>
#include <string>
#include <vector>

#include "scripthost/compilador.h"
#include "scripthost/compilador_utils.h"

namespace qv {

class TQor_Relatorio_Container : public TQor_Compilador_Container {
public:
    const char* ClassName() const override { return "TQor_Relatorio_Container"; }
    static const TClasseContainer& Classe();

    TQor_Relatorio_Container() = default;
    void AdicionarInformacoes_Execucao() override {}
    std::string getCodigoPontoEntrada() override { return {}; }
    std::string getDescricaoPontoEntrada() override { return {}; }
};

class TQor_Relatorio_CarregarContainer : public TQor_Compilador_CarregarContainer {
public:
    const char* ClassName() const override { return "TQor_Relatorio_CarregarContainer"; }

    // TSQLQuery, TClientDataSet, TQor_ParametroDTO.
    void CarregarClasses(TQor_Compilador_Container* Compilador_Container) override;
    void CarregarObjetos(TQor_Compilador_Container* Compilador_Container) override;
    // The 52 field-type names as "TFieldType".
    void CarregarEnumerados(TQor_Compilador_Container* Compilador_Container) override;
    // Sets the kind to RelatorioDinamico, then the base loading.
    void Carregar(TQor_Compilador_Container* Compilador_Container) override;

    void CarregarListaClassesPadrao(std::vector<std::unique_ptr<TQor_Classe>>& ListaClasses);
};

class TQor_RelatorioCompiladorUtils : public TQor_CompiladorUtils {
public:
    const char* ClassName() const override { return "TQor_RelatorioCompiladorUtils"; }

    void Carregar(TQor_Compilador_Container* Compilador_Container) override;
    // Loads the container, then compiles it without running.
    void Compilar(TQor_Compilador_Container* Compilador_Container) override;
    void Executar(TQor_Compilador_Container* Compilador_Container, bool ValidarStatus) override;
};

}  // namespace qv
