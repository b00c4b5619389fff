// TClientDataSet as scripts see it, with its index definitions and aggregates, the field-type
// enumeration and the interpreter's string list as routines receive it.
#include "scripthost/classes_padrao.h"

#include "data/factory_dao.h"
#include "platform/encoding.h"
#include "script/runtime.h"

namespace qv {

// Key values of Locate and Lookup, and what FieldValues reads and writes: one variant, or an
// array of them (VarArrayOf) for several fields named "A;B".
struct TVariantes {
    std::vector<Variant> itens;
    bool varios = false;
};

}  // namespace qv

template <>
struct qv::conversao::Tipo<qv::TVariantes> {
    static std::string Nome() { return "Variant"; }
    static qv::TVariantes De(const qv::script::Value& v) {
        qv::TVariantes r;
        if (v.kind() == qv::script::VK::Arr) {
            r.varios = true;
            for (const qv::script::Value& item : v.a()->items)
                r.itens.push_back(
                    ParaVariant(item.kind() == qv::script::VK::Ref ? *item.p() : item));
        } else {
            r.itens.push_back(ParaVariant(v));
        }
        return r;
    }
    static qv::script::Value Para(const qv::TVariantes& x) {
        if (!x.varios) return x.itens.empty() ? qv::script::Value::Null() : DeVariant(x.itens[0]);
        auto* a = new qv::script::ArrRep;
        for (const qv::Variant& v : x.itens) a->items.push_back(DeVariant(v));
        return qv::script::Value::Arr(a);
    }
};

namespace qv {

namespace {

using TM = TModoParametro;
using script::Value;

std::vector<std::string> Nomes(const std::string& lista) {
    std::vector<std::string> r;
    size_t start = 0;
    while (start <= lista.size()) {
        size_t p = lista.find(';', start);
        std::string n = lista.substr(start, p == std::string::npos ? std::string::npos : p - start);
        size_t b = n.find_first_not_of(' '), e = n.find_last_not_of(' ');
        if (b != std::string::npos) r.push_back(n.substr(b, e - b + 1));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return r;
}

// The values for the fields named by `campos`: one field takes the value (or an array of one),
// several take an array with as many values.
std::vector<Variant> ValoresChave(const std::string& campos, const TVariantes& valores) {
    size_t n = Nomes(campos).size();
    if (n != valores.itens.size() && !(n > 1 && !valores.varios))
        throw EDatabaseError("Número de valores de busca diferente do número de campos");
    if (n > 1 && !valores.varios)
        throw EDatabaseError("Informe os valores dos campos '" + campos + "' com VarArrayOf");
    return valores.itens;
}

TVariantes LerValores(TClientDataSet& c, const std::string& campos) {
    TVariantes r;
    std::vector<std::string> nomes = Nomes(campos);
    r.varios = nomes.size() > 1;
    for (const std::string& n : nomes) r.itens.push_back(c.FieldByName(n).Value());
    if (nomes.empty()) c.FieldByName(campos);  // raises for the empty name
    return r;
}

void EscreverValores(TClientDataSet& c, const std::string& campos, const TVariantes& v) {
    std::vector<std::string> nomes = Nomes(campos);
    if (nomes.size() > 1 && (!v.varios || v.itens.size() != nomes.size()))
        throw EDatabaseError("Informe os valores dos campos '" + campos + "' com VarArrayOf");
    if (nomes.empty()) c.FieldByName(campos);
    for (size_t i = 0; i < nomes.size(); ++i) c.FieldByName(nomes[i]).SetValue(v.itens[i]);
}

}  // namespace

TMetodoInfo ConstrutorComponente() {
    TMetodoInfo m;
    m.nome = "Create";
    m.tipoMetodo = TTipoMetodo::Constructor;
    TParametroInfo owner;
    owner.nome = "AOwner";
    owner.tipo = "TComponent";
    m.parametros.push_back(owner);
    m.invocar = [](void*, std::vector<Value>&) { return Value::Int(0); };
    return m;
}

namespace {

// AppendRecord and InsertRecord: one value per field in field order (fewer values leave the
// rest null), then posted.
TMetodoInfo NovoRegistro(const char* nome, bool inserir) {
    TMetodoInfo m;
    m.nome = nome;
    TParametroInfo valores;
    valores.nome = "Values";
    valores.modo = TModoParametro::Const;
    valores.tipo = "array of const";
    m.parametros.push_back(valores);
    m.invocar = [inserir](void* objeto, std::vector<Value>& args) {
        auto& c = *static_cast<TClientDataSet*>(objeto);
        if (args.empty() || args[0].kind() != script::VK::Arr)
            throw EInvalidCast("Informe os valores entre colchetes");
        const std::vector<Value>& itens = args[0].a()->items;
        if (static_cast<int>(itens.size()) > c.FieldCount())
            throw EDatabaseError("Valores demais para os campos do dataset");
        inserir ? c.Insert() : c.Append();
        try {
            for (size_t i = 0; i < itens.size(); ++i) {
                const Value& v = itens[i].kind() == script::VK::Ref ? *itens[i].p() : itens[i];
                c.Fields()[static_cast<int>(i)].SetValue(conversao::ParaVariant(v));
            }
            c.Post();
        } catch (...) {
            c.Cancel();
            throw;
        }
        return Value::Int(0);
    };
    return m;
}

}  // namespace

const std::vector<std::string>& TEnumeradoScript<TFieldType>::Valores() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r;
        for (int i = 0; i < kFieldTypeCount; ++i)
            r.emplace_back(FieldTypeName(static_cast<TFieldType>(i)));
        return r;
    }();
    return v;
}

std::string ValoresTFieldType() { return JuntarValores(TEnumeradoScript<TFieldType>::Valores()); }

const TClasseInfo& ClasseTIndexDef() {
    using D = TIndexDef;
    static const TClasseInfo info =
        TDeclaracaoClasse<D>("TIndexDef", nullptr)
            .Campo("Name", &D::Name)
            .Campo("Fields", &D::Fields)
            .Prop<TConjunto<TIndexOption>>(
                "Options", +[](D& d) { return TConjunto<TIndexOption>{d.Options}; },
                +[](D& d, TConjunto<TIndexOption> v) { d.Options = v.bits; })
            .Campo("DescFields", &D::DescFields)
            .Campo("CaseInsFields", &D::CaseInsFields)
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTIndexDefs() {
    using D = TIndexDefs;
    static const TClasseInfo info =
        TDeclaracaoClasse<D>("TIndexDefs", nullptr)
            .Prop<int32_t>(
                "Count", +[](D& d) { return static_cast<int32_t>(d.Count()); })
            .PropIndexada<TIndexDef*, int32_t>(
                "Items", "Index", +[](D& d, int32_t i) { return &d.Items(i); }, nullptr, true)
            .Funcao("Add",
                    +[](D& d, const std::string& nome, const std::string& campos,
                        TConjunto<TIndexOption> opcoes) { d.Add(nome, campos, opcoes.bits); },
                    {P("Name", TM::Const), P("Fields", TM::Const), "Options"})
            .Funcao("Clear", +[](D& d) { d.Clear(); }, {})
            .Funcao("IndexOf", +[](D& d, const std::string& n) { return d.IndexOf(n); },
                    {P("Name", TM::Const)})
            .Funcao(
                "Find", +[](D& d, const std::string& n) { return &d.Find(n); },
                {P("Name", TM::Const)}, TOpcoesMetodo().Emprestado())
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTAggregate() {
    using A = TAggregate;
    static const TClasseInfo info =
        TDeclaracaoClasse<A>("TAggregate", nullptr)
            .Campo("AggregateName", &A::AggregateName)
            .Prop<std::string>(
                "Expression", +[](A& a) { return a.Expression(); },
                +[](A& a, std::string v) { a.SetExpression(v); })
            .Prop<bool>(
                "Active", +[](A& a) { return a.Active(); }, +[](A& a, bool v) { a.SetActive(v); })
            .Prop<Variant>(
                "Value", +[](A& a) { return a.Value(); })
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTAggregates() {
    using L = TAggregates;
    static const TClasseInfo info =
        TDeclaracaoClasse<L>("TAggregates", nullptr)
            .Prop<int32_t>(
                "Count", +[](L& l) { return static_cast<int32_t>(l.Count()); })
            .PropIndexada<TAggregate*, int32_t>(
                "Items", "Index",
                +[](L& l, int32_t i) {
                    if (i < 0 || i >= l.Count())
                        throw EDatabaseError("Índice de agregado fora do intervalo: " +
                                             std::to_string(i));
                    return &l[i];
                },
                nullptr, true)
            .Funcao(
                "Add", +[](L& l) { return l.Add(); }, {}, TOpcoesMetodo().Emprestado())
            .Funcao("Clear", +[](L& l) { l.Clear(); }, {})
            .Funcao(
                "Find",
                +[](L& l, const std::string& n) {
                    TAggregate* a = l.Find(n);
                    if (!a) throw EDatabaseError("Agregado '" + n + "' não encontrado");
                    return a;
                },
                {P("Name", TM::Const)}, TOpcoesMetodo().Emprestado())
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTClientDataSet() {
    using C = TClientDataSet;
    using Locate = TConjunto<TLocateOption>;
    static const TClasseInfo info = [] {
        TClasseInfo i =
            TDeclaracaoClasse<C>("TClientDataSet", nullptr)
                .MetodoManual(ConstrutorComponente())
                .Campo("Name", &C::Name)
                .Prop<bool>(
                    "Active", +[](C& c) { return c.Active(); },
                    +[](C& c, bool v) { c.SetActive(v); })
                .Prop<TDataSetState>(
                    "State", +[](C& c) { return c.State(); })
                .Prop<bool>(
                    "Modified", +[](C& c) { return c.Modified(); })
                .Prop<int32_t>(
                    "RecordCount", +[](C& c) { return static_cast<int32_t>(c.RecordCount()); })
                .Prop<int32_t>(
                    "RecNo", +[](C& c) { return static_cast<int32_t>(c.RecNo()); },
                    +[](C& c, int32_t v) { c.SetRecNo(v); })
                .Prop<bool>(
                    "Eof", +[](C& c) { return c.Eof(); })
                .Prop<bool>(
                    "Bof", +[](C& c) { return c.Bof(); })
                .Prop<int32_t>(
                    "FieldCount", +[](C& c) { return static_cast<int32_t>(c.FieldCount()); })
                .Prop<TDataSetFields*>(
                    "Fields", +[](C& c) { return &c.Fields(); }, nullptr, "TFields")
                .PropIndexada<TVariantes, const std::string&>(
                    "FieldValues", P("FieldName", TM::Const),
                    +[](C& c, const std::string& campos) { return LerValores(c, campos); },
                    +[](C& c, const std::string& campos, TVariantes v) {
                        EscreverValores(c, campos, v);
                    },
                    true)
                .Prop<TFieldDefs*>(
                    "FieldDefs", +[](C& c) { return &c.FieldDefs(); })
                .Prop<std::string>(
                    "Filter", +[](C& c) { return c.Filter(); },
                    +[](C& c, std::string v) { c.SetFilter(v); })
                .Prop<bool>(
                    "Filtered", +[](C& c) { return c.Filtered(); },
                    +[](C& c, bool v) { c.SetFiltered(v); })
                .Prop<TConjunto<TFilterOption>>(
                    "FilterOptions",
                    +[](C& c) { return TConjunto<TFilterOption>{c.FilterOptions()}; },
                    +[](C& c, TConjunto<TFilterOption> v) { c.SetFilterOptions(v.bits); })
                .Prop<std::string>(
                    "IndexFieldNames", +[](C& c) { return c.IndexFieldNames(); },
                    +[](C& c, std::string v) { c.SetIndexFieldNames(v); })
                .Prop<std::string>(
                    "IndexName", +[](C& c) { return c.IndexName(); },
                    +[](C& c, std::string v) { c.SetIndexName(v); })
                .Prop<TIndexDefs*>(
                    "IndexDefs", +[](C& c) { return &c.IndexDefs(); })
                .Prop<TAggregates*>(
                    "Aggregates", +[](C& c) { return &c.Aggregates(); })
                .Prop<bool>(
                    "AggregatesActive", +[](C& c) { return c.AggregatesActive(); },
                    +[](C& c, bool v) { c.SetAggregatesActive(v); })
                .Prop<bool>(
                    "LogChanges", +[](C& c) { return c.LogChanges(); },
                    +[](C& c, bool v) { c.SetLogChanges(v); })
                .Funcao("Open", +[](C& c) { c.Open(); }, {})
                .Funcao("Close", +[](C& c) { c.Close(); }, {})
                .Funcao("CreateDataSet", +[](C& c) { c.CreateDataSet(); }, {})
                .Funcao("First", +[](C& c) { c.First(); }, {})
                .Funcao("Last", +[](C& c) { c.Last(); }, {})
                .Funcao("Next", +[](C& c) { c.Next(); }, {})
                .Funcao("Prior", +[](C& c) { c.Prior(); }, {})
                .Funcao("MoveBy",
                        +[](C& c, int32_t n) { return static_cast<int32_t>(c.MoveBy(n)); },
                        {"Distance"})
                .Funcao("Append", +[](C& c) { c.Append(); }, {})
                .Funcao("Insert", +[](C& c) { c.Insert(); }, {})
                .Funcao("Edit", +[](C& c) { c.Edit(); }, {})
                .Funcao("Post", +[](C& c) { c.Post(); }, {})
                .Funcao("Cancel", +[](C& c) { c.Cancel(); }, {})
                .Funcao("Delete", +[](C& c) { c.Delete(); }, {})
                .MetodoManual(NovoRegistro("AppendRecord", false))
                .MetodoManual(NovoRegistro("InsertRecord", true))
                .Funcao("EmptyDataSet", +[](C& c) { c.EmptyDataSet(); }, {})
                .Funcao("IsEmpty", +[](C& c) { return c.IsEmpty(); }, {})
                // A dataset here notifies no visual controls: these only count.
                .Funcao("DisableControls", +[](C& c) { c.DisableControls(); }, {})
                .Funcao("EnableControls", +[](C& c) { c.EnableControls(); }, {})
                .Funcao("ControlsDisabled", +[](C& c) { return c.ControlsDisabled(); }, {})
                .Funcao(
                    "FieldByName", +[](C& c, const std::string& n) { return &c.FieldByName(n); },
                    {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
                .Funcao(
                    "FindField", +[](C& c, const std::string& n) { return c.FindField(n); },
                    {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
                .Funcao("Locate",
                        +[](C& c, const std::string& campos, TVariantes valores, Locate opcoes) {
                            return c.Locate(campos, ValoresChave(campos, valores), opcoes.bits);
                        },
                        {P("KeyFields", TM::Const), P("KeyValues", TM::Const), "Options"})
                .Funcao("Lookup",
                        +[](C& c, const std::string& campos, TVariantes valores,
                            const std::string& resultado) {
                            // a record not found gives Null; several result fields an array
                            TVariantes r;
                            if (!c.LookupFields(campos, ValoresChave(campos, valores), resultado,
                                                r.itens))
                                return TVariantes{};
                            r.varios = r.itens.size() > 1;
                            return r;
                        },
                        {P("KeyFields", TM::Const), P("KeyValues", TM::Const),
                         P("ResultFields", TM::Const)})
                .Funcao(
                    "AddIndex",
                    +[](C& c, const std::string& nome, const std::string& campos,
                        TConjunto<TIndexOption> opcoes, const std::string& desc,
                        const std::string& semCaixa,
                        int32_t) { c.AddIndex(nome, campos, opcoes.bits, desc, semCaixa); },
                    {P("Name", TM::Const), P("Fields", TM::Const), "Options",
                     P("DescFields", TM::Const).Padrao("''"),
                     P("CaseInsFields", TM::Const).Padrao("''"), P("GroupingLevel").Padrao("0")})
                .Funcao("DeleteIndex", +[](C& c, const std::string& n) { c.DeleteIndex(n); },
                        {P("Name", TM::Const)})
                .Funcao(
                    "GetBookmark", +[](C& c) { return c.GetBookmark(); }, {},
                    TOpcoesMetodo().Retorno("TBookmark"))
                .Funcao("GotoBookmark", +[](C& c, int64_t b) { c.GotoBookmark(b); },
                        {P("Bookmark", "TBookmark")})
                // bookmarks are record numbers here: nothing to release
                .Funcao("FreeBookmark", +[](C&, int64_t) {}, {P("Bookmark", "TBookmark")})
                .Funcao("BookmarkValid", +[](C& c, int64_t b) { return c.BookmarkValid(b); },
                        {P("Bookmark", "TBookmark")})
                .Funcao("CompareBookmarks",
                        +[](C& c, int64_t a, int64_t b) {
                            return static_cast<int32_t>(c.CompareBookmarks(a, b));
                        },
                        {P("Bookmark1", "TBookmark"), P("Bookmark2", "TBookmark")})
                .Funcao("SaveToFile",
                        +[](C& c, const std::string& arquivo, TDataPacketFormat) {
                            c.SaveToFile(arquivo);
                        },
                        {P("FileName", TM::Const), P("Format").Padrao("0")})
                .Funcao("LoadFromFile",
                        +[](C& c, const std::string& arquivo) { c.LoadFromFile(arquivo); },
                        {P("FileName", TM::Const)})
                .Construir();
        // CloneCursor takes a dataset: its parameter names this very table, whose address is
        // known while it is being built.
        TMetodoInfo clonar;
        clonar.nome = "CloneCursor";
        TParametroInfo origem;
        origem.nome = "Source";
        origem.tipo = "TClientDataSet";
        origem.classe = &info;
        TParametroInfo reset;
        reset.nome = "Reset";
        reset.tipo = "Boolean";
        TParametroInfo manter = reset;
        manter.nome = "KeepSettings";
        manter.padrao = "False";
        clonar.parametros = {origem, reset, manter};
        clonar.invocar = [](void* objeto, std::vector<Value>& args) {
            static const Value nada;
            auto arg = [&](size_t k) -> const Value& { return k < args.size() ? args[k] : nada; };
            auto* fonte = static_cast<C*>(conversao::ParaObjeto(arg(0), ClasseTClientDataSet()));
            static_cast<C*>(objeto)->CloneCursor(fonte, conversao::ParaBooleano(arg(1)),
                                                 conversao::ParaBooleano(arg(2)));
            return Value::Int(0);
        };
        i.metodosProprios.push_back(std::move(clonar));
        return i;
    }();
    return info;
}

const TClasseInfo& ClasseTStringList() {
    static const TClasseInfo info = [] {
        TClasseInfo i = TDeclaracaoClasse<script::TStringList>("TStringList", nullptr).Construir();
        i.nomeAncestral = "TStrings";
        i.doInterpretador = true;
        return i;
    }();
    return info;
}

script::TStringList* conversao::Tipo<script::TStringList*, void>::De(const Value& v) {
    if (v.IsEmpty() || v.IsNull()) return nullptr;
    if (v.kind() != script::VK::Obj) FalhaConversao("TStringList", v);
    script::ObjRef* o = v.o();
    if (!o) return nullptr;
    auto* lista = dynamic_cast<script::TStringList*>(o->native);
    if (!lista || o->freed) FalhaConversao("TStringList", v);
    return lista;
}

Value conversao::Tipo<script::TStringList*, void>::Para(script::TStringList* x) {
    if (!x) return Value::Int(0);
    // the interpreter knows its own objects by the address of the C++ object
    return Value::Int(
        static_cast<int64_t>(reinterpret_cast<uintptr_t>(static_cast<script::NativeObject*>(x))));
}

}  // namespace qv
