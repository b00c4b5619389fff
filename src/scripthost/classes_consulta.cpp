// TSQLQuery as scripts see it, with its SQL text and its parameters.
#include "data/factory_dao.h"
#include "platform/exception.h"
#include "scripthost/classes_padrao.h"

namespace qv {

namespace {

using TM = TModoParametro;
using script::Value;
using script::VK;

bool EhData(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// A parameter's value as a script value of its own kind.
Value ValorParametro(const TParam& p) {
    const TParam::Value& v = p.RawValue();
    if (std::holds_alternative<std::monostate>(v)) return Value::Null();
    if (auto* i = std::get_if<std::int64_t>(&v)) return Value::Int(*i);
    if (auto* d = std::get_if<double>(&v))
        return EhData(p.DataType()) ? Value::Date(*d) : Value::Float(*d);
    if (auto* c = std::get_if<Decimal>(&v)) {
        if (c->Scale() <= 4) return Value::CurrScaled(c->Rescale(4).Unscaled());
        return Value::Float(c->ToDouble());
    }
    if (auto* b = std::get_if<bool>(&v)) return Value::Bool(*b);
    return Value::Str(std::get<std::string>(v));
}

// Writes a script value into a parameter: a typed parameter converts the value to its type, as
// the platform's parameters do; an untyped one takes the value's own type.
void EscreverParametro(TParam& p, const Value& v, TFieldType tipo) {
    if (v.IsEmpty() || v.IsNull()) {
        // null is null whatever the column: an untyped null goes as text
        p.SetNull(tipo == ftUnknown ? ftString : tipo);
        return;
    }
    if (tipo == ftUnknown) {
        switch (v.kind()) {
            case VK::Int:
                if (v.i() >= INT32_MIN && v.i() <= INT32_MAX)
                    p.AsInteger(static_cast<int32_t>(v.i()));
                else
                    p.AsLargeInt(v.i());
                return;
            case VK::Float: p.AsFloat(v.d()); return;
            case VK::Curr: p.AsBCD(Decimal(v.i(), 4)); return;
            case VK::Date: p.AsDateTime(v.d()); return;
            case VK::Bool: p.AsBoolean(v.b()); return;
            case VK::Str: p.AsString(v.AsString()); return;
            default: conversao::FalhaConversao("Variant", v);
        }
    }
    switch (tipo) {
        case ftSmallint:
        case ftShortint:
        case ftByte:
        case ftWord:
        case ftInteger:
        case ftAutoInc: p.AsInteger(static_cast<int32_t>(v.AsInt())); return;
        case ftLargeint:
        case ftLongWord: p.AsLargeInt(v.AsInt()); return;
        case ftFloat:
        case ftExtended:
        case ftSingle: p.AsFloat(v.AsFloat()); return;
        case ftCurrency: p.AsCurrency(v.AsFloat()); return;
        case ftBCD:
        case ftFMTBcd: {
            Decimal d;
            if (v.kind() == VK::Curr)
                d = Decimal(v.i(), 4);
            else if (v.kind() == VK::Int)
                d = Decimal(v.i(), 0);
            else if (v.kind() == VK::Str && Decimal::TryParse(v.AsString(), d)) {
            } else
                d = Decimal::FromDouble(v.AsFloat(), 8);
            p.AsBCD(d);
            return;
        }
        case ftDate: p.AsDate(v.AsFloat()); return;
        case ftTime: p.AsTime(v.AsFloat()); return;
        case ftDateTime:
        case ftTimeStamp: p.AsDateTime(v.AsFloat()); return;
        case ftBoolean: p.AsBoolean(v.AsBool()); return;
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes: p.AsBlob(v.AsString()); return;
        case ftMemo:
        case ftWideMemo:
        case ftFmtMemo: p.AsMemo(v.AsString()); return;
        default: p.AsString(v.AsString()); return;
    }
}

// A new type for a parameter converts its value; a value the type cannot take leaves the
// parameter null, as the platform's parameters do.
void MudarTipo(TParam& p, TFieldType tipo) {
    Value atual = ValorParametro(p);
    p.SetDataType(tipo);
    if (atual.IsNull() || tipo == ftUnknown) return;
    try {
        EscreverParametro(p, atual, tipo);
    } catch (const Exception&) { p.SetDataType(tipo); }
}

// The values of the query's fields named by `campos` ("A;B" gives an array).
Value LerValoresConsulta(TSQLQuery& q, const std::string& campos) {
    std::vector<std::string> nomes;
    size_t start = 0;
    while (start <= campos.size()) {
        size_t p = campos.find(';', start);
        std::string n =
            campos.substr(start, p == std::string::npos ? std::string::npos : p - start);
        size_t b = n.find_first_not_of(' '), e = n.find_last_not_of(' ');
        if (b != std::string::npos) nomes.push_back(n.substr(b, e - b + 1));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    const TClasseInfo& campo = ClasseTSQLQueryField();
    const TPropriedadeInfo* valor = campo.BuscarPropriedade("Value");
    if (nomes.size() == 1) return valor->ler(&q.FieldByName(nomes[0]));
    if (nomes.empty()) q.FieldByName(campos);  // raises
    auto* a = new script::ArrRep;
    Value r = Value::Arr(a);
    for (const std::string& n : nomes) a->items.push_back(valor->ler(&q.FieldByName(n)));
    return r;
}

// The script value of a property or indexed property, with the Variant a reflection table
// reads directly.
struct TValorScript {
    Value v;
};

}  // namespace

}  // namespace qv

template <>
struct qv::conversao::Tipo<qv::TValorScript> {
    static std::string Nome() { return "Variant"; }
    static qv::TValorScript De(const qv::script::Value& v) { return {v}; }
    static qv::script::Value Para(const qv::TValorScript& x) { return x.v; }
};

namespace qv {

const TClasseInfo& ClasseTSQLText() {
    using S = TSQLText;
    static const TClasseInfo info = [] {
        TClasseInfo i =
            TDeclaracaoClasse<S>("TSQLText", nullptr)
                .Prop<std::string>(
                    "Text", +[](S& s) { return s.Text(); },
                    +[](S& s, std::string v) { s.SetText(v); })
                .Prop<int32_t>(
                    "Count", +[](S& s) { return static_cast<int32_t>(s.Count()); })
                .PropIndexada<std::string, int32_t>(
                    "Strings", "Index",
                    +[](S& s, int32_t i) {
                        if (i < 0 || i >= s.Count())
                            throw script::EStringListError("Índice da lista fora dos limites (" +
                                                           std::to_string(i) + ")");
                        return s[i];
                    },
                    +[](S& s, int32_t i, std::string v) {
                        if (i < 0 || i >= s.Count())
                            throw script::EStringListError("Índice da lista fora dos limites (" +
                                                           std::to_string(i) + ")");
                        std::vector<std::string> l = s.Lines();
                        l[static_cast<size_t>(i)] = v;
                        std::string t;
                        for (auto& x : l) t += x + "\n";
                        s.SetText(t);
                    },
                    true)
                .Funcao("Add",
                        +[](S& s, const std::string& linha) {
                            s.Add(linha);
                            return static_cast<int32_t>(s.Count() - 1);
                        },
                        {P("S", TM::Const)})
                .Funcao("Append", +[](S& s, const std::string& linha) { s.Add(linha); },
                        {P("S", TM::Const)})
                .Funcao("Clear", +[](S& s) { s.Clear(); }, {})
                .Funcao("LoadFromFile",
                        +[](S& s, const std::string& arquivo) {
                            // the same encodings as a string list's files
                            script::TStringList l;
                            l.LoadFromFile(arquivo);
                            s.SetText(l.Text());
                        },
                        {P("FileName", TM::Const)})
                .Funcao("SaveToFile",
                        +[](S& s, const std::string& arquivo) {
                            script::TStringList l;
                            l.SetStrings(s.Lines());
                            l.SaveToFile(arquivo);
                        },
                        {P("FileName", TM::Const)})
                .Construir();
        i.criar = nullptr;  // the text of a query
        i.destruir = nullptr;
        i.nomeAncestral = "TStrings";
        return i;
    }();
    return info;
}

const TClasseInfo& ClasseTParam() {
    using R = TParam;
    static const TClasseInfo info =
        TDeclaracaoClasse<R>("TParam", nullptr)
            .Prop<std::string>(
                "Name", +[](R& p) { return p.Name(); })
            .Prop<TFieldType>(
                "DataType", +[](R& p) { return p.DataType(); },
                +[](R& p, TFieldType t) { MudarTipo(p, t); })
            .Prop<TValorScript>(
                "Value", +[](R& p) { return TValorScript{ValorParametro(p)}; },
                +[](R& p, TValorScript v) { EscreverParametro(p, v.v, p.DataType()); })
            .Prop<bool>(
                "IsNull", +[](R& p) { return p.IsNull(); })
            .Prop<bool>(
                "Bound", +[](R& p) { return p.Bound(); })
            .Prop<std::string>(
                "AsString", +[](R& p) { return p.AsString(); },
                +[](R& p, std::string v) { p.AsString(v); })
            .Prop<int32_t>(
                "AsInteger", +[](R& p) { return static_cast<int32_t>(p.AsLargeInt()); },
                +[](R& p, int32_t v) { p.AsInteger(v); })
            .Prop<int32_t>(
                "AsSmallInt", +[](R& p) { return static_cast<int32_t>(p.AsLargeInt()); },
                +[](R& p, int32_t v) { p.AsSmallInt(static_cast<int16_t>(v)); })
            .Prop<int64_t>(
                "AsLargeInt", +[](R& p) { return p.AsLargeInt(); },
                +[](R& p, int64_t v) { p.AsLargeInt(v); })
            .Prop<double>(
                "AsFloat", +[](R& p) { return p.AsFloat(); }, +[](R& p, double v) { p.AsFloat(v); })
            .Prop<double>(
                "AsCurrency", +[](R& p) { return p.AsFloat(); },
                +[](R& p, double v) { p.AsCurrency(v); }, "Currency")
            .Prop<TDataHora>(
                "AsDate", +[](R& p) { return TDataHora(p.AsFloat()); },
                +[](R& p, TDataHora v) { p.AsDate(v.valor); })
            .Prop<TDataHora>(
                "AsTime", +[](R& p) { return TDataHora(p.AsFloat()); },
                +[](R& p, TDataHora v) { p.AsTime(v.valor); })
            .Prop<TDataHora>(
                "AsDateTime", +[](R& p) { return TDataHora(p.AsFloat()); },
                +[](R& p, TDataHora v) { p.AsDateTime(v.valor); })
            .Prop<bool>(
                "AsBoolean", +[](R& p) { return p.AsLargeInt() != 0; },
                +[](R& p, bool v) { p.AsBoolean(v); })
            .Prop<std::string>(
                "AsMemo", +[](R& p) { return p.AsString(); },
                +[](R& p, std::string v) { p.AsMemo(v); })
            .Funcao("Clear", +[](R& p) { p.Clear(); }, {})
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTParams() {
    using L = TParams;
    static const TClasseInfo info =
        TDeclaracaoClasse<L>("TParams", nullptr)
            .Prop<int32_t>(
                "Count", +[](L& l) { return static_cast<int32_t>(l.Count()); })
            .PropIndexada<TParam*, int32_t>(
                "Items", "Index",
                +[](L& l, int32_t i) {
                    if (i < 0 || i >= l.Count())
                        throw EDatabaseError("Índice de parâmetro fora do intervalo: " +
                                             std::to_string(i));
                    return &l[i];
                },
                nullptr, true)
            .PropIndexada<TValorScript, const std::string&>(
                "ParamValues", P("ParamName", TM::Const),
                +[](L& l, const std::string& n) {
                    return TValorScript{ValorParametro(l.ParamByName(n))};
                },
                +[](L& l, const std::string& n, TValorScript v) {
                    TParam& p = l.ParamByName(n);
                    EscreverParametro(p, v.v, p.DataType());
                })
            .Funcao(
                "ParamByName", +[](L& l, const std::string& n) { return &l.ParamByName(n); },
                {P("Value", TM::Const)}, TOpcoesMetodo().Emprestado())
            .Funcao(
                "FindParam", +[](L& l, const std::string& n) { return l.FindParam(n); },
                {P("Value", TM::Const)}, TOpcoesMetodo().Emprestado())
            .PertenceAoDono()
            .Construir();
    return info;
}

const TClasseInfo& ClasseTSQLQuery() {
    using Q = TSQLQuery;
    static const TClasseInfo info = [] {
        TClasseInfo i =
            TDeclaracaoClasse<Q>("TSQLQuery", nullptr)
                .MetodoManual(ConstrutorComponente())
                .Prop<TSQLText*>(
                    "SQL", +[](Q& q) { return &q.SQL(); })
                .Prop<bool>(
                    "Active", +[](Q& q) { return q.Active(); },
                    +[](Q& q, bool v) { v ? q.Open() : q.Close(); })
                .Prop<TDataSetState>(
                    "State", +[](Q& q) { return q.Active() ? dsBrowse : dsInactive; })
                .Prop<bool>(
                    "Modified", +[](Q&) { return false; })
                .Prop<bool>(
                    "Eof", +[](Q& q) { return q.Eof(); })
                .Prop<bool>(
                    "Bof", +[](Q& q) { return q.Bof(); })
                .Prop<int32_t>(
                    "RecordCount", +[](Q& q) { return static_cast<int32_t>(q.RecordCount()); })
                .Prop<int32_t>(
                    "FieldCount", +[](Q& q) { return static_cast<int32_t>(q.FieldCount()); })
                .Prop<TQueryFields*>(
                    "Fields", +[](Q& q) { return &q.FieldList(); }, nullptr, "TFields")
                .PropIndexada<TValorScript, const std::string&>(
                    "FieldValues", P("FieldName", TM::Const),
                    +[](Q& q, const std::string& n) {
                        return TValorScript{LerValoresConsulta(q, n)};
                    },
                    +[](Q&, const std::string&, TValorScript) { FalhaDataSetSomenteLeitura(); },
                    true)
                .Prop<TParams*>(
                    "Params", +[](Q& q) { return &q.Params(); })
                .Prop<int32_t>(
                    "ParamCount", +[](Q& q) { return static_cast<int32_t>(q.Params().Count()); })
                .Prop<int32_t>(
                    "RowsAffected", +[](Q& q) { return static_cast<int32_t>(q.RowsAffected()); })
                .Funcao("Open", +[](Q& q) { q.Open(); }, {})
                .Funcao("Close", +[](Q& q) { q.Close(); }, {})
                .Funcao("First", +[](Q& q) { q.First(); }, {})
                .Funcao("Last", +[](Q& q) { q.Last(); }, {})
                .Funcao("Next", +[](Q& q) { q.Next(); }, {})
                .Funcao("Prior", +[](Q& q) { q.Prior(); }, {})
                .Funcao("IsEmpty", +[](Q& q) { return q.IsEmpty(); }, {})
                .Funcao("ExecSQL", +[](Q& q, bool) { return static_cast<int32_t>(q.ExecSQL()); },
                        {P("ExecDirect").Padrao("False")})
                .Funcao(
                    "ParamByName", +[](Q& q, const std::string& n) { return &q.ParamByName(n); },
                    {P("Value", TM::Const)}, TOpcoesMetodo().Emprestado())
                .Funcao(
                    "FieldByName", +[](Q& q, const std::string& n) { return &q.FieldByName(n); },
                    {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
                .Funcao(
                    "FindField", +[](Q& q, const std::string& n) { return q.FindField(n); },
                    {P("FieldName", TM::Const)}, TOpcoesMetodo().Retorno("TField").Emprestado())
                // A query here notifies no visual controls.
                .Funcao("DisableControls", +[](Q&) {}, {})
                .Funcao("EnableControls", +[](Q&) {}, {})
                .Construir();
        // a query made by a script works on the calling thread's connection
        i.criar = [] {
            return static_cast<void*>(new TSQLQuery(TQor_FactoryDAO::GetInstancia()->Connection()));
        };
        return i;
    }();
    return info;
}

}  // namespace qv
