// TField and TFields as scripts see them, over the fields of a dataset and of a query, and the
// field definitions of a dataset.
#include <cmath>

#include "platform/exception.h"
#include "scripthost/classes_padrao.h"

namespace qv {

namespace {

using TM = TModoParametro;
using script::Value;

// The field a query's script-side value holds: its row's value with the kind the field reads.
Variant ValorCampoConsulta(const TField& f) {
    // A null field gives the empty Variant before its type is checked, so a null numeric column
    // reads as empty rather than as zero.
    if (f.IsNull()) return {};
    // The data type picks the kind: every integer width becomes a 64-bit integer, the float types
    // a double, BCD stays BCD, the date and time types a date, and any other type (text included)
    // its string.
    switch (f.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc:
        case ftShortint:
        case ftByte:
        // Signed and unsigned widths all read through AsLargeInt, so an ftLongWord above the
        // 32-bit signed range keeps its value.
        case ftLongWord: return Variant(f.AsLargeInt());
        case ftBoolean: return Variant(f.AsBoolean());
        case ftFloat:
        case ftCurrency:
        case ftExtended:
        // ftCurrency is read with AsFloat here, so a query field's Value for a currency column is
        // a float, not a value scaled by 10000.
        case ftSingle: return Variant(f.AsFloat());
        case ftBCD:
        case ftFMTBcd: return Variant(f.AsBCD());
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
        // ftTime and ftOraTimeStamp also come out as dates, through AsDateTime.
        case ftOraTimeStamp: return Variant::FromDateTime(f.AsDateTime());
        default: return Variant(f.AsString());
    }
}

// A member of the abstract TField or TFields: its declaration stands for the same member of
// the object's own class, which is the one the executor calls; reaching this one is a fault.
[[noreturn]] void SoDeclaracao(const std::string& membro) {
    // Being [[noreturn]] lets the lambdas below that are declared to return a Value end in this
    // call with no return statement.
    throw EInvalidCast("O membro " + membro + " é chamado na classe do próprio objeto");
}

// The abstract class: the members of `modelo` under another name, none of them callable.
TClasseInfo Abstrata(const std::string& nome, const TClasseInfo& modelo) {
    // The result names `nome` with TObject as its ancestor, and keeps the model's member list, so
    // a script typed as TField or TFields sees the same members as the concrete classes.
    TClasseInfo i;
    i.nome = nome;
    i.nomeAncestral = "TObject";
    // Both lists are copied, so the model's own invokers stay callable for the concrete classes
    // that share it.
    i.metodosProprios = modelo.metodosProprios;
    i.propriedadesProprias = modelo.propriedadesProprias;
    // The name is captured by value because the lambda outlives this loop and is reached only if
    // the executor dispatches to the abstract class.
    for (auto& m : i.metodosProprios)
        m.invocar = [n = m.nome](void*, std::vector<Value>&) -> Value { SoDeclaracao(n); };
    for (auto& p : i.propriedadesProprias) {
        // The name is copied before p's accessors are replaced in place.
        const std::string n = p.nome;
        // Only accessors the model has are replaced: a read-only property keeps a null setter, so
        // it stays read-only in the abstract class too.
        if (p.ler) p.ler = [n](void*) -> Value { SoDeclaracao(n); };
        if (p.escrever) p.escrever = [n](void*, const Value&) { SoDeclaracao(n); };
        if (p.lerIndexado)
            p.lerIndexado = [n](void*, std::vector<Value>&) -> Value { SoDeclaracao(n); };
        if (p.escreverIndexado)
            p.escreverIndexado = [n](void*, std::vector<Value>&) { SoDeclaracao(n); };
    }
    return i;
}

}  // namespace

// The query field classes below route each of their writes to this throw, except the ReadOnly
// setter, which does nothing.
void FalhaDataSetSomenteLeitura() {
    throw EDatabaseError("Não é possível modificar um dataset somente leitura");
}

namespace {

// The members of a dataset's field, without its place under TField (which is built from them).
const TClasseInfo& MembrosCampoDataSet() {
    using F = TDataSetField;
    // A function-local static, built on the first call: ClasseTField and ClasseTClientDataSetField
    // both take their members from this one instance.
    static const TClasseInfo info =
        TDeclaracaoClasse<F>("TClientDataSetField", nullptr)
            .Prop<std::string>(
                "FieldName", +[](F& f) { return f.FieldName(); })
            .Prop<TFieldType>(
                "DataType", +[](F& f) { return f.DataType(); })
            .Prop<int32_t>(
                "Size", +[](F& f) { return static_cast<int32_t>(f.Size()); })
            .Prop<int32_t>(
                "Index", +[](F& f) { return static_cast<int32_t>(f.Index()); })
            .Prop<int32_t>(
                "FieldNo", +[](F& f) { return static_cast<int32_t>(f.FieldNo()); })
            .Prop<bool>(
                "Required", +[](F& f) { return f.Required(); },
                +[](F& f, bool v) { f.SetRequired(v); })
            .Prop<bool>(
                "ReadOnly", +[](F& f) { return f.ReadOnly(); },
                +[](F& f, bool v) { f.SetReadOnly(v); })
            .Prop<bool>(
                "IsNull", +[](F& f) { return f.IsNull(); })
            .Prop<std::string>(
                "AsString", +[](F& f) { return f.AsString(); },
                +[](F& f, std::string v) { f.SetAsString(v); })
            .Prop<int32_t>(
                "AsInteger", +[](F& f) { return f.AsInteger(); },
                +[](F& f, int32_t v) { f.SetAsInteger(v); })
            .Prop<int64_t>(
                "AsLargeInt", +[](F& f) { return f.AsLargeInt(); },
                +[](F& f, int64_t v) { f.SetAsLargeInt(v); })
            .Prop<double>(
                "AsFloat", +[](F& f) { return f.AsFloat(); },
                +[](F& f, double v) { f.SetAsFloat(v); })
            .Prop<double>(
                "AsCurrency", +[](F& f) { return f.AsCurrency(); },
                +[](F& f, double v) { f.SetAsCurrency(v); }, "Currency")
            .Prop<TDataHora>(
                "AsDateTime", +[](F& f) { return TDataHora(f.AsDateTime()); },
                +[](F& f, TDataHora v) { f.SetAsDateTime(v.valor); })
            .Prop<bool>(
                "AsBoolean", +[](F& f) { return f.AsBoolean(); },
                +[](F& f, bool v) { f.SetAsBoolean(v); })
            .Prop<Variant>(
                "Value", +[](F& f) { return f.Value(); }, +[](F& f, Variant v) { f.SetValue(v); })
            .Prop<Variant>(
                "AsVariant", +[](F& f) { return f.Value(); },
                +[](F& f, Variant v) { f.SetValue(v); })
            .Prop<std::string>(
                "Text", +[](F& f) { return f.Text(); },
                +[](F& f, std::string v) { f.SetAsString(v); })
            .Prop<std::string>(
                "DisplayText", +[](F& f) { return f.DisplayText(); })
            .Prop<std::string>(
                "DisplayFormat", +[](F& f) { return f.DisplayFormat(); },
                +[](F& f, std::string v) { f.SetDisplayFormat(v); })
            .Prop<std::string>(
                "DisplayLabel", +[](F& f) { return f.DisplayLabel(); },
                +[](F& f, std::string v) { f.SetDisplayLabel(v); })
            .Funcao("Clear", +[](F& f) { f.Clear(); }, {})
            .Funcao("ClassName", +[](F& f) { return std::string(f.ClassName()); }, {})
            .Construir();
    return info;
}

// The members of a dataset's field list.
const TClasseInfo& MembrosCamposDataSet() {
    using L = TDataSetFields;
    // Built once, like the field members, and shared by ClasseTFields and
    // ClasseTClientDataSetFields.
    static const TClasseInfo info =
        TDeclaracaoClasse<L>("TClientDataSetFields", nullptr)
            .Prop<int32_t>(
                "Count", +[](L& l) { return static_cast<int32_t>(l.Count()); })
            .PropIndexada<TDataSetField*, int32_t>(
                "Fields", "Index",
                +[](L& l, int32_t i) {
                    // Indexes are 0-based and checked here: with 3 fields, 0 to 2 are valid and 3
                    // throws with the index in the message.
                    if (i < 0 || i >= l.Count())
                        throw EDatabaseError("Índice de campo fora do intervalo: " +
                                             std::to_string(i));
                    // The field stays owned by the list; only its address is handed to the script.
                    return &l.Fields(i);
                },
                nullptr, true, "TField")
            .Funcao(
                "FieldByName",
                +[](L& l, const std::string& n) {
                    // FieldByName throws for an unknown name, while FindField below returns the
                    // null pointer as it comes from the list.
                    TDataSetField* f = l.FindField(n);
                    if (!f) throw EDatabaseError("Campo '" + n + "' não encontrado");
                    return f;
                },
                {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
            .Funcao(
                "FindField", +[](L& l, const std::string& n) { return l.FindField(n); },
                {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
            .Construir();
    return info;
}

// One of the fields' classes: the members under TField (or TFields), made by their owner.
TClasseInfo Concreta(TClasseInfo i, const TClasseInfo& base) {
    // Taken by value so the shared member info is copied; with no create or destroy hook, scripts
    // get fields only from their owner.
    i.criar = nullptr;
    i.destruir = nullptr;
    // Linking the base lets an object of this class stand where TField or TFields is declared.
    i.nomeAncestral = base.nome;
    i.ancestral = &base;
    return i;
}

}  // namespace

// The abstract TField: the dataset field's members under that name, each of them throwing if
// reached.
const TClasseInfo& ClasseTField() {
    static const TClasseInfo info = Abstrata("TField", MembrosCampoDataSet());
    return info;
}

// Calling ClasseTField first also builds the shared member info, so both statics come into being
// on this first call.
const TClasseInfo& ClasseTClientDataSetField() {
    static const TClasseInfo info = Concreta(MembrosCampoDataSet(), ClasseTField());
    return info;
}

// A query's field, read-only from scripts: each setter throws but ReadOnly's, FieldNo is Index
// plus 1, Text and DisplayText are AsString, DisplayLabel is the field name, and ClassName follows
// the data type.
const TClasseInfo& ClasseTSQLQueryField() {
    using F = TField;
    static const TClasseInfo info =
        Concreta(TDeclaracaoClasse<F>("TSQLQueryField", nullptr)
                     .Prop<std::string>(
                         "FieldName", +[](F& f) { return f.FieldName(); })
                     .Prop<TFieldType>(
                         "DataType", +[](F& f) { return f.DataType(); })
                     .Prop<int32_t>(
                         "Size", +[](F& f) { return static_cast<int32_t>(f.Size()); })
                     .Prop<int32_t>(
                         "Index", +[](F& f) { return static_cast<int32_t>(f.Index()); })
                     .Prop<int32_t>(
                         "FieldNo", +[](F& f) { return static_cast<int32_t>(f.Index() + 1); })
                     .Prop<bool>(
                         "Required", +[](F& f) { return f.Required(); },
                         +[](F&, bool) { FalhaDataSetSomenteLeitura(); })
                     .Prop<bool>(
                         "ReadOnly", +[](F&) { return true; }, +[](F&, bool) {})
                     .Prop<bool>(
                         "IsNull", +[](F& f) { return f.IsNull(); })
                     .Prop<std::string>(
                         "AsString", +[](F& f) { return f.AsString(); },
                         +[](F&, std::string) { FalhaDataSetSomenteLeitura(); })
                     .Prop<int32_t>(
                         "AsInteger", +[](F& f) { return f.AsInteger(); },
                         +[](F&, int32_t) { FalhaDataSetSomenteLeitura(); })
                     .Prop<int64_t>(
                         "AsLargeInt", +[](F& f) { return f.AsLargeInt(); },
                         +[](F&, int64_t) { FalhaDataSetSomenteLeitura(); })
                     .Prop<double>(
                         "AsFloat", +[](F& f) { return f.AsFloat(); },
                         +[](F&, double) { FalhaDataSetSomenteLeitura(); })
                     .Prop<double>(
                         "AsCurrency", +[](F& f) { return f.AsCurrency(); },
                         +[](F&, double) { FalhaDataSetSomenteLeitura(); }, "Currency")
                     .Prop<TDataHora>(
                         "AsDateTime", +[](F& f) { return TDataHora(f.AsDateTime()); },
                         +[](F&, TDataHora) { FalhaDataSetSomenteLeitura(); })
                     .Prop<bool>(
                         "AsBoolean", +[](F& f) { return f.AsBoolean(); },
                         +[](F&, bool) { FalhaDataSetSomenteLeitura(); })
                     .Prop<Variant>(
                         "Value", +[](F& f) { return ValorCampoConsulta(f); },
                         +[](F&, Variant) { FalhaDataSetSomenteLeitura(); })
                     .Prop<Variant>(
                         "AsVariant", +[](F& f) { return ValorCampoConsulta(f); },
                         +[](F&, Variant) { FalhaDataSetSomenteLeitura(); })
                     .Prop<std::string>(
                         "Text", +[](F& f) { return f.AsString(); },
                         +[](F&, std::string) { FalhaDataSetSomenteLeitura(); })
                     .Prop<std::string>(
                         "DisplayText", +[](F& f) { return f.AsString(); })
                     .Prop<std::string>(
                         "DisplayFormat", +[](F&) { return std::string(); },
                         +[](F&, std::string) { FalhaDataSetSomenteLeitura(); })
                     .Prop<std::string>(
                         "DisplayLabel", +[](F& f) { return f.FieldName(); },
                         +[](F&, std::string) { FalhaDataSetSomenteLeitura(); })
                     .Funcao("Clear", +[](F&) { FalhaDataSetSomenteLeitura(); }, {})
                     .Funcao("ClassName",
                             +[](F& f) { return std::string(FieldClassName(f.DataType())); }, {})
                     .Construir(),
                 ClasseTField());
    return info;
}

// The abstract TFields, made from the dataset field list's members the same way TField is.
const TClasseInfo& ClasseTFields() {
    static const TClasseInfo info = Abstrata("TFields", MembrosCamposDataSet());
    return info;
}

// The dataset's field list under TFields, sharing the member info with the abstract class.
const TClasseInfo& ClasseTClientDataSetFields() {
    static const TClasseInfo info = Concreta(MembrosCamposDataSet(), ClasseTFields());
    return info;
}

// A query's field list: Fields and FieldByName pass the index and the name to the list as they
// are, so a bad index or an unknown name is handled by TQueryFields, not here.
const TClasseInfo& ClasseTSQLQueryFields() {
    using L = TQueryFields;
    static const TClasseInfo info = Concreta(
        TDeclaracaoClasse<L>("TSQLQueryFields", nullptr)
            .Prop<int32_t>(
                "Count", +[](L& l) { return static_cast<int32_t>(l.Count()); })
            .PropIndexada<TField*, int32_t>(
                "Fields", "Index", +[](L& l, int32_t i) { return &l.Fields(i); }, nullptr, true,
                "TField")
            .Funcao(
                "FieldByName", +[](L& l, const std::string& n) { return &l.FieldByName(n); },
                {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
            .Funcao(
                "FindField", +[](L& l, const std::string& n) { return l.FindField(n); },
                {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
            .Construir(),
        ClasseTFields());
    return info;
}

// Name, DataType and Required are read and written straight in the definition's members; Size and
// Precision go through int32 accessors.
const TClasseInfo& ClasseTFieldDef() {
    using D = TFieldDef;
    static const TClasseInfo info =
        TDeclaracaoClasse<D>("TFieldDef", nullptr)
            .Campo("Name", &D::Name)
            .Campo("DataType", &D::DataType)
            .Prop<int32_t>(
                "Size", +[](D& d) { return static_cast<int32_t>(d.Size); },
                +[](D& d, int32_t v) { d.Size = v; })
            .Campo("Required", &D::Required)
            .Prop<int32_t>(
                "Precision", +[](D& d) { return static_cast<int32_t>(d.Precision); },
                +[](D& d, int32_t v) { d.Precision = v; })
            .PertenceAoDono()
            .Construir();
    return info;
}

// Add defaults Size to 0 and Required to False; Delete and Items take the 0-based index unchecked
// here.
const TClasseInfo& ClasseTFieldDefs() {
    using D = TFieldDefs;
    static const TClasseInfo info =
        TDeclaracaoClasse<D>("TFieldDefs", nullptr)
            .Prop<int32_t>(
                "Count", +[](D& d) { return static_cast<int32_t>(d.Count()); })
            .PropIndexada<TFieldDef*, int32_t>(
                "Items", "Index", +[](D& d, int32_t i) { return &d.Items(i); }, nullptr, true)
            .Funcao("Add",
                    +[](D& d, const std::string& nome, TFieldType tipo, int32_t tamanho,
                        bool obrigatorio) { d.Add(nome, tipo, tamanho, obrigatorio); },
                    {P("Name", TM::Const), "DataType", P("Size").Padrao("0"),
                     P("Required").Padrao("False")})
            .Funcao(
                "AddFieldDef",
                +[](D& d) {
                    // a new definition with a name of its own until the script names it
                    std::string nome;
                    // The search starts at Count plus 1 and moves up past names in use: with 2
                    // definitions and Campo3 taken, the new one is Campo4.
                    for (int n = d.Count() + 1;; ++n)
                        if (d.IndexOf(nome = "Campo" + std::to_string(n)) < 0) break;
                    // The new definition has type ftUnknown and is stored in the list; the script
                    // receives its address.
                    return &d.Add(nome, ftUnknown);
                },
                {}, TOpcoesMetodo().Emprestado())
            .Funcao("Clear", +[](D& d) { d.Clear(); }, {})
            .Funcao("Delete", +[](D& d, int32_t i) { d.Delete(i); }, {"Index"})
            .Funcao("IndexOf", +[](D& d, const std::string& n) { return d.IndexOf(n); },
                    {P("Name", TM::Const)})
            .Funcao(
                "Find", +[](D& d, const std::string& n) { return &d.Find(n); },
                {P("Name", TM::Const)}, TOpcoesMetodo().Emprestado())
            .PertenceAoDono()
            .Construir();
    return info;
}

}  // namespace qv
