// The example programs (tests/fixtures/examples, as the ERP stores them) and the demo programs
// (demo/programas) compile and run in the container the service loads for an autonomous
// program, with the whole routine library, on a database built as scripts/make-demo-db.sh
// builds the demo one. Paths under /srv/erp and /tmp are moved into the test's own folder.
//
// Each program lists the routine families it calls. A family another developer has not
// delivered yet is pending: its programs are skipped, naming it, and a pending family whose
// routine has arrived fails the guard test until it is taken off the list.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "email/smtp_sink.h"
#include "routines/rotinas_inicializacao.h"
#include "routines/rotinas_script.h"
#include "scripthost/inicializacao.h"
#include "scripthost/rotinas_registro.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// One routine family: rotina is the entry-point routine whose registration RotinaRegistrada
// checks, and pendente makes every program that lists this family skip.
struct Familia {
    const char* nome;
    const char* rotina;  // one routine the family brings
    bool pendente;       // not on main yet
};

// No family is marked pending here, so no program skips, and the guard test expects every listed
// routine to be registered.
const Familia kFamilias[] = {
    {"arquivos", "ArquivoValidarExiste", false},
    {"texto", "CaracterFormatarCampoData", false},
    {"banco de dados", "PrepararQuery", false},
    {"datasets", "CDSDistinct", false},
    {"arredondamento", "ArredondarPadraoInternacional", false},
    {"indicadores", "CarregarPainelIndicador", false},
    {"relatórios", "CriarRelatorio", false},
    {"e-mail", "EnviarEmail", false},
};

// Looks a name up exactly, scanning the table in order. A name that a Programa lists but kFamilias
// lacks throws, which fails that case instead of letting it pass.
const Familia& FamiliaDe(const std::string& nome) {
    for (const Familia& f : kFamilias)
        if (nome == f.nome) return f;
    throw std::runtime_error("família desconhecida: " + nome);
}

// Queues the library's registration with RegistrarInicializacao, then scans the methods of every
// registered class. It returns true only for a method with this name that carries the entry-point
// attribute; a same-named method without the attribute does not count.
bool RotinaRegistrada(const std::string& nome) {
    RegistrarInicializacao(&RegistrarRotinasBiblioteca);
    for (const TClasseInfo* c : TQor_Rotinas_Registrar::GetInstancia()->Listar())
        for (const TMetodoInfo* m : c->Metodos())
            if (m->nome == nome && m->Possui(TAtributo_Rotina_PontoEntrada)) return true;
    return false;
}

// The program's folder: where its paths lead and what it finds there before it runs.
struct Pasta {
    // A temporary folder for each case; the rewritten paths in the program source lead under raiz.
    test::TempDir dir;
    std::string raiz() const { return dir.path().string(); }
};

// One row for each program file: which families it needs, what to set up before the run, and what
// to check after it.
struct Programa {
    const char* arquivo;  // from the repository's root
    std::vector<std::string> familias;
    // Runs before the source is read and run, and creates the files and folders the program
    // expects to find.
    std::function<void(const Pasta&)> preparar;
    // Checks the run: its output, the files it left and the database.
    std::function<void(const Pasta&, const std::string& saida, TSQLConnection&)> verificar;
};

// Paths are relative to the source tree root QV_SOURCE_DIR, so the table's paths work whatever the
// working directory is.
std::string Ler(const std::string& caminho) {
    return test::ReadFile(std::string(QV_SOURCE_DIR) + "/" + caminho);
}

// A non-fatal check; on failure it prints the missing part and the whole text.
void Contem(const std::string& texto, const std::string& parte) {
    EXPECT_NE(texto.find(parte), std::string::npos) << "falta \"" << parte << "\" em:\n" << texto;
}

// Splits only on CRLF and drops whatever follows the last one, so "0\r\n1\r\n" gives {"0","1"}. A
// last line without CRLF is lost, and a bare LF does not break a line.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    for (size_t p; (p = texto.find("\r\n", i)) != std::string::npos; i = p + 2)
        r.push_back(texto.substr(i, p - i));
    return r;
}

// A file's bytes as a SQL binary literal.
std::string LiteralBinario(const std::string& bytes) {
    // Each byte becomes two lowercase hex digits, high nibble first, so bytes 0x7b 0x0a give
    // x'7b0a', and an empty file gives x''.
    static const char kHex[] = "0123456789abcdef";
    std::string r = "x'";
    for (unsigned char c : bytes) {
        r += kHex[c >> 4];
        r += kHex[c & 15];
    }
    return r + "'";
}

// The demo report VENDAS_DIA as scripts/make-demo-db.sh stores it: its layout and its two
// scripts (main and sub-report) and its parameter.
std::string RelatorioDemo() {
    // Doubles every single quote so the script source fits inside a SQL string literal; for
    // example, it's becomes 'it''s'.
    auto aspas = [](const std::string& s) { return "'" + test::Trocar(s, "'", "''") + "'"; };
    // Report 1 stores the layout as a binary literal, script TIPO 0 as the main script and TIPO 1
    // as the sub-report, plus one parameter INICIO with status 'A'.
    return "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, REPORT, STATUS, "
           "CDEMPRESA, CDEMPRESA_FISICA) VALUES (1, 'VENDAS_DIA', 'Vendas por dia', " +
           LiteralBinario(Ler("demo/relatorios/vendas_dia.json")) +
           ", 'A', 1, 1);\n"
           "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
           "VALUES (1, 1, " +
           aspas(Ler("demo/relatorios/vendas_dia_principal.pas")) +
           ", 0);\n"
           "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
           "VALUES (2, 1, " +
           aspas(Ler("demo/relatorios/vendas_dia_vendedores.pas")) +
           ", 1);\n"
           "INSERT INTO QOR_RELATORIOPARAMETROS (PKRELATORIOPARAMETROS, FKRELATORIO, CHAVE, TIPO, "
           "STATUS) VALUES (1, 1, 'INICIO', 2, 'A');\n";
}

// Files of a folder (with `prefixo`) after the run.
std::vector<std::string> Arquivos(const std::string& pasta, const std::string& prefixo = "") {
    // Lists only the top level and returns full paths. rfind(prefixo, 0) == 0 tests the prefix at
    // position 0 alone, so an empty prefix matches every entry. A missing folder gives an empty
    // list instead of letting directory_iterator throw.
    std::vector<std::string> r;
    if (!fs::exists(pasta)) return r;
    for (auto& e : fs::directory_iterator(pasta)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefixo, 0) == 0) r.push_back(e.path().string());
    }
    return r;
}

double Preco(TSQLConnection& c, const char* codigo) {
    // Reads the product's PRECO by its code from the first field of the query's current row.
    TSQLQuery q(&c);
    q.SQL().Add("SELECT PRECO FROM EST_PRODUTO WHERE CODIGO = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    return q.Fields(0).AsFloat();
}

// Used as the names of the two XML files PrepararNotas writes.
const char* const kChaves[] = {"35240112345678000190550010000010011000010010",
                               "35240112345678000190550010000010021000010028"};

// ---- what each kind of program finds and leaves

void PrepararPrecos(const std::string& csv) {
    // Creates the parent folders, then writes CRLF lines with ";" separators and comma decimals.
    // P002 has a leading space and a single decimal digit, so the program must read " 5,1" as
    // 5.10.
    fs::create_directories(fs::path(csv).parent_path());
    test::WriteFile(csv, "CODIGO;PRECO\r\nP001;19,90\r\nP002; 5,1\r\n");
}
void VerificarPrecos(const std::string& saida, TSQLConnection& c, const std::string& csv) {
    // Two rows are updated, P003 keeps the database's 8.50, and the CSV is no longer in its place.
    Contem(saida, "2 precos atualizados");
    EXPECT_DOUBLE_EQ(Preco(c, "P001"), 19.90);
    EXPECT_DOUBLE_EQ(Preco(c, "P002"), 5.10);
    EXPECT_DOUBLE_EQ(Preco(c, "P003"), 8.50);
    EXPECT_FALSE(fs::exists(csv));  // moved to the processed ones
}

void PrepararNotas(const std::string& pasta) {
    // The folder path must end in "/" because each file name is appended to it directly.
    fs::create_directories(pasta);
    for (const char* chave : kChaves) test::WriteFile(pasta + chave + "-nfe.xml", "<NFe/>");
}
void VerificarNotas(const std::string& saida, const std::string& pasta,
                    const std::vector<std::string>& zips) {
    // Both XML files were archived into exactly one zip, and the source folder is left empty.
    Contem(saida, "2 XML arquivados em ");
    EXPECT_EQ(zips.size(), 1u);
    EXPECT_TRUE(Arquivos(pasta).empty());  // the archived files are gone
}

void VerificarRemessa(const std::string& saida, const std::vector<std::string>& remessas) {
    // Exactly one file is produced. Each CRLF line starts with its record type: 0 for the header,
    // 1 for the titles and 9 for the trailer.
    Contem(saida, "Remessa gerada com 3 titulos: ");
    ASSERT_EQ(remessas.size(), 1u);
    std::vector<std::string> l = Linhas(test::ReadFile(remessas[0]));
    ASSERT_EQ(l.size(), 5u);  // header, the three open titles, trailer
    EXPECT_EQ(l[0][0], '0');
    EXPECT_EQ(l[1][0], '1');
    EXPECT_EQ(l[4][0], '9');
}

const std::vector<Programa>& Programas() {
    // Built once, on the first call, as a function-local static. The instantiation, NomeDoCaso and
    // the coverage test all share it, and a row's position is its test parameter.
    static const std::vector<Programa> programas = {
        {"tests/fixtures/examples/arquiva_xml.pas",
         {"arquivos", "texto", "banco de dados"},
         [](const Pasta& p) {
             // The program's /srv/erp paths are rewritten to sit under raiz, so its folders are
             // created there.
             PrepararNotas(p.raiz() + "/srv/erp/nfe/autorizadas/");
             fs::create_directories(p.raiz() + "/srv/erp/nfe/arquivo");
         },
         [](const Pasta& p, const std::string& saida, TSQLConnection&) {
             VerificarNotas(saida, p.raiz() + "/srv/erp/nfe/autorizadas/",
                            Arquivos(p.raiz() + "/srv/erp/nfe/arquivo", "NFe_"));
         }},
        {"tests/fixtures/examples/importa_precos.pas",
         {"arquivos", "texto", "banco de dados", "arredondamento"},
         [](const Pasta& p) {
             PrepararPrecos(p.raiz() + "/srv/erp/importacao/precos.csv");
             fs::create_directories(p.raiz() + "/srv/erp/importacao/processados");
         },
         [](const Pasta& p, const std::string& saida, TSQLConnection& c) {
             VerificarPrecos(saida, c, p.raiz() + "/srv/erp/importacao/precos.csv");
         }},
        {"tests/fixtures/examples/remessa_cobranca.pas",
         {"texto", "banco de dados", "datasets"},
         [](const Pasta& p) { fs::create_directories(p.raiz() + "/srv/erp/remessa"); },
         [](const Pasta& p, const std::string& saida, TSQLConnection&) {
             // Remessa files are told apart from anything else in the folder by their "CB" prefix.
             VerificarRemessa(saida, Arquivos(p.raiz() + "/srv/erp/remessa", "CB"));
         }},
        {"tests/fixtures/examples/resumo_vendas.pas",
         {"texto", "banco de dados", "datasets", "e-mail"},
         [](const Pasta&) {},
         [](const Pasta&, const std::string& saida, TSQLConnection&) { EXPECT_EQ(saida, ""); }},
        {"demo/programas/001_sinal_de_vida.pas",
         {"banco de dados"},
         [](const Pasta&) {},
         [](const Pasta&, const std::string& saida, TSQLConnection&) {
             // The whole output is checked, trailing newline included. The demo database has 3
             // open titles, the same number the remessa programs write.
             EXPECT_EQ(saida, "Quorvane ativo: 3 titulos em aberto\n");
         }},
        {"demo/programas/002_remessa_cobranca.pas",
         {"texto", "banco de dados", "datasets"},
         [](const Pasta&) {},
         [](const Pasta& p, const std::string& saida, TSQLConnection&) {
             // '/tmp/quorvane-demo-' is rewritten to raiz + "/demo-", so demo files land directly
             // in raiz with the "demo-" prefix.
             VerificarRemessa(saida, Arquivos(p.raiz(), "demo-CB"));
         }},
        {"demo/programas/003_importa_precos.pas",
         {"arquivos", "texto", "banco de dados", "arredondamento"},
         [](const Pasta& p) { PrepararPrecos(p.raiz() + "/demo-precos.csv"); },
         [](const Pasta& p, const std::string& saida, TSQLConnection& c) {
             VerificarPrecos(saida, c, p.raiz() + "/demo-precos.csv");
         }},
        {"demo/programas/004_resumo_vendas.pas",
         {"texto", "banco de dados", "datasets", "e-mail"},
         [](const Pasta&) {},
         [](const Pasta&, const std::string& saida, TSQLConnection&) { EXPECT_EQ(saida, ""); }},
        {"demo/programas/005_arquiva_xml.pas",
         {"arquivos", "texto", "banco de dados"},
         [](const Pasta& p) { PrepararNotas(p.raiz() + "/demo-nfe/"); },
         [](const Pasta& p, const std::string& saida, TSQLConnection&) {
             VerificarNotas(saida, p.raiz() + "/demo-nfe/", Arquivos(p.raiz(), "demo-NFe_"));
         }},
        {"demo/programas/007_painel_vendas.pas",
         {"indicadores", "datasets", "texto"},
         [](const Pasta&) {},
         [](const Pasta&, const std::string& saida, TSQLConnection&) {
             // Only the fixed part of the output is checked; the total follows it.
             Contem(saida, "Indicador de vendas publicado: 2 vendedores, total ");
         }},
        {"demo/programas/008_relatorio_vendas.pas",
         {"relatórios", "e-mail"},
         [](const Pasta& p) { fs::create_directories(p.raiz() + "/demo"); },
         [](const Pasta& p, const std::string& saida, TSQLConnection&) {
             // '{DEMO}/' is rewritten to raiz + "/demo/", which is why preparar creates that
             // folder.
             const std::string pdf = p.raiz() + "/demo/relatorio_vendas.pdf";
             Contem(saida, "Relatório gravado em " + pdf);
             EXPECT_TRUE(fs::exists(pdf));
         }},
    };
    return programas;
}

// Skips nothing. For each family, it expects the routine to be missing if the family is pending
// and registered otherwise, so a delivered family that is still marked pending fails here.
TEST(FamiliasDeRotinas, AsPendentesAindaFaltamEAsOutrasEstaoRegistradas) {
    for (const Familia& f : kFamilias) {
        if (f.pendente)
            EXPECT_FALSE(RotinaRegistrada(f.rotina))
                << "as rotinas de " << f.nome << " (" << f.rotina
                << ") chegaram: tire a família das pendentes em exemplos_test.cpp";
        else
            EXPECT_TRUE(RotinaRegistrada(f.rotina)) << f.nome << ": " << f.rotina;
    }
}

// One database for every program: the demo's ERP tables and rows on the schema.
class ProgramaExemplo : public ::testing::TestWithParam<size_t> {
protected:
    // One database for the whole suite: first the demo schema and rows, then the demo report, then
    // the mail settings. Every case runs on the same database, so a change one program makes is
    // seen by the programs after it.
    static void SetUpTestSuite() {
        db_ = new test::FirebirdDb();
        db_->Isql(Ler("demo/erp_demo.sql"));
        db_->Isql(RelatorioDemo());
        // the demo's mail server, on a port of its own
        smtp_ = new test::SmtpSink(test::SmtpSink::Modo::Plain);
        // Points the ERP's SMTP settings at the local sink's port, so the e-mail programs deliver
        // to it.
        db_->Isql("UPDATE BA_CONFIGNOTIFICACAOEMAIL SET ENDERECOSMTP = '127.0.0.1', PORTA = " +
                  std::to_string(smtp_->porta()) + ";");
    }
    // Frees both objects and resets the pointers to null.
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
        delete smtp_;
        smtp_ = nullptr;
    }
    // owned: the suite's database and mail server, freed by TearDownTestSuite
    static test::FirebirdDb* db_;
    static test::SmtpSink* smtp_;
};
test::FirebirdDb* ProgramaExemplo::db_ = nullptr;
test::SmtpSink* ProgramaExemplo::smtp_ = nullptr;

TEST_P(ProgramaExemplo, CompilaERodaNoContainerCarregado) {
    const Programa& p = Programas()[GetParam()];
    // The pending check comes before preparar, so a skipped case creates nothing.
    for (const std::string& nome : p.familias) {
        const Familia& f = FamiliaDe(nome);
        if (f.pendente)
            GTEST_SKIP() << p.arquivo << " chama as rotinas de " << f.nome << " (" << f.rotina
                         << "), que ainda não estão na main";
    }
    Pasta pasta;
    p.preparar(pasta);
    std::string fonte = Ler(p.arquivo);
    // Only paths that open a quoted literal are rewritten, and only for these three prefixes. Any
    // other absolute path in a program is left as it is.
    fonte = test::Trocar(fonte, "'/srv/erp/", "'" + pasta.raiz() + "/srv/erp/");
    fonte = test::Trocar(fonte, "'/tmp/quorvane-demo-", "'" + pasta.raiz() + "/demo-");
    fonte = test::Trocar(fonte, "'{DEMO}/", "'" + pasta.raiz() + "/demo/");

    TSQLConnection conexao;
    // Each case gets a new connection to the suite's database. The same connection goes to RodarPA
    // and to verificar, so the checks read what the run wrote.
    conexao.Params = db_->ConnectionParams();
    conexao.Open();
    test::ExecucaoScript r = test::RodarPA(fonte, &conexao);
    // On a compile failure, the message shows r.erro.
    EXPECT_TRUE(r.compilou) << r.erro;
    EXPECT_EQ(r.erro, "");
    p.verificar(pasta, r.saida, conexao);
    conexao.Close();
}

// Builds the case name from the file stem: each non-alphanumeric character becomes '_', and the
// prefix is demo_ when the stem starts with a digit, exemplo_ otherwise. For example,
// "001_sinal_de_vida" gives "demo_001_sinal_de_vida" and "arquiva_xml" gives
// "exemplo_arquiva_xml".
std::string NomeDoCaso(const ::testing::TestParamInfo<size_t>& info) {
    std::string n = fs::path(Programas()[info.param].arquivo).stem().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return (std::isdigit(static_cast<unsigned char>(n[0])) ? "demo_" : "exemplo_") + n;
}

// One case for each index from 0 up to, but not including, the table's size.
INSTANTIATE_TEST_SUITE_P(Todos, ProgramaExemplo, ::testing::Range<size_t>(0, Programas().size()),
                         NomeDoCaso);

TEST(ProgramasExemplo, ATabelaCobreCadaArquivo) {
    // every example and demo program has its case above
    std::vector<std::string> arquivos;
    // Collects every .pas file in both folders as a path from the repository root, the same form
    // Programa::arquivo uses.
    for (const char* pasta : {"tests/fixtures/examples", "demo/programas"})
        for (auto& e : fs::directory_iterator(std::string(QV_SOURCE_DIR) + "/" + pasta))
            if (e.path().extension() == ".pas")
                arquivos.push_back(std::string(pasta) + "/" + e.path().filename().string());
    for (const std::string& a : arquivos) {
        bool coberto = false;
        for (const Programa& p : Programas()) coberto = coberto || a == p.arquivo;
        EXPECT_TRUE(coberto) << a << " não está em Programas()";
    }
    // Once every file is covered, equal counts also catch a duplicate row or a row for a file that
    // is not there.
    EXPECT_EQ(Programas().size(), arquivos.size());
}

}  // namespace
}  // namespace qv
