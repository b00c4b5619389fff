// A report whose stored layout is a component stream of the ERP's desktop designer, printed by
// an autonomous program as the service runs it: the PDF holds the layout's bands and
// sub-report, and the run's log names, with the report's code, what was left out.
#include <gtest/gtest.h>

#include <regex>

#include "data/factory_dao.h"
#include "fluxo_binario.h"
#include "pdf_ferramentas.h"
#include "relatorio_banco.h"
#include "reports/relatorio_compilador_dao.h"
#include "utils/mensagem.h"

namespace qv::test {
namespace {

// The text form of the layout has a main report on PPLPrincipal with header, detail and summary
// bands. The detail band holds a TppVariable that the log must name as left out. The summary band
// holds a sub-report on PPLSubRelatorio1 that lists the sellers.
const char* kLeiauteTexto = R"(object ppReport1: TppReport
  DataPipeline = PPLPrincipal
  PrinterSetup.mmPaperHeight = 297000
  PrinterSetup.mmPaperWidth = 210000
  object ppHeaderBand1: TppHeaderBand
    mmHeight = 10000
    object LBTITULO: TppLabel
      Caption = 'Vendas gravadas pelo designer do ERP'
      Font.Size = 12
      mmWidth = 150000
      mmHeight = 6000
    end
  end
  object ppDetailBand1: TppDetailBand
    mmHeight = 5000
    object DBVENDEDOR: TppDBText
      DataField = 'VENDEDOR'
      mmWidth = 50000
    end
    object DBVALOR: TppDBText
      DataField = 'VALOR'
      DisplayFormat = '#,##0.00'
      TextAlignment = taRightJustified
      mmLeft = 100000
      mmWidth = 40000
    end
    object VRDESCONTO: TppVariable
      mmLeft = 150000
    end
  end
  object ppSummaryBand1: TppSummaryBand
    mmHeight = 20000
    object CLTOTAL: TppDBCalc
      DataField = 'VALOR'
      DisplayFormat = '#,##0.00'
      TextAlignment = taRightJustified
      mmLeft = 100000
      mmWidth = 40000
    end
    object SRSubRelatorio1: TppSubReport
      ParentWidth = True
      mmTop = 8000
      object ppChildReport1: TppChildReport
        DataPipeline = PPLSubRelatorio1
        object ppDetailBand2: TppDetailBand
          mmHeight = 5000
          object DBVENDEDOR2: TppDBText
            DataField = 'VENDEDOR'
            mmLeft = 10000
            mmWidth = 50000
            Font.Style = [fsItalic]
          end
        end
      end
    end
  end
end
)";

// Fixture on RelatorioBanco. Preparo defines report 1, code VENDAS, with its script, one sub-query
// and the INICIO parameter. Gravar then overwrites that report's stored layout.
class LeiauteDelphiBanco : public RelatorioBanco {
protected:
    std::string Preparo() override {
        return Relatorio(1, "VENDAS", "Vendas do período", kScriptVendas, {kSubVendedores},
                         {"INICIO"});
    }
    void Gravar(const std::string& leiaute) {
        // The DAO factory singleton is pointed at the fixture's connection before the BO writes,
        // so the update reaches the test database.
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
        TQor_RelatorioCompiladorDTO dto;
        dto.SetPkRelatorio(1);
        // Report() holds the stored layout bytes. The text and binary forms both go through this
        // one field.
        dto.Report() = leiaute;
        TQor_RelatorioCompiladorBO().AtualizarRelatorio(&dto);
    }
    // Runs the program that writes the PDF; the log lines of the run in `log`.
    std::string GerarPdf(const std::string& caminho, std::string& log) {
        // Every message from the run is appended with a trailing newline, which is why the
        // expected log ends in ".\n". saida only needs to live for the duration of RodarPA.
        TQor_SaidaMensagem saida([&](std::string_view t) { log += std::string(t) + "\n"; });
        // The program creates VENDAS, sets INICIO, writes the PDF and frees the report in finally.
        // The test treats an empty result as success.
        return RodarPA(
            "var R: TQor_ParametrosCompilador;\nbegin\n  R := CriarRelatorio('VENDAS');\n  try\n"
            "    R.Nome('INICIO').AsDate := StrToDate('01/03/2024');\n    R.GerarPDF('" +
            caminho + "');\n  finally\n    R.Free;\n  end;\nend.\n");
    }
};

TEST_F(LeiauteDelphiBanco, OLeiauteDoDesignerDoErpImprimeEOLogDizOQueFicouDeFora) {
    // The binary form: the text above with its title as a wide string.
    FluxoBinario f;
    // Each Objeto opens a component, and the Prop calls after it are its properties. The first Fim
    // ends the property list and a second Fim ends the child list. A band ends with one Fim, so
    // its children follow until the matching Fim below.
    f.Objeto("TppReport", "ppReport1").Prop("DataPipeline").Ident("PPLPrincipal").Fim();
    f.Objeto("TppHeaderBand", "ppHeaderBand1").Prop("mmHeight").Int16(10000).Fim();
    f.Objeto("TppLabel", "LBTITULO").Prop("Caption").WStr(u"Vendas em binário");
    f.Prop("mmWidth").Int32(150000).Fim().Fim();
    f.Fim();
    f.Objeto("TppDetailBand", "ppDetailBand1").Prop("mmHeight").Int16(5000).Fim();
    f.Objeto("TppDBText", "DBVENDEDOR").Prop("DataField").Str("VENDEDOR").Fim().Fim();
    f.Fim();
    // The engine does not print a TppCrossTab, so the binary case's log must name this one.
    f.Objeto("TppCrossTab", "ppCrossTab1").Fim().Fim();
    f.Fim();

    struct Caso {
        std::string forma, leiaute, titulo, ignorado;
    };
    // Both forms go through the same steps. ignorado is the only item each log may name as left
    // out.
    for (const Caso& c :
         {Caso{"texto", kLeiauteTexto, "Vendas gravadas pelo designer do ERP",
               "componente TppVariable VRDESCONTO"},
          Caso{"binario", f.str(), "Vendas em binário", "componente TppCrossTab ppCrossTab1"}}) {
        SCOPED_TRACE(c.forma);
        // Each case overwrites the same report's layout before it prints.
        Gravar(c.leiaute);
        std::string log, pdf = dir.file(c.forma + ".pdf");
        ASSERT_EQ(GerarPdf(pdf, log), "");
        std::string t = TextoPdf(pdf);
        EXPECT_NE(t.find(c.titulo), std::string::npos) << t;
        // Conceição is a seller name, printed in both forms by the detail band's VENDEDOR field.
        // Its non-ASCII letters check the text encoding all the way to the PDF.
        EXPECT_TRUE(std::regex_search(t, std::regex("Conceição")));
        EXPECT_EQ(log,
                  "O leiaute do relatório VENDAS tem o que este programa não imprime, "
                  "deixado de fora: " +
                      c.ignorado + ".\n");
        // Only the text form has DBVALOR, CLTOTAL and the sub-report.
        if (c.forma == "texto") {
            // #,##0.00 prints with '.' grouping and ',' decimals, so the value 1250.5 shows as
            // 1.250,50.
            EXPECT_TRUE(std::regex_search(t, std::regex("Ana +1\\.250,50")));
            EXPECT_TRUE(std::regex_search(t, std::regex("2\\.505,85")));  // the total
            // In the summary band, CLTOTAL sits at the top and the sub-report at mmTop 8000, so
            // the sellers come after the total.
            EXPECT_TRUE(std::regex_search(t, std::regex("2\\.505,85\\s+Ana\\s+Bruno\\s+Conceição")))
                << t;  // then the sub-report, a seller a line
        }
    }
}

}  // namespace
}  // namespace qv::test
