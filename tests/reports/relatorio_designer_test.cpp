// The designer's side of the report classes on a real database: the layout it opens (the
// stored one, or the default one made from the report's datasets) and the close question,
// whose answer decides what reaches QOR_RELATORIO.REPORT.
#include <gtest/gtest.h>

#include "data/factory_dao.h"
#include "relatorio_banco.h"
#include "reports/layout_json.h"
#include "reports/relatorio_compilador_dao.h"
#include "reports/relatorio_dinamico_bo.h"

namespace qv::test {
namespace {

using Resposta = TQor_RelatorioDesignerBO::TRespostaFechar;

const char* kSubCopia = "begin\n  CDSCopiar(CDSRelatorio, CDSSubRelatorio);\nend.\n";

double Px(double pixels) { return pixels * report::kMmPerScreenPixel; }

class RelatorioDesigner : public RelatorioBanco {
protected:
    std::string Preparo() override {
        return Relatorio(1, "SEM_SUB", "Vendas sem sub-relatórios", kScriptVendas, {}, {"INICIO"}) +
               Relatorio(2, "TRES_SUB", "Vendas com três", kScriptVendas,
                         {kSubCopia, kSubCopia, kSubCopia}, {"INICIO"});
    }

    // Opens report `pk` in the designer; `janela` plays the user.
    void Desenhar(int pk, const std::function<void(TQor_RelatorioDesignerBO&)>& janela) {
        TQor_ParametrosEntradaDTO entrada;
        entrada.SetConexaoBanco(&conn);
        entrada.SetPkRelatorioDinamico(pk);
        auto inicio = std::make_unique<TQor_ParametroDTO>();
        inicio->SetParametro("INICIO");
        inicio->SetTipo(TTipo::tData);
        inicio->SetAsDate(EncodeDate(2024, 3, 1));
        entrada.ListaParametros().push_back(std::move(inicio));
        bo_ = std::make_unique<TQor_RelatorioDinamicoBO>();
        bo_->QorRelatorioDesignerBO()->SetJanelaDesigner(janela);
        bo_->Desenhar(&entrada);
    }

    std::string Gravado(int pk) {
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
        TQor_RelatorioCompiladorDTO dto;
        dto.SetPkRelatorio(pk);
        EXPECT_TRUE(TQor_RelatorioCompiladorBO().BuscarDtoPk(&dto));
        return dto.Report();
    }

    void Gravar(int pk, const std::string& leiaute) {
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
        TQor_RelatorioCompiladorDTO dto;
        dto.SetPkRelatorio(pk);
        dto.Report() = leiaute;
        TQor_RelatorioCompiladorBO().AtualizarRelatorio(&dto);
    }

    std::unique_ptr<TQor_RelatorioDinamicoBO> bo_;
};

TEST_F(RelatorioDesigner, LeiautePadraoComZeroETresSubRelatorios) {
    struct Caso {
        int pk;
        size_t subRelatorios;
    } casos[] = {{1, 0}, {2, 3}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pk);
        report::Layout l;
        Desenhar(caso.pk, [&](TQor_RelatorioDesignerBO& d) { l = d.LeiauteDesigner(); });

        const report::Section& s = l.main;
        ASSERT_TRUE(s.summary && s.pageHeader && s.pageFooter);
        EXPECT_NEAR(s.summary->height, Px(20.0 * static_cast<double>(caso.subRelatorios + 1)),
                    1e-9);
        EXPECT_NEAR(s.pageHeader->height, Px(75), 1e-9);
        EXPECT_NEAR(s.pageFooter->height, Px(50), 1e-9);
        for (const char* nome : {"LBTITULO", "LNHEADER", "LNFOOTER", "LBNOMERELATORIO",
                                 "SVDATAHORA", "LBEMPRESAUSUARIO", "SVPAGINA"})
            EXPECT_NE(l.FindComponent(nome), nullptr) << nome;
        EXPECT_EQ(l.FindComponent("LBNOMERELATORIO")->text,
                  (caso.pk == 1 ? std::string("SEM_SUB") : std::string("TRES_SUB")) +
                      " - Kelmar Tecnologia da Informação - www.kelmar.com.br");
        EXPECT_EQ(l.FindComponent("LBEMPRESAUSUARIO")->text, "Empresa: Padaria Pão Quente");
        EXPECT_EQ(l.FindComponent("SVPAGINA")->variable, report::SystemVariableType::PageSetDesc);

        std::vector<const report::Component*> subs;
        for (const report::Component& c : s.summary->components)
            if (c.type == report::ComponentType::SubReport) subs.push_back(&c);
        ASSERT_EQ(subs.size(), caso.subRelatorios);
        for (size_t i = 0; i < subs.size(); ++i) {
            std::string n = std::to_string(i + 1);
            EXPECT_EQ(subs[i]->name, "SRSubRelatorio" + n);
            EXPECT_EQ(subs[i]->subReport->pipeline, "SubRelatorio" + n);
            EXPECT_NEAR(subs[i]->top, Px(20.0 * static_cast<double>(i)), 1e-9);
            EXPECT_EQ(subs[i]->shiftRelativeTo, i == 0 ? "" : "SRSubRelatorio" + std::to_string(i));
        }
        // Nothing was stored: the designer was closed without being asked.
        EXPECT_EQ(Gravado(caso.pk), "");
    }
}

TEST_F(RelatorioDesigner, LeiauteGravadoAbreComoEstaENaoDeixaOBancoComoEra) {
    report::Layout gravado;
    gravado.name = "Gravado";
    gravado.main.pipeline = "Principal";
    report::Component rotulo;
    rotulo.name = "LBSO";
    rotulo.text = "Só este";
    gravado.main.detail.components.push_back(rotulo);
    std::string texto = report::WriteLayout(gravado);
    Gravar(2, texto);

    std::string aberto;
    bool fechou = false;
    std::string pergunta;
    Desenhar(2, [&](TQor_RelatorioDesignerBO& d) {
        aberto = report::WriteLayout(d.LeiauteDesigner());
        d.LeiauteDesigner().main.detail.components[0].left = 42;
        fechou = d.DesignerClose([&](const std::string& p) {
            pergunta = p;
            return Resposta::Nao;
        });
    });
    EXPECT_EQ(aberto, texto);  // not the default layout, and not rewritten
    EXPECT_TRUE(fechou);
    EXPECT_EQ(pergunta, "Deseja salvar as alterações no relatório?");
    EXPECT_EQ(Gravado(2), texto);
    // The working record holds the edited layout all the same.
    EXPECT_NE(bo_->QorRelatorioDesignerDTO()->Relatorio().find("\"left\": 42"), std::string::npos)
        << bo_->QorRelatorioDesignerDTO()->Relatorio();
}

TEST_F(RelatorioDesigner, CancelarMantemODesignerAbertoESimGrava) {
    std::vector<bool> fechamentos;
    std::string depoisDoCancelar;
    Desenhar(1, [&](TQor_RelatorioDesignerBO& d) {
        report::Component* titulo = nullptr;
        d.LeiauteDesigner().ForEachComponent([&](report::Component& c) {
            if (c.name == "LBTITULO") titulo = &c;
        });
        ASSERT_NE(titulo, nullptr);
        titulo->text = "Título editado";
        fechamentos.push_back(
            d.DesignerClose([](const std::string&) { return Resposta::Cancelar; }));
        depoisDoCancelar = Gravado(1);
        // Still open: the user edits on and closes again, asked again.
        titulo->font.size = 20;
        fechamentos.push_back(d.DesignerClose([](const std::string&) { return Resposta::Sim; }));
    });
    EXPECT_EQ(fechamentos, (std::vector<bool>{false, true}));
    EXPECT_EQ(depoisDoCancelar, "");

    report::Layout lido = report::ReadLayout(Gravado(1));
    const report::Component* titulo = lido.FindComponent("LBTITULO");
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text, "Título editado");
    EXPECT_EQ(titulo->font.size, 20);
    EXPECT_EQ(bo_->QorRelatorioDesignerDTO()->Relatorio(), Gravado(1));
}

// The database refuses the update of the report's row.
class RelatorioDesignerTravado : public RelatorioDesigner {
protected:
    std::string Preparo() override {
        return RelatorioDesigner::Preparo() +
               "CREATE EXCEPTION E_TRAVADO 'Relatorio travado pelo ERP';\n"
               "SET TERM ^ ;\n"
               "CREATE TRIGGER QOR_RELATORIO_TRAVA FOR QOR_RELATORIO BEFORE UPDATE AS\n"
               "BEGIN EXCEPTION E_TRAVADO; END^\n"
               "SET TERM ; ^\n";
    }
};

TEST_F(RelatorioDesignerTravado, FalhaAoGravarNoSimPropagaEODesignerSegueAberto) {
    std::string erro;
    bool fechouDepois = false;
    Desenhar(1, [&](TQor_RelatorioDesignerBO& d) {
        try {
            d.DesignerClose([](const std::string&) { return Resposta::Sim; });
        } catch (const std::exception& e) { erro = e.what(); }
        // Still open: a later close asks again.
        fechouDepois = d.DesignerClose([](const std::string&) { return Resposta::Nao; });
    });
    EXPECT_NE(erro.find("Relatorio travado pelo ERP"), std::string::npos) << erro;
    EXPECT_TRUE(fechouDepois);
    EXPECT_EQ(Gravado(1), "");
}

TEST_F(RelatorioDesigner, SemJanelaDeDesignerOErroDizOndeAbrir) {
    try {
        Desenhar(1, nullptr);
        FAIL() << "abriu sem janela";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("quorvanereport design"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace qv::test
