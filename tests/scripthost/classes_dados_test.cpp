// The data classes as autonomous programs use them, run through the loaded container: the
// dataset's fields, values, states, searches, indexes, bookmarks, aggregates, filter options
// and files; the query's navigation, fields and parameters on a real database. Expected values
// are the platform's behaviour, worked out by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/factory_dao.h"
#include "db/sql_connection.h"
#include "script/thread_output.h"
#include "scripthost/classes_padrao.h"
#include "scripthost/inicializacao.h"
#include "scripthost/programa_autonomo.h"
#include "scripthost/rotinas_registro.h"
#include "support/firebird_db.h"
#include "support/temp_dir.h"

namespace qv {

// VarArrayOf as the standard library gives it: the values as one variant array.
class TQor_Rotinas_TesteVariantes : public TQor_Rotinas_Generico {
public:
    QV_CLASS_NAME(TQor_Rotinas_TesteVariantes)
    static const TClasseInfo& Classe() {
        static const TClasseInfo info = [] {
            TMetodoInfo m;
            m.nome = "VarArrayOf";
            m.atributos = TAtributo_Rotina_PontoEntrada;
            TParametroInfo p;
            p.nome = "Values";
            p.modo = TModoParametro::Const;
            p.tipo = "array of const";
            m.parametros.push_back(p);
            m.tipoRetorno = "Variant";
            m.invocar = [](void*, std::vector<script::Value>& args) { return args.at(0); };
            return TDeclaracaoClasse<TQor_Rotinas_TesteVariantes>("TQor_Rotinas_TesteVariantes",
                                                                  &TQor_Rotinas_Generico::Classe())
                .Ancestral<TQor_Rotinas_Generico>()
                .MetodoManual(std::move(m))
                .Construir();
        }();
        return info;
    }
};

namespace {

struct Execucao {
    std::string saida;
    std::string erro;  // compile error or the error that ended the run
};

class ClassesDados : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizarRegistros();
        RegistrarInicializacao([] {
            TQor_Rotinas_Registrar::GetInstancia()->Registrar(
                &TQor_Rotinas_TesteVariantes::Classe());
        });
    }
    void TearDown() override {
        FinalizarRegistros();
        TQor_FactoryDAO::DestruirInstancia();
    }

    Execucao Rodar(const std::string& fonte, TSQLConnection* conexao = nullptr) {
        Execucao r;
        script::TThreadOutput saida([&](std::string_view linha) {
            r.saida += linha;
            r.saida += '\n';
        });
        TQor_ProgramaAutonomo_Container c;
        c.SetCodigo_Fonte(fonte);
        c.SetConexaoBanco(conexao);
        try {
            TQor_ProgramaAutonomoCompiladorUtils().Executar(&c, true);
            if (!c.CompiladorOutput()->ExecucaoSucesso())
                r.erro = c.CompiladorOutput()->MensagemExcecao();
        } catch (const std::exception& e) { r.erro = e.what(); }
        return r;
    }
};

// The error's own text: what follows "Erro: " in the layered message of a failed member.
const char* kMsg =
    "function Msg(E: Exception): string; var P: Integer; begin P := Pos('Erro: ', E.Message); "
    "if P > 0 then Result := Copy(E.Message, P + 6, 1000) else Result := E.Message; end;\n";

// ID (required), NOME, VALOR (2 places): (1, Ana, 10,50) (2, bruno, 2,25) (3, Bruna, null)
// (4, Carla, 7) (5, ana, null).
const char* kDados =
    "C := TClientDataSet.Create(nil);\n"
    "C.FieldDefs.Add('ID', ftInteger, 0, TRUE);\n"
    "C.FieldDefs.Add('NOME', ftString, 10);\n"
    "C.FieldDefs.Add('VALOR', ftFMTBcd, 2);\n"
    "C.CreateDataSet;\n"
    "C.AppendRecord([1, 'Ana', 10.5]); C.AppendRecord([2, 'bruno', 2.25]);\n"
    "C.AppendRecord([3, 'Bruna']); C.AppendRecord([4, 'Carla', 7]); C.AppendRecord([5, 'ana']);\n"
    "C.First;\n";

std::string ComDados(const std::string& corpo, const std::string& vars = "") {
    return std::string(kMsg) + "var C: TClientDataSet; " + vars + "\nbegin\n" + kDados + corpo +
           "\nC.Free;\nend.";
}

// The IDs in the dataset's current order.
const char* kIds =
    "procedure Ids(D: TClientDataSet); begin D.First; while not D.Eof do begin Write(D['ID'], "
    "' '); D.Next; end; WriteLn; end;\n";

TEST_F(ClassesDados, DataSetFieldsValuesAndStates) {
    Execucao r =
        Rodar(std::string(kMsg) +
              "var C: TClientDataSet; F: TField;\nbegin\nC := TClientDataSet.Create(nil);\n"
              "WriteLn(C.State = dsInactive, C.Active);\n" +
              std::string(kDados) +
              "WriteLn(C.FieldCount, C.Fields.Count, ' ', C.Fields[1].FieldName, ' ', C.State = "
              "dsBrowse);\n"
              "WriteLn(C['NOME'], ' ', C.FieldValues['VALOR'], ' ', C.Fields[2].AsString, ' ', "
              "C.Fields.FieldByName('id').Index);\n"
              "C.Next; C.Next; WriteLn(VarIsNull(C['VALOR']), C.Fields[2].IsNull, ' ', C.RecNo);\n"
              "C.Append; WriteLn(C.State = dsInsert, C.Modified);\n"
              "C['ID'] := 6; C.FieldValues['NOME'] := 'Davi'; WriteLn(C.Modified);\n"
              "C.Post; WriteLn(C.State = dsBrowse, C.Modified, C.RecordCount, ' ', C['NOME']);\n"
              "C.First; C.Edit; C.FieldValues['ID;NOME'] := VarArrayOf([10, 'Ada']); "
              "WriteLn(C.State = dsEdit); C.Post; WriteLn(C['ID'], C['NOME']);\n"
              "F := C.FindField('NADA'); WriteLn(F = nil);\n"
              "C.DisableControls; WriteLn(C.ControlsDisabled); C.EnableControls; "
              "WriteLn(C.ControlsDisabled);\n"
              "try C['NADA'] := 1 except on E: Exception do WriteLn(Msg(E)) end;\n"
              "C.Free;\nend.");
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "TRUEFALSE\n"
              "33 NOME TRUE\n"
              "Ana 10,5 10,50 0\n"
              "TRUETRUE 3\n"
              "TRUEFALSE\n"
              "TRUE\n"
              "TRUEFALSE6 Davi\n"
              "TRUE\n"
              "10Ada\n"
              "TRUE\n"
              "TRUE\n"
              "FALSE\n"
              "Campo 'NADA' não encontrado\n");
}

TEST_F(ClassesDados, FieldMembersAreThePlatformsForDatasetAndQueryFieldsAlike) {
    Execucao r = Rodar(ComDados(
        "F := C.Fields[1];\n"
        "WriteLn(F.ClassName, ' ', C.Fields[0].ClassName, ' ', C.Fields[2].ClassName, ' ', "
        "Ord(F.DataType), ' ', F.DataType = ftString, ' ', F.Size, ' ', F.Index, ' ', "
        "C.Fields[0].Required, F.Required);\n"
        "C.Edit; F.Clear; WriteLn(F.IsNull, F.AsString = ''); C.Cancel; WriteLn(F.IsNull);\n"
        "F.ReadOnly := TRUE; C.Edit;\n"
        "try F.AsString := 'x' except on E: Exception do WriteLn(Msg(E)) end;\n"
        "F.ReadOnly := FALSE; C.Cancel;\n"
        "C.Append; C['NOME'] := 'sem id';\n"
        "try C.Post except on E: Exception do WriteLn(Msg(E)) end; C.Cancel;\n"
        "C.Fields[0].Required := FALSE; C.Append; C['NOME'] := 'agora'; C.Post; "
        "WriteLn(C.RecordCount);",
        "F: TField;"));
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "TStringField TIntegerField TFMTBCDField 1 TRUE 10 1 TRUEFALSE\n"
              "TRUETRUE\n"
              "FALSE\n"
              "O campo 'NOME' não pode ser modificado\n"
              "O campo 'ID' deve ter um valor\n"
              "6\n");
}

TEST_F(ClassesDados, LocateAndLookupWithTheirOptions) {
    Execucao r = Rodar(ComDados(
        "WriteLn(C.Locate('NOME', 'BRUNO', []), ' ', C['ID']);\n"
        "WriteLn(C.Locate('NOME', 'BRUNO', [loCaseInsensitive]), ' ', C['ID']);\n"
        "WriteLn(C.Locate('NOME', 'Brun', [loPartialKey]), ' ', C['ID']);\n"
        "WriteLn(C.Locate('nome', 'brun', [loCaseInsensitive, loPartialKey]), ' ', C['ID']);\n"
        "WriteLn(C.Locate('ID;NOME', VarArrayOf([4, 'Carla']), []), ' ', C.RecNo);\n"
        "WriteLn(C.Locate('ID;NOME', VarArrayOf([4, 'Ana']), []), ' ', C.RecNo);\n"
        "WriteLn(C.Lookup('ID', 3, 'NOME'), ' ', VarIsNull(C.Lookup('ID', 9, 'NOME')), ' ', "
        "C.RecNo);\n"
        "WriteLn(C.Locate('VALOR', 7, []), ' ', C['ID']);\n"
        "try C.Locate('XPTO', 1, []) except on E: Exception do WriteLn(Msg(E)) end;\n"
        "try C.Locate('ID;NOME', 1, []) except on E: Exception do WriteLn(Msg(E)) end;"));
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "FALSE 1\n"
              "TRUE 2\n"
              "TRUE 3\n"
              "TRUE 2\n"
              "TRUE 4\n"
              "FALSE 4\n"
              "Bruna TRUE 4\n"
              "TRUE 4\n"
              "Campo 'XPTO' não encontrado\n"
              "Informe os valores dos campos 'ID;NOME' com VarArrayOf\n");
}

TEST_F(ClassesDados, IndexDefinitionsOrderAndUniqueKeys) {
    Execucao r = Rodar(std::string(kMsg) + kIds + "var C: TClientDataSet;\nbegin\n" + kDados +
                       "C.AddIndex('IDX_NOME', 'NOME', []); C.IndexName := 'IDX_NOME'; Ids(C);\n"
                       "C.IndexDefs.Add('IDX_DESC', 'ID', [ixDescending]); "
                       "C.IndexName := 'IDX_DESC'; Ids(C);\n"
                       "C.AddIndex('IDX_CI', 'NOME;ID', [], 'ID', 'NOME'); C.IndexName := "
                       "'IDX_CI'; Ids(C);\n"
                       "WriteLn(C.IndexDefs.Count, ' ', C.IndexDefs[1].Name, ' ', "
                       "C.IndexDefs.IndexOf('idx_ci'), ' ', C.IndexDefs.Find('IDX_CI').Fields);\n"
                       "try C.AddIndex('IDX_U', 'NOME', [ixUnique, ixCaseInsensitive]) except on "
                       "E: Exception do WriteLn(Msg(E)) end;\n"
                       "C.AddIndex('IDX_U', 'ID', [ixUnique]); C.Append; C['ID'] := 3; "
                       "try C.Post except on E: Exception do WriteLn(Msg(E)) end; C.Cancel;\n"
                       "C.DeleteIndex('IDX_CI'); WriteLn(C.IndexName = '', C.IndexDefs.Count);\n"
                       "C.IndexFieldNames := 'VALOR;ID'; Ids(C);\n"
                       "C.IndexDefs.Clear; WriteLn(C.IndexDefs.Count);\n"
                       "C.Free;\nend.");
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "1 3 4 5 2 \n"  // bytewise: Ana Bruna Carla ana bruno
              "5 4 3 2 1 \n"
              "5 1 3 2 4 \n"  // ana/Ana by ID descending, then Bruna bruno Carla
              "3 IDX_DESC 2 NOME;ID\n"
              "Violação de chave no índice 'IDX_U'\n"
              "Violação de chave no índice 'IDX_U'\n"
              "TRUE3\n"
              "3 5 2 4 1 \n"  // nulls first, then 2,25 7 10,50
              "0\n");
}

TEST_F(ClassesDados, BookmarksFollowTheirRecord) {
    Execucao r = Rodar(ComDados(
        "C.RecNo := 3; B := C.GetBookmark; C.Last; B2 := C.GetBookmark;\n"
        "C.First; C.GotoBookmark(B); WriteLn(C.RecNo, ' ', C['NOME']);\n"
        "WriteLn(C.CompareBookmarks(B, B2), C.CompareBookmarks(B2, B), C.CompareBookmarks(B, B));\n"
        "C.IndexFieldNames := 'NOME'; C.First; C.GotoBookmark(B); WriteLn(C.RecNo, ' ', "
        "C['NOME'], ' ', C.CompareBookmarks(B, B2));\n"
        "C.Delete; WriteLn(C.BookmarkValid(B), C.BookmarkValid(B2));\n"
        "try C.GotoBookmark(B) except on E: Exception do WriteLn(Msg(E)) end;\n"
        "C.FreeBookmark(B); C.FreeBookmark(B2);",
        "B, B2: TBookmark;"));
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "3 Bruna\n"
              "-110\n"
              "2 Bruna -1\n"  // Ana Bruna Carla ana bruno
              "FALSETRUE\n"
              "Registro não encontrado\n");
}

TEST_F(ClassesDados, AggregatesFollowTheFilterWhileActive) {
    Execucao r = Rodar(ComDados(
        "A := C.Aggregates.Add; A.AggregateName := 'TOTAL'; A.Expression := 'SUM(VALOR)';\n"
        "A.Active := TRUE; WriteLn(VarIsNull(A.Value), C.AggregatesActive);\n"
        "C.AggregatesActive := TRUE; WriteLn(A.Value);\n"
        "C.Filter := 'ID > 1'; C.Filtered := TRUE; WriteLn(C.Aggregates.Find('total').Value);\n"
        "A := C.Aggregates.Add; A.Expression := 'COUNT(*)'; A.Active := TRUE;\n"
        "WriteLn(C.Aggregates.Count, ' ', C.Aggregates[1].Value);\n"
        "C.Aggregates.Clear; WriteLn(C.Aggregates.Count);",
        "A: TAggregate;"));
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida, "TRUEFALSE\n19,75\n9,25\n2 4\n0\n");
}

TEST_F(ClassesDados, FilterOptionsCaseAndPartialComparison) {
    Execucao r = Rodar(ComDados(
        "C.Filter := 'NOME = ''br*'''; C.Filtered := TRUE; WriteLn(C.RecordCount);\n"
        "C.FilterOptions := [foCaseInsensitive]; WriteLn(C.RecordCount);\n"
        "C.FilterOptions := [foCaseInsensitive, foNoPartialCompare]; WriteLn(C.RecordCount);\n"
        "C.FilterOptions := []; C.Filter := 'NOME <> ''B*'''; WriteLn(C.RecordCount);\n"
        "C.FilterOptions := [foCaseInsensitive]; C.Filter := 'NOME = ''ANA'''; "
        "WriteLn(C.RecordCount);"));
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida, "1\n2\n0\n4\n2\n");
}

TEST_F(ClassesDados, FilesKeepStructureIndexesAndEveryRecord) {
    test::TempDir dir;
    const std::string arquivo = dir.file("dados.json");
    std::string comBarras = arquivo;  // as a script written on Windows names it
    for (char& c : comBarras)
        if (c == '/') c = '\\';
    Execucao r = Rodar(std::string(kMsg) + kIds + "var C, D: TClientDataSet;\nbegin\n" + kDados +
                       "C.AddIndex('IDX_NOME', 'NOME', [ixDescending]);\n"
                       "C.Filter := 'ID < 3'; C.Filtered := TRUE;\n"
                       "C.SaveToFile('" +
                       arquivo +
                       "', dfXML);\n"
                       "D := TClientDataSet.Create(nil); D.LoadFromFile('" +
                       comBarras +
                       "');\n"
                       "WriteLn(D.RecordCount, ' ', D.FieldCount, ' ', D.IndexDefs.Count, ' ', "
                       "D.Fields[0].Required, ' ', D.FieldDefs[2].Size);\n"
                       "D.IndexName := 'IDX_NOME'; Ids(D);\n"
                       "D.RecNo := 1; WriteLn(D['NOME'], ' ', VarIsNull(D['VALOR']));\n"
                       "try D.LoadFromFile('" +
                       dir.file("nada.json") +
                       "') except on E: Exception do WriteLn(Pos('nada.json', Msg(E)) > 0) end;\n"
                       "D.Free; C.Free;\nend.");
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida, "5 3 1 TRUE 2\n2 5 4 3 1 \nbruno FALSE\nTRUE\n");

    // the document itself, as dataset_file.h describes it
    nlohmann::json doc = nlohmann::json::parse(test::ReadFile(arquivo));
    EXPECT_EQ(doc["formato"], "quorvane-clientdataset");
    EXPECT_EQ(doc["versao"], 1);
    EXPECT_EQ(doc["campos"][0],
              nlohmann::json::parse(R"({"nome":"ID","tipo":"ftInteger","tamanho":0,
                                        "obrigatorio":true,"precisao":0})"));
    EXPECT_EQ(doc["campos"][2]["tipo"], "ftFMTBcd");
    EXPECT_EQ(doc["indices"][0]["opcoes"], nlohmann::json::parse(R"(["ixDescending"])"));
    EXPECT_EQ(doc["registros"].size(), 5u);
    EXPECT_EQ(doc["registros"][0], nlohmann::json::parse(R"([1, "Ana", "10.50"])"));
    EXPECT_EQ(doc["registros"][2], nlohmann::json::parse(R"([3, "Bruna", null])"));

    test::WriteFile(arquivo, R"({"formato":"quorvane-clientdataset","versao":1,
        "campos":[{"nome":"N","tipo":"ftInteger"}],"registros":[["x"]]})");
    r = Rodar("var D: TClientDataSet; begin D := TClientDataSet.Create(nil); D.LoadFromFile('" +
              arquivo + "'); end.");
    EXPECT_NE(r.erro.find("valor inválido para o campo 'N' no registro 1"), std::string::npos)
        << r.erro;
}

// The query on a real database: a forward-only cursor that can still go back to its start,
// count its rows and reach its fields and parameters as the platform's query does.
class ConsultaScript : public ClassesDados {
protected:
    void SetUp() override {
        ClassesDados::SetUp();
        db_.Isql(
            "CREATE TABLE T (ID INTEGER NOT NULL, NOME VARCHAR(20), VALOR NUMERIC(15,2), "
            "DATA DATE);\n"
            "INSERT INTO T VALUES (1, 'Ana', 10.5, '2024-12-31');\n"
            "INSERT INTO T VALUES (2, 'Beto', NULL, NULL);\n"
            "INSERT INTO T VALUES (3, 'Caio', 2.25, '2025-01-02');\n");
        conexao_.Params = db_.ConnectionParams();
        conexao_.Open();
    }
    void TearDown() override {
        conexao_.Close();
        ClassesDados::TearDown();
    }
    test::FirebirdDb db_;
    TSQLConnection conexao_;
};

TEST_F(ConsultaScript, NavigatesCountsAndReadsItsFields) {
    Execucao r = Rodar(
        std::string(kMsg) +
            "var Q: TSQLQuery; F: TField;\nbegin\nQ := TSQLQuery.Create(nil);\n"
            "Q.SQL.Text := 'SELECT ID, NOME, VALOR, DATA FROM T WHERE ID >= :MIN ORDER BY ID -- "
            "fim';\n"
            "Q.ParamByName('MIN').AsInteger := 2; WriteLn(Q.State = dsInactive);\n"
            "Q.Open;\n"
            "WriteLn(Q.State = dsBrowse, Q.Bof, Q.Eof, Q.IsEmpty, ' ', Q.RecordCount, ' ', "
            "Q.FieldCount, Q.Fields.Count);\n"
            "F := Q.Fields[2];\n"
            "WriteLn(Q.Fields[1].FieldName, ' ', Q['NOME'], ' ', Q.FieldValues['ID'], ' ', "
            "F.IsNull, ' ', F.ClassName, ' ', Q.Fields[0].Required, F.Required, ' ', F.Index, ' ', "
            "F.DataType = ftFMTBcd);\n"
            "Q.Next; WriteLn(Q.Bof, ' ', Q['ID'], ' ', FloatToStr(F.AsFloat), ' ', "
            "FormatDateTime('dd/mm/yyyy', Q.FieldByName('DATA').AsDateTime));\n"
            "Q.First; WriteLn(Q.Bof, ' ', Q['ID']);\n"
            "Q.Last; WriteLn(Q.Eof, Q.Bof, ' ', Q['ID'], ' ', Q.RecordCount);\n"
            "try Q.Prior except on E: Exception do WriteLn(Msg(E)) end;\n"
            "try F.AsString := 'x' except on E: Exception do WriteLn(Msg(E)) end;\n"
            "try Q['NOME'] := 'x' except on E: Exception do WriteLn(Msg(E)) end;\n"
            "Q.Close; Q.Params[0].AsInteger := 99; Q.Open;\n"
            "WriteLn(Q.IsEmpty, Q.Bof, Q.Eof, Q.RecordCount); Q.Last; WriteLn(Q.IsEmpty, Q.Bof);\n"
            "Q.DisableControls; Q.EnableControls; Q.Free;\nend.",
        &conexao_);
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "TRUE\n"
              "TRUETRUEFALSEFALSE 2 44\n"
              "NOME Beto 2 TRUE TFMTBCDField TRUEFALSE 2 TRUE\n"
              "FALSE 3 2,25 02/01/2025\n"
              "TRUE 2\n"
              "TRUEFALSE 3 2\n"
              "Operação não permitida em um dataset unidirecional\n"
              "Não é possível modificar um dataset somente leitura\n"
              "Não é possível modificar um dataset somente leitura\n"
              "TRUETRUETRUE0\n"
              "TRUETRUE\n");
}

TEST_F(ConsultaScript, ParametersTakeTheirTypeAndValue) {
    Execucao r = Rodar(
        "var Q: TSQLQuery; P: TParam;\nbegin\nQ := TSQLQuery.Create(nil);\n"
        "Q.SQL.Add('SELECT COUNT(*) AS N FROM T');\n"
        "Q.SQL.Add('WHERE ID >= :MIN AND NOME <> :NOME');\n"
        "WriteLn(Q.Params.Count, Q.ParamCount, ' ', Q.Params[0].Name, ' ', Q.Params[1].Name, ' ', "
        "Q.SQL.Count);\n"
        "P := Q.Params[0]; WriteLn(Ord(P.DataType), P.Bound);\n"
        "P.DataType := ftInteger; P.Value := '2'; WriteLn(Ord(P.DataType), ' ', P.Value + 1, ' ', "
        "P.Bound);\n"
        "Q.Params.ParamValues['NOME'] := '*'; WriteLn(Q.ParamByName('nome').DataType = ftString);\n"
        "Q.Open; WriteLn(Q['N']); Q.Close;\n"
        "P.DataType := ftFloat; WriteLn(P.Value, ' ', Ord(P.DataType));\n"
        "P.DataType := ftDate; WriteLn(FormatDateTime('dd/mm/yyyy', P.AsDateTime));\n"
        "P.Value := 1.5; WriteLn(FormatDateTime('dd/mm/yyyy hh:nn', P.Value));\n"
        "P.Clear; WriteLn(P.IsNull, ' ', Ord(P.DataType));\n"
        "P.DataType := ftUnknown; P.Value := 10.25; WriteLn(Ord(P.DataType), ' ', P.AsString);\n"
        "Q.Free;\nend.",
        &conexao_);
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(r.saida,
              "22 MIN NOME 2\n"
              "0FALSE\n"
              "3 3 TRUE\n"
              "TRUE\n"
              "2\n"
              "2 6\n"
              "01/01/1900\n"
              "31/12/1899 12:00\n"
              "TRUE 9\n"
              "6 10,25\n");
}

}  // namespace
}  // namespace qv
