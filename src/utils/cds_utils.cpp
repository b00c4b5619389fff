/*
 * Dataset helpers for scripts. They load a query's result through a temporary provider, make
 * cloned cursors, filters and indexes, copy structure and records between datasets by field name,
 * set one field across filtered records, export HTML, group with counts and rounded sums, and
 * compute aggregates. Most routines walk a clone from GerarClone rather than the caller's dataset,
 * setting the original's filter on it again, and many run their body through Guard under the
 * routine's name. Distinct builds the result structure, then groups by a sorted walk when
 * auxiliary fields are asked for, or by a hashed single pass otherwise. Both paths round each
 * partial sum with ArredondarSomaABNT.
 */
#include "utils/cds_utils.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "dataset/index_sort.h"
#include "dataset/provider.h"
#include "db/sql_query.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "utils/round_utils.h"

namespace qv {
namespace {

// Names separated by ";": each trimmed, empty ones skipped.
std::vector<std::string> SplitNames(const std::string& text) {
    // Example: "A; ;B;" gives {"A", "B"}.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t semi = text.find(';', start);
        std::string part = Trim(std::string_view(text).substr(
            start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!part.empty()) out.push_back(part);
        if (semi == std::string::npos) return out;
        start = semi + 1;
    }
}

bool IsIntegerField(TFieldType t) {
    // ftWord, ftAutoInc, ftShortint and ftByte count as integers for grouping and comparison.
    // CopiarCampos uses SetAsInteger only for ftSmallint and ftInteger.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftShortint ||
           t == ftByte;
}
bool IsFloatField(TFieldType t) { return t == ftFloat || t == ftCurrency; }
bool IsDateTimeField(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
bool IsStringField(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
}

// Suspends a dataset's notifications for a scope, when asked to.
class ControlsSuspended {
public:
    // With suspend false nothing is touched on entry or exit, so a dataset whose controls the
    // caller had already disabled is not re-enabled when the scope ends. The destructor also runs
    // when an exception leaves the scope.
    ControlsSuspended(TClientDataSet* ds, bool suspend) : ds_(suspend ? ds : nullptr) {
        if (ds_) ds_->DisableControls();
    }
    ~ControlsSuspended() {
        if (ds_) ds_->EnableControls();
    }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    TClientDataSet* ds_;
};

}  // namespace

double ArredondarSomaABNT(const TQor_RoundUtils& round, double valor, int casas) {
    // Far from a rounding tie, rounding the scaled double gives the very value the text-based
    // rule reads back: n / 10^p is the double nearest to the decimal with digits n. Near a
    // tie, for zero and for magnitudes where the scaled value is not exact, the full rule on
    // the 18-digit expansion decides.
    static const double kPot[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // Example: 1.237 with 2 places scales to 123.7, giving fraction 0.7, n 124 and result 1.24.
    // 12.345 scales to about 1234.5, which falls inside the tie band and goes to RoundCurrABNT.
    // Places outside 0..9 and scaled magnitudes of 1e15 or more also go there.
    if (casas >= 0 && casas <= 9) {
        double escalado = std::fabs(valor) * kPot[casas];
        if (escalado < 1e15) {
            double inteiro = std::floor(escalado), fracao = escalado - inteiro;
            // A fraction above 0.5 rounds up and one below rounds down. The sign is put back
            // afterwards, so -1.237 gives -1.24. A result of zero goes to the full rule, so 0.001
            // with two places is not decided here.
            double n = fracao > 0.5 ? inteiro + 1 : inteiro;
            if (std::fabs(fracao - 0.5) > 1e-6 && n != 0) {
                double r = n / kPot[casas];
                return valor < 0 ? -r : r;
            }
        }
    }
    return round.RoundCurrABNT(valor, casas);
}

// ---------------------------------------------------------------- loading and display formats

bool TQor_CDSUtils::IsFieldValor(const TDataSetField* Field) {
    // A null field gives false; float, currency and FMTBcd fields count as amounts.
    return Field && (IsFloatField(Field->DataType()) || Field->DataType() == ftFMTBcd);
}

void TQor_CDSUtils::FormatarValorNumerico(TDataSetField* Field, int DecimalPlaces,
                                          bool Simbolo) const {
    // Any other field, or a null one, is refused with its name and class in the message.
    if (!IsFieldValor(Field)) {
        std::string nome = Field ? Field->FieldName() : "",
                    classe = Field ? Field->ClassName() : "";
        throw TQor_ExceptionCompilador(
            "Tipo de Dados não é Float nem FMTBCDField!\rNome do Campo:\t" + nome +
            "\rTipo do Campo:\t" + classe);
    }
    std::string zeros(DecimalPlaces > 0 ? static_cast<size_t>(DecimalPlaces) : 0, '0');
    // DecimalPlaces 2 with Simbolo gives "R$ ##,##0.00". Zero or less leaves the pattern ending at
    // the point.
    Field->SetDisplayFormat((Simbolo ? "R$ ##,##0." : "##,##0.") + zeros);
}

void TQor_CDSUtils::FormatarValorNumericoCDS(TClientDataSet* Client, int DecimalPlaces,
                                             bool Simbolo) const {
    if (!Client) return;
    // Only amount fields are passed on, so a dataset with other fields never reaches the refusal
    // in FormatarValorNumerico.
    for (int i = 0; i < Client->Fields().Count(); ++i)
        if (IsFieldValor(&Client->Fields()[i]))
            FormatarValorNumerico(&Client->Fields()[i], DecimalPlaces, Simbolo);
}

void TQor_CDSUtils::UnirQueryCDS(TClientDataSet* Client, TSQLQuery* Query, bool DestruirQuery,
                                 bool FormatarCDS) const {
    // The query is handed over with DestruirQuery: freed whatever happens.
    std::unique_ptr<TSQLQuery> owned(DestruirQuery ? Query : nullptr);
    // Ownership is taken above, before these checks, so a handed-over query is freed even when the
    // call returns here.
    if (!Query || !Client) return;
    Guard("UnirQueryCDS", [&] {
        TDataSetProvider provider;
        provider.KeepRequired = false;  // a script may append records without filling them
        // Declared after provider, so it is destroyed first: Client drops its pointer to the local
        // provider before the provider goes away, also when Open throws.
        struct Unlink {
            TClientDataSet* c;
            ~Unlink() { c->SetProvider(nullptr); }
        } unlink{Client};
        if (Query->Active()) Query->Close();
        // Pending edits are cancelled. The index field names are saved and cleared before Close,
        // then set again after Open only when they are not blank.
        Client->Cancel();
        std::string indice = Client->IndexFieldNames();
        Client->SetIndexFieldNames("");
        Client->Close();
        Client->Params().Clear();
        provider.SetDataSet(Query);
        Client->SetProvider(&provider);
        Client->Open();
        Client->SetProvider(nullptr);
        if (!Trim(indice).empty()) Client->SetIndexFieldNames(indice);
        // Three decimals, without the currency symbol.
        if (FormatarCDS) FormatarValorNumericoCDS(Client, 3, false);
    });
}

// ---------------------------------------------------------------- clones, filters, indexes

std::unique_ptr<TClientDataSet> TQor_CDSUtils::GerarClone(TClientDataSet* CDSOrigem, bool Reset,
                                                          bool KeepSettings, bool Postar,
                                                          bool DesabilitarControls) const {
    // A null or closed dataset gives nullptr, which FiltrarCDS tolerates in the callers. Postar
    // posts a pending change only in dsEdit, not an insert.
    if (!CDSOrigem || !CDSOrigem->Active()) return nullptr;
    if (Postar && CDSOrigem->State() == dsEdit) CDSOrigem->Post();
    auto clone = std::make_unique<TClientDataSet>();
    clone->CloneCursor(CDSOrigem, Reset, KeepSettings);
    // The caller owns the clone, which starts at its first record. With DesabilitarControls its
    // change log is also turned off, as HabilitarControls does for an open dataset.
    clone->First();
    if (DesabilitarControls) HabilitarControls(clone.get(), false);
    return clone;
}

void TQor_CDSUtils::FiltrarCDS(TClientDataSet* Client, const std::string& Filtro) const {
    if (!Client || !Client->Active()) return;
    // Filtering is switched off before the new text is set. A blank or whitespace-only filter
    // leaves the dataset unfiltered with an empty filter text. A null or closed dataset is left
    // alone.
    Client->SetFiltered(false);
    if (!Trim(Filtro).empty()) {
        Client->SetFilter(Filtro);
        Client->SetFiltered(true);
    } else {
        Client->SetFilter("");
    }
}

void TQor_CDSUtils::AdicionarIndice(TClientDataSet* Client, const std::string& NomeIndice,
                                    bool DestruirIndice) const {
    if (!Client) throw EDatabaseError("Dataset não informado");
    // The current named index is dropped only when asked; the new order then comes from the field
    // names.
    if (DestruirIndice && !Client->IndexName().empty()) Client->DeleteIndex(Client->IndexName());
    Client->SetIndexFieldNames(NomeIndice);
}

void TQor_CDSUtils::CriarIndice(TClientDataSet* Client, const std::string& Campos,
                                bool Descending) const {
    // Client must not be null. The current named index is always dropped, so blank Campos leaves
    // the dataset without a named index.
    if (!Client->IndexName().empty()) Client->DeleteIndex(Client->IndexName());
    if (Trim(Campos).empty()) {
        Client->SetIndexName("");
        return;
    }
    // A definition left over from an earlier call (clones inherit definitions) is replaced.
    for (const TIndexDef& d : Client->IndexDefs())
        if (d.Name == kIndiceCDSUtils) {
            Client->DeleteIndex(kIndiceCDSUtils);
            break;
        }
    // ixDescending applies to every field of Campos, and the index is selected at once.
    Client->AddIndex(kIndiceCDSUtils, Campos,
                     Descending ? TIndexOptions{ixDescending} : TIndexOptions{0});
    Client->SetIndexName(kIndiceCDSUtils);
}

void TQor_CDSUtils::HabilitarControls(TClientDataSet* Client, bool Habilitar) const {
    if (!Client) return;
    // The change log follows Habilitar only while the dataset is open; a closed one has only its
    // controls switched.
    if (Client->Active()) Client->SetLogChanges(Habilitar);
    if (Habilitar)
        Client->EnableControls();
    else
        Client->DisableControls();
}

bool TQor_CDSUtils::ValidarCDSCriado(TClientDataSet* Client, bool Vazio) const {
    // With Vazio the dataset must also hold records; without it, an open empty dataset passes.
    return Client && Client->Active() && !(Vazio && Client->IsEmpty());
}

// ---------------------------------------------------------------- structure and records

void TQor_CDSUtils::AppendMetaDataCDS(TClientDataSet* CDSOrigem, TClientDataSet* CDSDestino,
                                      bool Create, bool Limpar) const {
    if (!CDSOrigem || !CDSDestino) return;
    if (Limpar) {
        // Limpar closes the destination and drops every definition before the copy.
        CDSDestino->Close();
        CDSDestino->FieldDefs().Clear();
    }
    for (int i = 0; i < CDSOrigem->FieldDefs().Count(); ++i) {
        std::string nome;
        TFieldType tipo;
        int tamanho;
        bool obrigatorio;
        // An open origin is read from its field objects, a closed one from its definitions. The
        // loop runs over the definition count, so a position past FieldCount is taken from its
        // definition.
        if (CDSOrigem->Active() && i < CDSOrigem->FieldCount()) {
            const TDataSetField& f = CDSOrigem->Fields()[i];
            nome = f.FieldName(), tipo = f.DataType(), tamanho = f.Size(),
            obrigatorio = f.Required();
        } else {
            const TFieldDef& d = CDSOrigem->FieldDefs()[i];
            nome = d.Name, tipo = d.DataType, tamanho = d.Size, obrigatorio = d.Required;
        }
        // A name already present as a field or a definition is skipped. Example: destination "ID"
        // with origin "ID;NOME" adds only NOME.
        if (CDSDestino->FindField(nome) || CDSDestino->FieldDefs().IndexOf(nome) >= 0) continue;
        CDSDestino->FieldDefs().Add(nome, tipo, tamanho, obrigatorio);
    }
    if (Create) CDSDestino->CreateDataSet();
}

std::vector<TQor_CDSUtils::ParCampos> TQor_CDSUtils::ParearCampos(TClientDataSet& origem,
                                                                  TClientDataSet& destino) {
    std::vector<ParCampos> pares;
    for (int i = 0; i < origem.Fields().Count(); ++i) {
        TDataSetField& o = origem.Fields()[i];
        // Fields are paired by name, and a field present on one side only is ignored. The pointers
        // stay valid only while neither field list changes.
        if (TDataSetField* d = destino.FindField(o.FieldName())) pares.push_back({&o, d});
    }
    return pares;
}

void TQor_CDSUtils::CopiarCampos(const std::vector<ParCampos>& pares, bool limpar_data_nula) {
    for (const ParCampos& p : pares) {
        TFieldType t = p.destino->DataType();
        if (IsStringField(t)) {
            p.destino->SetAsString(p.origem->AsString());
        } else if (t == ftSmallint || t == ftInteger) {
            p.destino->SetAsInteger(p.origem->AsInteger());
        } else if (IsFloatField(t) || t == ftFMTBcd) {
            p.destino->SetAsFloat(p.origem->AsFloat());
        } else if (IsDateTimeField(t)) {
            // With limpar_data_nula, a date equal to zero is written and then cleared, leaving the
            // field null.
            TDateTime v = p.origem->AsDateTime();
            p.destino->SetAsDateTime(v);
            if (limpar_data_nula && v == 0) p.destino->Clear();
        } else {
            // Any other destination type, ftWord and ftAutoInc included, is copied through the
            // Variant value.
            p.destino->SetValue(p.origem->Value());
        }
    }
}

void TQor_CDSUtils::AppendRecordCDS(TClientDataSet* CDSOrigem, TClientDataSet* CDSDestino,
                                    bool Inserir, bool LimparDataNula) const {
    Guard("AppendRecordCDS", [&] {
        if (!CDSOrigem || !CDSDestino) throw EDatabaseError("Dataset não informado");
        // Without Inserir the values go into the destination's current record as it stands, with
        // neither Append nor Post.
        if (Inserir) CDSDestino->Append();
        CopiarCampos(ParearCampos(*CDSOrigem, *CDSDestino), LimparDataNula);
        if (Inserir) CDSDestino->Post();
    });
}

void TQor_CDSUtils::AppendCDS_CDS(TClientDataSet* DataSetOrigem, TClientDataSet* DataSetDestino,
                                  bool DestruirOrigem, bool LimparDataSetDestino,
                                  const std::string& Filtro, bool AppendMetaData,
                                  int RegistroInicial, int QuantidadeRegistro) const {
    Guard("AppendCDS_CDS", [&] {
        // Structure is copied only into a destination with no definitions; that copy clears and
        // creates it.
        if (AppendMetaData && DataSetDestino && DataSetDestino->FieldDefs().Count() == 0)
            AppendMetaDataCDS(DataSetOrigem, DataSetDestino, true, true);
        if (!DataSetOrigem || !DataSetOrigem->Active() || !DataSetDestino ||
            !DataSetDestino->Active())
            return;
        // The origin is freed on the way out when it was handed over, also after an error.
        std::unique_ptr<TClientDataSet> owned(DestruirOrigem ? DataSetOrigem : nullptr);
        // Controls the caller had already disabled are left as they are and not enabled at the
        // end. owned is declared before the clone, so the clone is destroyed before a handed-over
        // origin is freed.
        bool destino_ativo = !DataSetDestino->ControlsDisabled();
        std::unique_ptr<TClientDataSet> clone =
            GerarClone(DataSetOrigem, true, false, false, false);
        // The clone starts without the origin's filter, which is set again here. A non-blank
        // Filtro then replaces it rather than combining with it.
        FiltrarCDS(clone.get(), DataSetOrigem->Filter());
        ControlsSuspended clone_suspenso(clone.get(), true);
        ControlsSuspended destino_suspenso(DataSetDestino, destino_ativo);
        if (!Trim(Filtro).empty()) FiltrarCDS(clone.get(), Filtro);
        // Clearing the destination also removes its filter.
        if (LimparDataSetDestino) LimparCDS(DataSetDestino, false);
        // RecNo counts from 1, so a start beyond the record count copies nothing.
        if (clone->IsEmpty() || clone->RecordCount() < RegistroInicial) return;
        // Records appended while copying (origin and destination sharing records) are not
        // copied again: the copy covers the records present at the start.
        const int ultimo = clone->RecordCount();
        // Pairing is done once; the clone's field objects show whichever record is current.
        std::vector<ParCampos> pares = ParearCampos(*clone, *DataSetDestino);
        clone->First();
        clone->SetRecNo(RegistroInicial);
        while (!clone->Eof()) {
            int recno = clone->RecNo();
            // Example: RegistroInicial 3 with QuantidadeRegistro 2 copies records 3 and 4 and
            // stops on reaching 5. A quantity of 0 copies to the end.
            if (QuantidadeRegistro != 0 && recno == RegistroInicial + QuantidadeRegistro) break;
            if (recno > ultimo) break;
            DataSetDestino->Append();
            CopiarCampos(pares, false);
            DataSetDestino->Post();
            clone->Next();
        }
    });
}

void TQor_CDSUtils::CopiarCDS(TClientDataSet* CDSOrigem, TClientDataSet* CDSDestino,
                              const std::string& Campo, const std::string& Valor) const {
    // Rebuilds the destination from the origin's structure and copies every record from the first.
    // When Campo is given, it then writes Valor, as text, into Campo on every copied record.
    AppendMetaDataCDS(CDSOrigem, CDSDestino, true, true);
    AppendCDS_CDS(CDSOrigem, CDSDestino, false, true, "", false, 1, 0);
    if (!Campo.empty()) AplicarValorCampo(CDSDestino, Campo, Variant(Valor), "", false);
}

void TQor_CDSUtils::AplicarValorCampo(TClientDataSet* Client, const std::string& NomeCampo,
                                      const Variant& Valor, const std::string& Filtro,
                                      bool ValidaIN) const {
    if (!Client) return;
    // The edits are posted through a cursor clone of Client. Filtro, blank included, replaces the
    // clone's filter, and FiltrarCDS tolerates a null clone, which is checked only afterwards.
    bool suspenso = Client->ControlsDisabled();
    std::unique_ptr<TClientDataSet> clone = GerarClone(Client, true, false, false, false);
    FiltrarCDS(clone.get(), Filtro);
    if (!clone) return;
    ControlsSuspended suspensao(clone.get(), !suspenso);
    // A named index is dropped from the clone before the records are listed.
    if (!clone->IndexName().empty()) {
        clone->DeleteIndex(clone->IndexName());
        clone->SetIndexName("");
    }
    if (clone->IsEmpty()) return;
    TDataSetField& campo = clone->FieldByName(NomeCampo);
    // The matching records are listed first and each is visited once, so a change that takes
    // a record out of the filter neither skips the next one nor revisits one still in view.
    // The record number checked against the IN-list limit is the record's place in the
    // filtered view when it is visited.
    const std::vector<uint32_t> registros = clone->ViewRows();
    for (uint32_t registro : registros) {
        // A listed record that is no longer a valid bookmark is skipped.
        if (!clone->BookmarkValid(registro)) continue;
        clone->GotoBookmark(registro);
        // With ValidaIN the walk stops at the first record whose place is beyond 1499, the same
        // limit RetornaValoresCDS keeps.
        if (ValidaIN && clone->RecNo() > 1499) break;
        clone->Edit();
        campo.SetValue(Valor);
        clone->Post();
    }
}

void TQor_CDSUtils::LimparCDS(TClientDataSet* Client, bool LimparCampos) const {
    Guard("LimparCDS", [&] {
        if (Client && Client->Active()) {
            // Emptying also removes the dataset's filter.
            FiltrarCDS(Client, "");
            if (!Client->IsEmpty()) Client->EmptyDataSet();
        }
        // A null dataset is refused only when the structure must go; otherwise the call does
        // nothing for it.
        if (LimparCampos) {
            if (!Client) throw EDatabaseError("Dataset não informado");
            Client->Close();
            Client->FieldDefs().Clear();
        }
    });
}

std::string TQor_CDSUtils::CDSGerarHTML(TClientDataSet* ClientDataSet) const {
    return Guard("CDSGerarHTML", [&]() -> std::string {
        std::unique_ptr<TClientDataSet> clone =
            GerarClone(ClientDataSet, true, false, false, false);
        // A null or closed dataset, or one that is empty under its own filter, gives "".
        if (!clone) return "";
        FiltrarCDS(clone.get(), ClientDataSet->Filter());
        if (clone->IsEmpty()) return "";
        // One bold header cell per field name, then one row per record with each value from
        // AsString, centred.
        std::string html = "<table border = \"1\"><tr>";
        const int n = clone->Fields().Count();
        for (int i = 0; i < n; ++i)
            html += "<td><b>" + clone->Fields()[i].FieldName() + "</b></td>";
        html += "</tr>";
        for (clone->First(); !clone->Eof(); clone->Next()) {
            html += "<tr>";
            for (int i = 0; i < n; ++i)
                html += "<td><center>" + clone->Fields()[i].AsString() + "</center></td>";
            html += "</tr>";
        }
        return html + "</table>";
    });
}

// ---------------------------------------------------------------- grouping and aggregates

bool TQor_CDSUtils::ValidarValorDistinct(const Variant& UltimoValor, TDataSetField& Campo) const {
    // Nulls form one group of their own.
    if (Campo.IsNull() || UltimoValor.IsNull()) return Campo.IsNull() && UltimoValor.IsNull();
    // Integers compare as 64-bit and floats and currency exactly; ftDate compares as date-times. A
    // text field against a string value compares raw bytes, so case matters. Anything else uses
    // VariantEquals.
    TFieldType t = Campo.DataType();
    if (IsIntegerField(t)) return Campo.AsInteger() == UltimoValor.AsInt64();
    if (IsFloatField(t)) return Campo.AsFloat() == UltimoValor.AsDouble();
    if (t == ftDate) return Campo.AsDateTime() == UltimoValor.AsDateTime();
    if (UltimoValor.kind() == Variant::Kind::String && StorageOf(t) == StorageKind::Text)
        return Campo.TextView() == UltimoValor.RawText();
    return VariantEquals(Campo.Value(), UltimoValor);
}

std::unique_ptr<TClientDataSet> TQor_CDSUtils::Distinct(
    TClientDataSet* Client, const std::string& CampoDistinct, const std::string& Filtro,
    const std::string& CamposAux, const std::string& CamposSoma, int DecimalPlaces,
    TTipoCampo TpDado) const {
    std::unique_ptr<TClientDataSet> clone = GerarClone(Client, true, false, false, false);
    if (!clone) throw EDatabaseError("Não é possível agrupar um dataset inexistente ou fechado");
    // Blank lists mean no fields; otherwise names are split at ";".
    const bool usa_aux = !Trim(CamposAux).empty(), usa_soma = !Trim(CamposSoma).empty();
    const std::vector<std::string> aux =
        usa_aux ? SplitNames(CamposAux) : std::vector<std::string>{};
    const std::vector<std::string> soma =
        usa_soma ? SplitNames(CamposSoma) : std::vector<std::string>{};

    TDataSetField& distinto = clone->FieldByName(CampoDistinct);
    const TFieldType tipo = distinto.DataType();
    auto result = std::make_unique<TClientDataSet>();
    // Result layout: OCORRENCIAS; the distinct field typed integer, float, date or a
    // 1000-character string; each auxiliary field with the type TpDado selects; and each sum field
    // as float.
    result->FieldDefs().Add("OCORRENCIAS", ftInteger);
    if (IsIntegerField(tipo))
        result->FieldDefs().Add(CampoDistinct, ftInteger);
    else if (IsFloatField(tipo))
        result->FieldDefs().Add(CampoDistinct, ftFloat);
    else if (tipo == ftDate)
        result->FieldDefs().Add(CampoDistinct, ftDate);
    else
        result->FieldDefs().Add(CampoDistinct, ftString, 1000);
    // TpDado is used as an index into this table, so its ordinal must be 0 to 3.
    static const TFieldType kTipoAux[] = {ftString, ftInteger, ftFloat, ftDate};
    for (const std::string& nome : aux)
        result->FieldDefs().Add(nome, kTipoAux[TpDado], TpDado == tpString ? 1000 : 0);
    for (const std::string& nome : soma) result->FieldDefs().Add(nome, ftFloat);
    result->CreateDataSet();

    // The filter applies to the clone only.
    FiltrarCDS(clone.get(), Filtro);
    Agrupamento g{*clone,
                  distinto,
                  *result,
                  result->FieldByName("OCORRENCIAS"),
                  result->FieldByName(CampoDistinct),
                  {},
                  {},
                  DecimalPlaces};
    for (const std::string& nome : aux)
        g.aux.push_back({&clone->FieldByName(nome), &result->FieldByName(nome)});
    for (const std::string& nome : soma)
        g.soma.push_back({&clone->FieldByName(nome), &result->FieldByName(nome)});
    // With auxiliary fields the sorted walk runs. It groups on the distinct field alone, and a
    // group's auxiliary values come from its first record in index order, the one with the lowest
    // auxiliary values. Without them the hashed pass runs.
    if (usa_aux)
        AgruparOrdenado(g, CampoDistinct + ";" + CamposAux);
    else
        AgruparPorValor(g);
    result->First();
    return result;
}

void TQor_CDSUtils::CopiarValorDistinto(const Variant& valor, TFieldType tipo,
                                        TDataSetField& destino) {
    // A null value clears the output; integers are written as 32-bit.
    if (valor.IsNull())
        destino.Clear();
    else if (IsIntegerField(tipo))
        destino.SetAsInteger(static_cast<int32_t>(valor.AsInt64()));
    else if (IsFloatField(tipo))
        destino.SetAsFloat(valor.AsDouble());
    else if (tipo == ftDate)
        destino.SetAsDateTime(valor.AsDateTime());
    else
        destino.SetValue(valor);
}

// The records sorted by the distinct field and the auxiliary fields, walked once: a record
// equal to the previous one joins its group.
void TQor_CDSUtils::AgruparOrdenado(Agrupamento& g, const std::string& campos_indice) const {
    // The index on the clone sets the walk order and is removed again at the end. Example: values
    // 5, 5, 7 with a sum field holding 1.5, 2.25 and 3 give 5 with 2 occurrences and 3.75, then 7
    // with 1 and 3.
    CriarIndice(&g.clone, campos_indice, false);
    const TFieldType tipo = g.distinto.DataType();
    TQor_RoundUtils round;
    Variant ultimo;
    bool primeiro = true;
    for (g.clone.First(); !g.clone.Eof(); g.clone.Next()) {
        // A group ends when the distinct value differs from the group's first value; auxiliary
        // fields never split a group.
        const bool mesmo_grupo = !primeiro && ValidarValorDistinct(ultimo, g.distinto);
        if (mesmo_grupo) {
            g.result.Edit();
            g.ocorrencias.SetAsInteger(g.ocorrencias.AsInteger() + 1);
            for (auto& [origem, destino] : g.soma)
                destino->SetAsFloat(
                    ArredondarSomaABNT(round, origem->AsFloat() + destino->AsFloat(), g.casas));
            g.result.Post();
        } else {
            g.result.Append();
            CopiarValorDistinto(g.distinto.Value(), tipo, g.saida_distinta);
            for (auto& [origem, destino] : g.aux) destino->SetValue(origem->Value());
            for (auto& [origem, destino] : g.soma) destino->SetAsFloat(origem->AsFloat());
            g.ocorrencias.SetAsInteger(1);
            g.result.Post();
        }
        // Within a group the remembered value stays equal to the record's.
        if (!mesmo_grupo) ultimo = g.distinto.Value();
        primeiro = false;
    }
    CriarIndice(&g.clone, "", false);
}

// Without auxiliary fields the groups are found by value in one pass over the records in
// their natural order. A stable sort on the distinct field keeps that order inside each
// group, so counts and the rounded running sums are the ones the sorted walk produces,
// without its random access over millions of records.
void TQor_CDSUtils::AgruparPorValor(Agrupamento& g) const {
    // Reads the clone's stored columns directly. rows is the filtered view in natural order, which
    // is the order the sums accumulate in.
    const RecordStore& s = *g.clone.Store();
    const std::vector<uint32_t>& rows = g.clone.ViewRows();
    const int col = g.distinto.Index();
    const StorageKind kind = s.Kind(col);
    std::vector<int> soma_cols;
    for (auto& par : g.soma) soma_cols.push_back(par.first->Index());

    struct Grupo {
        uint32_t primeiro;
        int32_t ocorrencias;
        size_t somas;  // offset in the sums vector
    };
    std::vector<Grupo> grupos;
    std::vector<double> somas;
    TQor_RoundUtils round;
    // Adds in the same order as the sorted walk, new value plus running sum, rounding each step.
    auto acumular = [&](uint32_t grupo, uint32_t row) {
        Grupo& gr = grupos[grupo];
        for (size_t k = 0; k < soma_cols.size(); ++k) {
            double& acc = somas[gr.somas + k];
            acc = ArredondarSomaABNT(round, StoredFloat(s, soma_cols[k], row) + acc, g.casas);
        }
        ++gr.ocorrencias;
    };
    // A new group starts with count 1 and its sums set to the row's values. Group g's sums sit at
    // somas[g.somas] onward, one per sum field.
    auto abrir = [&](uint32_t row) {
        grupos.push_back({row, 1, somas.size()});
        for (int c : soma_cols) somas.push_back(StoredFloat(s, c, row));
        return static_cast<uint32_t>(grupos.size() - 1);
    };
    int64_t grupo_nulo = -1;
    // Text keys are views into the store and stay valid while its records do not change during the
    // pass. Decimal columns are keyed by their unscaled integer.
    std::unordered_map<std::string_view, uint32_t> por_texto;
    std::unordered_map<int64_t, uint32_t> por_inteiro;
    std::unordered_map<double, uint32_t> por_real;
    for (uint32_t row : rows) {
        if (s.IsNull(col, row)) {
            if (grupo_nulo < 0)
                grupo_nulo = abrir(row);
            else
                acumular(static_cast<uint32_t>(grupo_nulo), row);
            continue;
        }
        std::pair<uint32_t, bool> achado;
        auto procurar = [&](auto& mapa, auto chave) {
            auto it = mapa.find(chave);
            if (it != mapa.end()) return std::pair<uint32_t, bool>{it->second, true};
            uint32_t novo = abrir(row);
            mapa.emplace(chave, novo);
            return std::pair<uint32_t, bool>{novo, false};
        };
        switch (kind) {
            case StorageKind::Text: achado = procurar(por_texto, s.GetText(col, row)); break;
            // Adding 0.0 turns -0.0 into +0.0, so both zeros share one key, as they compare equal
            // in the sorted walk.
            case StorageKind::Float: achado = procurar(por_real, s.GetFloat(col, row) + 0.0); break;
            case StorageKind::Decimal:
                achado = procurar(por_inteiro, s.GetUnscaled(col, row));
                break;
            default: achado = procurar(por_inteiro, s.GetInt(col, row)); break;
        }
        if (achado.second) acumular(achado.first, row);
    }

    // Groups in the index's order: null first, then ascending values.
    std::vector<uint32_t> primeiros;
    for (const Grupo& gr : grupos) primeiros.push_back(gr.primeiro);
    // The groups' first rows are sorted on the distinct column. grupo_da_linha maps each first row
    // back to its group, since a row opens at most one group.
    SortRows(s, {SortKey{col, false, false}}, primeiros);
    std::unordered_map<uint32_t, uint32_t> grupo_da_linha;
    for (uint32_t i = 0; i < grupos.size(); ++i) grupo_da_linha[grupos[i].primeiro] = i;

    const TFieldType tipo = g.distinto.DataType();
    // Output follows that order, one result record per group.
    for (uint32_t row : primeiros) {
        const Grupo& gr = grupos[grupo_da_linha[row]];
        g.result.Append();
        CopiarValorDistinto(StoredValue(s, col, row), tipo, g.saida_distinta);
        for (size_t k = 0; k < g.soma.size(); ++k)
            g.soma[k].second->SetAsFloat(somas[gr.somas + k]);
        g.ocorrencias.SetAsInteger(gr.ocorrencias);
        g.result.Post();
    }
}

std::string TQor_CDSUtils::RetornaValoresCDS(TClientDataSet* Client, const std::string& Campo,
                                             const std::string& Separador, bool ValidaIN) const {
    return Guard("RetornaValoresCDS", [&] {
        // Walks Client's own cursor, leaving it past the last record. With ValidaIN at most 1499
        // values are joined.
        if (!Client) throw EDatabaseError("Dataset não informado");
        std::string texto;
        bool tem_conteudo = false;  // the text so far, trimmed, is not empty
        TDataSetField& campo = Client->FieldByName(Campo);
        for (Client->First(); !Client->Eof() && (!ValidaIN || Client->RecNo() < 1500);
             Client->Next()) {
            // The separator is added only after a non-blank value has appeared. Example: values
            // "", " ", "7", "" and "9" joined with "," give " 7,,9".
            if (tem_conteudo) texto += Separador;
            std::string valor = campo.AsString();
            for (char c : valor) tem_conteudo = tem_conteudo || static_cast<unsigned char>(c) > ' ';
            texto += valor;
        }
        return texto;
    });
}

std::string TQor_CDSUtils::RetornaValoresDistinct(TClientDataSet* Client, const std::string& Campo,
                                                  const std::string& Separador,
                                                  const std::string& Filtro, bool ValidaIN) const {
    return Guard("RetornaValoresDistinct", [&] {
        // Groups by the hashed pass, since no auxiliary fields are given, and joins the distinct
        // values in that result's order.
        std::unique_ptr<TClientDataSet> valores =
            Distinct(Client, Campo, Filtro, "", "", 4, tpString);
        return RetornaValoresCDS(valores.get(), Campo, Separador, ValidaIN);
    });
}

double TQor_CDSUtils::AggDouble(TClientDataSet* Client, const std::string& Expression,
                                const std::string& Filtro) const {
    return Guard("AggDouble", [&]() -> double {
        // A null, closed or empty dataset gives 0. A pending modified edit or insert is posted
        // first, so the aggregate includes it.
        if (!ValidarCDSCriado(Client, true)) return 0;
        if ((Client->State() == dsEdit || Client->State() == dsInsert) && Client->Modified())
            Client->Post();
        std::unique_ptr<TClientDataSet> clone = GerarClone(Client, true, false, false, false);
        // The aggregate runs on a clone, so Client's own aggregates stay untouched. The origin's
        // filter is not set on the clone here; only Filtro narrows the records.
        if (!Trim(Filtro).empty()) FiltrarCDS(clone.get(), Filtro);
        TAggregate* agregado = clone->Aggregates().Add();
        agregado->SetExpression(Expression);
        agregado->SetActive(true);
        clone->SetAggregatesActive(true);
        Variant valor = agregado->Value();
        clone->SetAggregatesActive(false);
        clone->Aggregates().Clear();
        return valor.IsNull() ? 0.0 : valor.AsDouble();
    });
}

int TQor_CDSUtils::RetornarProximaSequencia(TClientDataSet* CDS, const std::string& Campo) const {
    if (!CDS) throw EDatabaseError("Dataset não informado");
    // On every way out, exceptions included, all aggregates of CDS are cleared, including any the
    // caller had set up.
    struct Limpeza {
        TClientDataSet* ds;
        ~Limpeza() {
            ds->Aggregates().Clear();
            ds->SetAggregatesActive(false);
        }
    } limpeza{CDS};
    TAggregate* maximo = CDS->Aggregates().Add();
    maximo->SetExpression("MAX(" + Campo + ")");
    maximo->SetActive(true);
    CDS->SetAggregatesActive(true);
    Variant valor = maximo->Value();
    // No maximum gives 1. An integer maximum is incremented exactly; any other goes through double
    // and the Variant conversion. Example: MAX 41 gives 42, and a maximum of INT32_MAX raises
    // ERangeError.
    if (valor.IsNull()) return 1;
    int64_t proximo = valor.kind() == Variant::Kind::Integer
                          ? valor.RawInt() + 1
                          : Variant(valor.AsDouble() + 1).AsInt64();
    if (proximo > INT32_MAX || proximo < INT32_MIN)
        throw ERangeError("Próxima sequência fora da faixa de inteiros");
    return static_cast<int>(proximo);
}

}  // namespace qv
