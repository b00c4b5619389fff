#include "relatorio_banco.h"

#include "data/factory_dao.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"

namespace qv::test {

const char* kScriptVendas = R"(
var Q: TSQLQuery;
begin
  Q := PrepararQuery;
  try
    Q.SQL.Text := 'SELECT DATA, VENDEDOR, VALOR FROM VENDA WHERE DATA >= :INICIO ORDER BY DATA, VENDEDOR';
    Q.ParamByName('INICIO').AsDateTime := Parametros.Nome('inicio').AsDate;
    CDSUnirQuery(CDSRelatorio, Q);
  finally
    Q.Free;
  end;
end.
)";

// Each seller once, from the main dataset the main script filled.
const char* kSubVendedores = R"(
var D: TClientDataSet;
begin
  D := CDSDistinct(CDSRelatorio, 'VENDEDOR', '');
  try
    CDSCopiar(D, CDSSubRelatorio);
  finally
    D.Free;
  end;
end.
)";

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string RelatorioBanco::Relatorio(int pk, const std::string& codigo,
                                      const std::string& descricao, const std::string& principal,
                                      const std::vector<std::string>& subRelatorios,
                                      const std::vector<std::string>& parametros) {
    std::string pks = std::to_string(pk);
    std::string sql =
        "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, "
        "CDEMPRESA, CDEMPRESA_FISICA) VALUES (" +
        pks + ", " + Literal(codigo) + ", " + Literal(descricao) + ", 'A', 1, 1);\n";
    int n = pk * 100;
    auto script = [&](const std::string& fonte, int tipo) {
        sql +=
            "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, "
            "TIPO) VALUES (" +
            std::to_string(++n) + ", " + pks + ", " + Literal(fonte) + ", " + std::to_string(tipo) +
            ");\n";
    };
    script(principal, 0);
    for (const std::string& s : subRelatorios) script(s, 1);
    for (const std::string& p : parametros) {
        bool ativo = p[0] != '-';
        sql +=
            "INSERT INTO QOR_RELATORIOPARAMETROS (PKRELATORIOPARAMETROS, FKRELATORIO, CHAVE, "
            "TIPO, STATUS) VALUES (" +
            std::to_string(++n) + ", " + pks + ", " + Literal(ativo ? p : p.substr(1)) + ", 2, " +
            (ativo ? "'A'" : "'I'") + ");\n";
    }
    return sql;
}

void RelatorioBanco::SetUp() {
    static bool registrado = false;
    if (!registrado) {
        RegistrarInicializacao(RegistrarRotinasBiblioteca);
        registrado = true;
    }
    db.Isql(
        "CREATE TABLE VENDA (PKVENDA INTEGER NOT NULL PRIMARY KEY, DATA DATE, "
        "VENDEDOR VARCHAR(40), VALOR NUMERIC(15,2));\n"
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA) VALUES (1, 'Padaria Pão Quente');\n"
        "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', '1');\n"
        "INSERT INTO VENDA VALUES (1, '2024-02-28', 'Zeca', 10.00);\n"
        "INSERT INTO VENDA VALUES (2, '2024-03-01', 'Ana', 1250.50);\n"
        "INSERT INTO VENDA VALUES (3, '2024-03-01', 'Bruno', 99.90);\n"
        "INSERT INTO VENDA VALUES (4, '2024-03-02', 'Ana', 310.10);\n"
        "INSERT INTO VENDA VALUES (5, '2024-03-02', 'Conceição', 845.35);\n" +
        Preparo());
    if (!Conectar()) return;
    conn.Params = db.ConnectionParams();
    conn.Open();
}

void RelatorioBanco::TearDown() {
    TQor_FactoryDAO::DestruirInstancia();
    if (conn.Connected()) conn.Close();
}

std::string RelatorioBanco::RodarPA(const std::string& fonte) {
    TQor_ProgramaAutonomo_Container container;
    container.SetCodigo_Fonte(fonte);
    container.SetConexaoBanco(&conn);
    try {
        TQor_ProgramaAutonomoCompiladorUtils().Executar(&container, true);
    } catch (const std::exception& e) { return e.what(); }
    if (!container.CompiladorOutput()->ExecucaoSucesso())
        return "não compilou: " + container.CompiladorOutput()->MensagemExcecao();
    return {};
}

}  // namespace qv::test
