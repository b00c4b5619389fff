// The example autonomous programs compile and run against a stub of the service's routines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "script/script.h"
#include "script/string_list.h"

namespace qv::script {
namespace {

std::string ReadExample(const std::string& name) {
    std::ifstream f(std::string(QV_SOURCE_DIR) + "/../shared/examples/" + name);
    if (!f) f.open("/work/shared/examples/" + name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

Value Handle(const void* p) {
    return Value::Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)));
}

// Records every call; datasets have `rows` records whose fields read as "F<row>".
struct Stub {
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<TStringList>> sqlTexts;
    std::map<uint64_t, int> cursor;
    int rows = 2;
    bool filesExist = false;  // what ArquivoValidarExiste answers
    uint64_t next = 1000;

    CallEvent Routine(Value result) {
        return [this, result](ObjectHandle, const std::string&, const std::string& name,
                              std::vector<Value>& p) {
            std::string line = name;
            for (auto& v : p)
                line += "|" + (v.kind() == VK::Obj ? std::string("obj") : v.AsString());
            calls.push_back(line);
            if (name == "PrepararQuery" || name == "ExecutarConsultaCDS" || name == "CDSDistinct")
                return Value::Int(static_cast<int64_t>(++next));
            if (name == "QuebrarTexto") {
                auto* l = new TStringList;
                l->strictDelimiter = true;
                l->SetDelimitedText(p[0].AsString(), U';', U'"');
                return Handle(static_cast<NativeObject*>(l));
            }
            return result;
        };
    }

    void Declare(Script& s) {
        auto prop = [this](const char* name) {
            return
                [this, name](ObjectHandle o, const std::string& cls, const std::string&) -> Value {
                    if (std::string(name) == "SQL") {
                        sqlTexts.push_back(std::make_unique<TStringList>());
                        return Handle(static_cast<NativeObject*>(sqlTexts.back().get()));
                    }
                    if (std::string(name) == "Eof") return Value::Bool(cursor[o] >= rows);
                    if (std::string(name) == "RecordCount") return Value::Int(rows);
                    return Value::Str(cls + "." + name);
                };
        };
        auto setter = [this](ObjectHandle, const std::string& cls, const std::string& name,
                             const Value& v) {
            calls.push_back(cls + "." + name + ":=" + v.AsString());
        };
        auto method = [this](ObjectHandle o, const std::string&, const std::string& name,
                             std::vector<Value>&) -> Value {
            if (name == "First") cursor[o] = 0;
            if (name == "Next") cursor[o]++;
            if (name == "ParamByName" || name == "FieldByName")
                return Value::Int(static_cast<int64_t>(++next));
            return Value();
        };
        HostClass& param = s.AddClass("TParam", "TObject");
        for (const char* p :
             {"AsInteger:Integer", "AsFloat:Double", "AsString:string", "AsDateTime:TDateTime"}) {
            std::string d(p);
            param.AddProperty(d.substr(0, d.find(':')), d.substr(d.find(':') + 1), prop("value"),
                              setter);
        }
        HostClass& field = s.AddClass("TField", "TObject");
        field.AddProperty("AsString", "string", prop("AsString"), nullptr);
        field.AddProperty(
            "AsFloat", "Double",
            [](ObjectHandle, const std::string&, const std::string&) { return Value::Float(12.5); },
            nullptr);
        field.AddProperty(
            "AsDateTime", "TDateTime",
            [](ObjectHandle, const std::string&, const std::string&) { return Value::Date(45000); },
            nullptr);
        HostClass& query = s.AddClass("TSQLQuery", "TObject");
        query.AddProperty("SQL", "TStrings", prop("SQL"), nullptr);
        query.AddMethod("function ParamByName(const Value: string): TParam", method);
        HostClass& cds = s.AddClass("TClientDataSet", "TObject");
        cds.AddMethod("procedure First", method);
        cds.AddMethod("procedure Next", method);
        cds.AddMethod("function FieldByName(const FieldName: string): TField", method);
        cds.AddProperty("Eof", "Boolean", prop("Eof"), nullptr);
        cds.AddProperty("RecordCount", "Integer", prop("RecordCount"), nullptr);

        s.AddMethod("function PrepararQuery: TSQLQuery", Routine(Value()));
        s.AddMethod("function ExecutarConsultaCDS(Query: TSQLQuery): TClientDataSet",
                    Routine(Value()));
        s.AddMethod("procedure ExecutarOperacao(Query: TSQLQuery)", Routine(Value()));
        s.AddMethod("procedure IniciarTransacao", Routine(Value()));
        s.AddMethod("procedure FinalizarTransacao(Commit: Boolean)", Routine(Value()));
        s.AddMethod("function VerificarTransacaoAberta: Boolean", Routine(Value::Bool(true)));
        s.AddMethod(
            "function ArquivoValidarExiste(const Caminho: string; MostrarMensagem: Boolean): "
            "Boolean",
            Routine(Value::Bool(filesExist)));
        s.AddMethod("procedure ArquivoCompactar(const ArquivoZip: string; Arquivos: TStringList)",
                    Routine(Value()));
        s.AddMethod("procedure ArquivoDeletar(const Caminho: string)", Routine(Value()));
        s.AddMethod("procedure ArquivoMover(const Origem, Destino: string)", Routine(Value()));
        s.AddMethod("function QuebrarTexto(const Texto, Separador: string): TStringList",
                    Routine(Value()));
        s.AddMethod("function ArredondarPadraoInternacional(Valor: Double; Casas: Integer): Double",
                    Routine(Value::Float(1)));
        s.AddMethod(
            "function CaracterFormatarCampoData(Data: TDateTime; Tipo: Integer; Separador: "
            "string): string",
            Routine(Value::Str("20240131")));
        s.AddMethod(
            "function CaracterPreencherString(const Texto: string; Tamanho, Lado, Tipo: Integer; "
            "Cortar: Boolean): string",
            Routine(Value::Str("P")));
        s.AddMethod(
            "function CaracterFormatarString(const Texto: string; Tamanho: Integer; Maiusculo, "
            "Cortar: Boolean; Tipo: Integer): string",
            Routine(Value::Str("S")));
        s.AddMethod(
            "function CaracterFormatarValor(Valor: Double; Casas, Tipo: Integer; Milhar: Boolean): "
            "string",
            Routine(Value::Str("1,00")));
        s.AddMethod("function CaracterValorPorExtenso(Valor: Double): string",
                    Routine(Value::Str("um real")));
        s.AddMethod(
            "function CDSSomarCampo(DataSet: TClientDataSet; const Expressao, Filtro: string): "
            "Double",
            Routine(Value::Float(10)));
        s.AddMethod(
            "function CDSDistinct(DataSet: TClientDataSet; const Campos, Filtro: string): "
            "TClientDataSet",
            Routine(Value()));
        s.AddMethod("function CDSGerarHTML(DataSet: TClientDataSet): string",
                    Routine(Value::Str("<table/>")));
        s.AddMethod("procedure EnviarEmail(const De, Para, Assunto, Corpo, Anexos: string)",
                    Routine(Value()));
    }
};

struct Outcome {
    std::string out, error;
    std::vector<std::string> calls;
};

Outcome RunExample(const std::string& name, bool filesExist = false) {
    Stub stub;
    stub.filesExist = filesExist;
    Script s;
    Outcome o;
    s.SetOutput([&](const std::string& t) { o.out += t; });
    stub.Declare(s);
    s.SetSource(ReadExample(name));
    if (!s.Compile()) {
        o.error = "compile: " + s.ErrorMsg() + " " + s.ErrorPos();
        return o;
    }
    try {
        s.Execute();
    } catch (const std::exception& e) { o.error = e.what(); }
    o.calls = stub.calls;
    return o;
}

bool Called(const Outcome& o, const std::string& prefix) {
    for (auto& c : o.calls)
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(Examples, RemessaCobrancaWritesTheFile) {
    Outcome o = RunExample("remessa_cobranca.pas");
    // the stub's path does not exist: the run ends in SaveToFile's error after building the lines
    EXPECT_NE(o.error.find("/srv/erp/remessa/CB20240131.REM"), std::string::npos) << o.error;
    EXPECT_TRUE(Called(o, "CaracterFormatarValor|12,5|2|0|True"));
}

TEST(Examples, ImportaPrecosLeavesQuietlyWithoutTheFile) {
    Outcome o = RunExample("importa_precos.pas");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.out, "Nenhum arquivo de precos para importar\n");
    EXPECT_FALSE(Called(o, "IniciarTransacao"));
}

TEST(Examples, ImportaPrecosRollsBackWhenTheFileFails) {
    // the stub says the file exists but it cannot be read: the error leaves the script after
    // its handler rolled the transaction back
    Outcome o = RunExample("importa_precos.pas", true);
    EXPECT_NE(o.error.find("precos.csv"), std::string::npos) << o.error;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(Called(o, "IniciarTransacao"));
    EXPECT_TRUE(Called(o, "FinalizarTransacao|False"));
    EXPECT_FALSE(Called(o, "FinalizarTransacao|True"));
}

TEST(Examples, ResumoVendasSendsTheMail) {
    Outcome o = RunExample("resumo_vendas.pas");
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(Called(o, "TParam.AsDateTime:="));
    EXPECT_TRUE(Called(o, "EnviarEmail||gerencia@exemplo.com.br|Resumo de vendas|<p>Vendas de "));
}

TEST(Examples, ArquivaXmlReportsWhatItArchived) {
    Outcome o = RunExample("arquiva_xml.pas");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.out, "0 XML arquivados em /srv/erp/nfe/arquivo/NFe_20240131.zip\n");
    EXPECT_TRUE(Called(o, "TParam.AsInteger:="));
    EXPECT_FALSE(Called(o, "ArquivoCompactar"));
}

}  // namespace
}  // namespace qv::script
