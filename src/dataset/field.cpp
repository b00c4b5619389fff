#include "dataset/field.h"

#include <cmath>

#include "dataset/client_dataset.h"
#include "dataset/field_text.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

bool IsDateKind(TFieldType t) { return t == ftDate; }
bool IsTimeKind(TFieldType t) { return t == ftTime; }
bool IsDateTimeKind(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}

// Text longer than the field's size is cut at a character boundary.
std::string_view CutToSize(std::string_view v, int size) {
    if (size <= 0 || v.size() <= static_cast<size_t>(size)) return v;
    size_t pos = 0;
    for (int n = 0; n < size && pos < v.size(); ++n) NextCodePoint(v, pos);
    return v.substr(0, pos);
}

std::pair<int64_t, int64_t> IntRange(TFieldType t) {
    switch (t) {
        case ftSmallint: return {-32768, 32767};
        case ftWord: return {0, 65535};
        case ftShortint: return {-128, 127};
        case ftByte: return {0, 255};
        case ftLongWord: return {0, 4294967295LL};
        case ftLargeint: return {INT64_MIN, INT64_MAX};
        default: return {INT32_MIN, INT32_MAX};
    }
}

}  // namespace

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (IndexOf(name) >= 0) throw EDatabaseError("Nome de campo duplicado: '" + name + "'");
    defs_.push_back(std::make_unique<TFieldDef>(TFieldDef{name, type, size, required, 0}));
    return *defs_.back();
}

TFieldDef& TFieldDefs::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EDatabaseError("Índice de definição de campo fora do intervalo: " +
                             std::to_string(i));
    return *defs_[static_cast<size_t>(i)];
}

void TFieldDefs::Delete(int i) {
    Items(i);
    defs_.erase(defs_.begin() + i);
}

TFieldDef& TFieldDefs::Find(std::string_view name) const {
    int i = IndexOf(name);
    if (i < 0)
        throw EDatabaseError("Definição do campo '" + std::string(name) + "' não encontrada");
    return *defs_[static_cast<size_t>(i)];
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameText(defs_[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

TDataSetField* TDataSetFields::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TDataSetField::TDataSetField(TClientDataSet* dataset, int index, const FieldSpec& spec)
    : dataset_(dataset),
      index_(index),
      name_(spec.name),
      type_(spec.type),
      kind_(StorageOf(spec.type)),
      size_(spec.size),
      required_(spec.required) {}

const char* TDataSetField::ClassName() const { return FieldClassName(type_); }

const char* FieldClassName(TFieldType type) {
    switch (type) {
        case ftString:
        case ftFixedChar: return "TStringField";
        case ftWideString:
        case ftFixedWideChar: return "TWideStringField";
        case ftSmallint: return "TSmallintField";
        case ftInteger: return "TIntegerField";
        case ftWord: return "TWordField";
        case ftAutoInc: return "TAutoIncField";
        case ftShortint: return "TShortintField";
        case ftByte: return "TByteField";
        case ftLongWord: return "TLongWordField";
        case ftLargeint: return "TLargeintField";
        case ftBoolean: return "TBooleanField";
        case ftFloat: return "TFloatField";
        case ftCurrency: return "TCurrencyField";
        case ftExtended: return "TExtendedField";
        case ftSingle: return "TSingleField";
        case ftBCD: return "TBCDField";
        case ftFMTBcd: return "TFMTBCDField";
        case ftDate: return "TDateField";
        case ftTime: return "TTimeField";
        case ftDateTime: return "TDateTimeField";
        case ftTimeStamp:
        case ftOraTimeStamp: return "TSQLTimeStampField";
        case ftMemo:
        case ftFmtMemo: return "TMemoField";
        case ftWideMemo: return "TWideMemoField";
        case ftGraphic: return "TGraphicField";
        case ftGuid: return "TGuidField";
        case ftBytes: return "TBytesField";
        case ftVarBytes: return "TVarBytesField";
        default: return "TBlobField";
    }
}

TDataSetField::Location TDataSetField::Read() const {
    auto loc = dataset_->ReadLocation();
    return {loc.store, loc.row};
}

bool TDataSetField::IsNull() const {
    Location l = Read();
    return !l.store || l.store->IsNull(index_, l.row);
}

void TDataSetField::ThrowAccess(const char* as_type) const {
    throw EDatabaseError("O campo '" + name_ + "' não pode ser acessado como tipo " + as_type);
}

std::string TDataSetField::AsString() const {
    Location l = Read();
    if (!l.store || l.store->IsNull(index_, l.row)) return "";
    switch (kind_) {
        case StorageKind::Text: return std::string(l.store->GetText(index_, l.row));
        case StorageKind::Int32:
        case StorageKind::Int64: return std::to_string(l.store->GetInt(index_, l.row));
        case StorageKind::Boolean: return l.store->GetInt(index_, l.row) ? "True" : "False";
        case StorageKind::Decimal:
            return field_text::DecimalText(
                {l.store->GetUnscaled(index_, l.row), l.store->Scale(index_)});
        case StorageKind::Float: {
            double v = l.store->GetFloat(index_, l.row);
            if (IsDateKind(type_)) return field_text::DateText(v);
            if (IsTimeKind(type_)) return field_text::TimeText(v);
            if (IsDateTimeKind(type_)) return field_text::DateTimeText(v);
            return field_text::FloatText(v);
        }
    }
    return "";
}

std::string_view TDataSetField::TextView() const {
    Location l = Read();
    if (!l.store || kind_ != StorageKind::Text || l.store->IsNull(index_, l.row)) return {};
    return l.store->GetText(index_, l.row);
}

int64_t TDataSetField::AsLargeInt() const {
    Location l = Read();
    if (!l.store || l.store->IsNull(index_, l.row)) return 0;
    switch (kind_) {
        case StorageKind::Int32:
        case StorageKind::Int64:
        case StorageKind::Boolean: return l.store->GetInt(index_, l.row);
        case StorageKind::Decimal:
            return Decimal(l.store->GetUnscaled(index_, l.row), l.store->Scale(index_))
                .Rescale(0)
                .Unscaled();
        case StorageKind::Float: return Variant(l.store->GetFloat(index_, l.row)).AsInt64();
        case StorageKind::Text:
            return Variant(std::string(l.store->GetText(index_, l.row))).AsInt64();
    }
    return 0;
}

int32_t TDataSetField::AsInteger() const {
    int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX)
        throw ERangeError("Valor do campo '" + name_ + "' fora da faixa de inteiros");
    return static_cast<int32_t>(v);
}

double StoredFloat(const RecordStore& s, int col, uint32_t row) {
    if (s.IsNull(col, row)) return 0;
    switch (s.Kind(col)) {
        case StorageKind::Float: return s.GetFloat(col, row);
        case StorageKind::Int32:
        case StorageKind::Int64:
        case StorageKind::Boolean: return static_cast<double>(s.GetInt(col, row));
        case StorageKind::Decimal: return Decimal(s.GetUnscaled(col, row), s.Scale(col)).ToDouble();
        case StorageKind::Text: return Variant(std::string(s.GetText(col, row))).AsDouble();
    }
    return 0;
}

double TDataSetField::AsFloat() const {
    Location l = Read();
    return l.store ? StoredFloat(*l.store, index_, l.row) : 0;
}

Decimal TDataSetField::AsBCD() const {
    Location l = Read();
    if (!l.store || l.store->IsNull(index_, l.row)) return {};
    if (kind_ == StorageKind::Decimal)
        return {l.store->GetUnscaled(index_, l.row), l.store->Scale(index_)};
    return Value().AsDecimal(4);
}

TDateTime TDataSetField::AsDateTime() const {
    Location l = Read();
    if (!l.store || l.store->IsNull(index_, l.row)) return 0;
    if (kind_ == StorageKind::Float) return l.store->GetFloat(index_, l.row);
    if (kind_ == StorageKind::Text) {
        Variant v(std::string(l.store->GetText(index_, l.row)));
        return v.AsDateTime();
    }
    ThrowAccess("DateTime");
}

bool TDataSetField::AsBoolean() const {
    Location l = Read();
    if (!l.store || l.store->IsNull(index_, l.row)) return false;
    if (kind_ == StorageKind::Boolean || kind_ == StorageKind::Int32 || kind_ == StorageKind::Int64)
        return l.store->GetInt(index_, l.row) != 0;
    if (kind_ == StorageKind::Text)
        return Variant(std::string(l.store->GetText(index_, l.row))).AsBoolean();
    ThrowAccess("Boolean");
}

Variant StoredValue(const RecordStore& s, int col, uint32_t row) {
    if (s.IsNull(col, row)) return {};
    switch (s.Kind(col)) {
        case StorageKind::Text: return Variant(s.GetText(col, row));
        case StorageKind::Int32:
        case StorageKind::Int64: return Variant(s.GetInt(col, row));
        case StorageKind::Boolean: return Variant(s.GetInt(col, row) != 0);
        case StorageKind::Decimal: return Variant(Decimal(s.GetUnscaled(col, row), s.Scale(col)));
        case StorageKind::Float: {
            double v = s.GetFloat(col, row);
            return IsDateTimeKind(s.specs()[col].type) ? Variant::FromDateTime(v) : Variant(v);
        }
    }
    return {};
}

Variant TDataSetField::Value() const {
    Location l = Read();
    if (!l.store) return {};
    return StoredValue(*l.store, index_, l.row);
}

std::string TDataSetField::DisplayText() const {
    if (IsNull()) return "";
    if (kind_ == StorageKind::Float && IsDateTimeKind(type_)) {
        if (display_format_.empty()) return AsString();
        return field_text::FormatDate(display_format_, AsDateTime());
    }
    if (kind_ == StorageKind::Decimal || kind_ == StorageKind::Float ||
        ((kind_ == StorageKind::Int32 || kind_ == StorageKind::Int64) &&
         !display_format_.empty())) {
        std::string mask = display_format_;
        if (mask.empty() && type_ == ftCurrency) mask = "R$ #,##0.00";
        if (mask.empty()) return AsString();
        if (kind_ == StorageKind::Decimal) return field_text::FormatNumber(mask, AsBCD());
        return field_text::FormatNumber(mask, AsFloat());
    }
    return AsString();
}

void TDataSetField::StoreInt(int64_t v) {
    auto [lo, hi] = IntRange(type_);
    if (v < lo || v > hi)
        throw ERangeError(std::to_string(v) + " não está na faixa de valores do campo '" + name_ +
                          "'");
    dataset_->WriteBuffer(*this).SetInt(index_, 0, v);
}

void TDataSetField::StoreFloat(double v) {
    if (!std::isfinite(v)) throw ERangeError("Valor inválido para o campo '" + name_ + "'");
    if (type_ == ftDate)
        v = std::trunc(v);
    else if (type_ == ftTime)
        v = std::fabs(v - std::trunc(v));
    dataset_->WriteBuffer(*this).SetFloat(index_, 0, v);
}

void TDataSetField::SetAsString(std::string_view v) {
    if (kind_ == StorageKind::Text) {
        dataset_->WriteBuffer(*this).SetText(index_, 0,
                                             IsTextType(type_) ? CutToSize(v, size_) : v);
        return;
    }
    std::string_view t = v;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) {
        Clear();
        return;
    }
    switch (kind_) {
        case StorageKind::Int32:
        case StorageKind::Int64: {
            int64_t i;
            if (!field_text::TryParseInt(t, i)) field_text::ThrowNotInteger(v);
            StoreInt(i);
            return;
        }
        case StorageKind::Boolean: SetAsBoolean(Variant(t).AsBoolean()); return;
        case StorageKind::Decimal: {
            Decimal d;
            if (!Decimal::TryParse(t, d)) field_text::ThrowNotFloat(v);
            SetAsBCD(d);
            return;
        }
        case StorageKind::Float: {
            TDateTime d;
            if (type_ == ftDate) {
                if (!field_text::TryParseDate(t, d) && !field_text::TryParseDateTime(t, d))
                    field_text::ThrowNotDate(v);
            } else if (type_ == ftTime) {
                if (!field_text::TryParseTime(t, d) && !field_text::TryParseDateTime(t, d))
                    field_text::ThrowNotDate(v);
            } else if (IsDateTimeKind(type_)) {
                if (!field_text::TryParseDateTime(t, d)) field_text::ThrowNotDate(v);
            } else if (!field_text::TryParseFloat(t, d)) {
                field_text::ThrowNotFloat(v);
            }
            StoreFloat(d);
            return;
        }
        case StorageKind::Text: break;
    }
}

void TDataSetField::SetAsLargeInt(int64_t v) {
    switch (kind_) {
        case StorageKind::Int32:
        case StorageKind::Int64: StoreInt(v); return;
        case StorageKind::Boolean: SetAsBoolean(v != 0); return;
        case StorageKind::Float: StoreFloat(static_cast<double>(v)); return;
        case StorageKind::Decimal: SetAsBCD({v, 0}); return;
        case StorageKind::Text: SetAsString(std::to_string(v)); return;
    }
}

void TDataSetField::SetAsFloat(double v) {
    switch (kind_) {
        case StorageKind::Float: StoreFloat(v); return;
        case StorageKind::Int32:
        case StorageKind::Int64: StoreInt(Variant(v).AsInt64()); return;
        case StorageKind::Decimal:
            dataset_->WriteBuffer(*this).SetUnscaled(index_, 0,
                                                     Decimal::FromDouble(v, size_).Unscaled());
            return;
        case StorageKind::Boolean: SetAsBoolean(v != 0); return;
        case StorageKind::Text: SetAsString(field_text::FloatText(v)); return;
    }
}

void TDataSetField::SetAsBCD(const Decimal& v) {
    switch (kind_) {
        case StorageKind::Decimal: {
            RecordStore& b = dataset_->WriteBuffer(*this);
            b.SetUnscaled(index_, 0, v.Rescale(b.Scale(index_)).Unscaled());
            return;
        }
        case StorageKind::Int32:
        case StorageKind::Int64: StoreInt(v.Rescale(0).Unscaled()); return;
        case StorageKind::Text: SetAsString(field_text::DecimalText(v)); return;
        default: SetAsFloat(v.ToDouble()); return;
    }
}

void TDataSetField::SetAsDateTime(TDateTime v) {
    switch (kind_) {
        case StorageKind::Float: StoreFloat(v); return;
        case StorageKind::Text: SetAsString(field_text::DateTimeText(v)); return;
        default: ThrowAccess("DateTime");
    }
}

void TDataSetField::SetAsBoolean(bool v) {
    switch (kind_) {
        case StorageKind::Boolean: dataset_->WriteBuffer(*this).SetInt(index_, 0, v); return;
        case StorageKind::Text: SetAsString(v ? "True" : "False"); return;
        case StorageKind::Int32:
        case StorageKind::Int64: StoreInt(v ? 1 : 0); return;
        default: ThrowAccess("Boolean");
    }
}

void TDataSetField::SetValue(const Variant& v) {
    using K = Variant::Kind;
    switch (v.kind()) {
        case K::Null: Clear(); return;
        case K::Boolean: SetAsBoolean(v.AsBoolean()); return;
        case K::Integer: SetAsLargeInt(v.RawInt()); return;
        case K::Float: SetAsFloat(v.RawFloat()); return;
        case K::Decimal: SetAsBCD(v.RawDecimal()); return;
        case K::DateTime: SetAsDateTime(v.RawFloat()); return;
        case K::String: SetAsString(v.RawText()); return;
    }
}

void TDataSetField::Clear() { dataset_->WriteBuffer(*this).SetNull(index_, 0); }

}  // namespace qv
