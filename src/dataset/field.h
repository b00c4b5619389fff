#pragma once
// Field definitions and the fields of an open dataset. A field reads and writes the value of
// its dataset's current record (the edit buffer while editing) with the platform's typed
// conversions: a date field takes the text 31/12/2024, an integer field the text 42, and an
// empty text clears any field that is not text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/record_store.h"
#include "dataset/variant.h"
#include "db/field_type.h"
#include "platform/datetime.h"

namespace qv {

class TClientDataSet;

struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    int Precision = 0;
};

// The definitions a dataset is created from. Entries keep their address while they exist, so
// a script may hold one.
class TFieldDefs {
public:
    TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { defs_.clear(); }
    void Delete(int i);  // EDatabaseError out of range
    int Count() const { return static_cast<int>(defs_.size()); }
    TFieldDef& Items(int i) const;  // EDatabaseError out of range
    TFieldDef& operator[](int i) const { return Items(i); }
    int IndexOf(std::string_view name) const;      // case-insensitive; -1 when absent
    TFieldDef& Find(std::string_view name) const;  // EDatabaseError when absent

private:
    std::vector<std::unique_ptr<TFieldDef>> defs_;
};

class TDataSetField {
public:
    TDataSetField(TClientDataSet* dataset, int index, const FieldSpec& spec);

    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    int Index() const { return index_; }
    int FieldNo() const { return index_ + 1; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    // A read-only field refuses every write ("O campo 'X' não pode ser modificado").
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool v) { read_only_ = v; }
    const std::string& DisplayFormat() const { return display_format_; }
    void SetDisplayFormat(const std::string& v) { display_format_ = v; }
    const std::string& DisplayLabel() const {
        return display_label_.empty() ? name_ : display_label_;
    }
    void SetDisplayLabel(const std::string& v) { display_label_ = v; }
    TClientDataSet* DataSet() const { return dataset_; }
    // The platform's field class for the type: "TStringField", "TFMTBCDField"...
    const char* ClassName() const;

    bool IsNull() const;
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    Decimal AsBCD() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    Variant Value() const;
    // The value as shown: DisplayFormat applied to numbers and dates.
    std::string DisplayText() const;
    std::string Text() const { return AsString(); }
    // A text field's stored bytes without a copy (empty for null and other types); valid
    // until the dataset changes.
    std::string_view TextView() const;

    void SetAsString(std::string_view v);
    void SetAsInteger(int32_t v) { SetAsLargeInt(v); }
    void SetAsLargeInt(int64_t v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v) { SetAsFloat(v); }
    void SetAsBCD(const Decimal& v);
    void SetAsDateTime(TDateTime v);
    void SetAsBoolean(bool v);
    void SetValue(const Variant& v);
    void Clear();

private:
    struct Location {
        const RecordStore* store;
        uint32_t row;
    };
    Location Read() const;
    void StoreInt(int64_t v);
    void StoreFloat(double v);
    [[noreturn]] void ThrowAccess(const char* as_type) const;

    TClientDataSet* dataset_;
    int index_;
    std::string name_;
    TFieldType type_;
    StorageKind kind_;
    int size_;
    bool required_;
    bool read_only_ = false;
    std::string display_format_;
    std::string display_label_;
};

// The platform's field class for a field type: "TStringField", "TFMTBCDField"...
const char* FieldClassName(TFieldType type);

// The stored value of one field of one row, typed as the field reads it.
Variant StoredValue(const RecordStore& store, int col, uint32_t row);
// The stored value as AsFloat reads it (null as 0).
double StoredFloat(const RecordStore& store, int col, uint32_t row);

class TDataSetFields {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    TDataSetField& operator[](int i) const { return *fields_.at(i); }
    TDataSetField& Fields(int i) const { return *fields_.at(i); }
    TDataSetField* FindField(std::string_view name) const;

    void Reset(std::vector<std::unique_ptr<TDataSetField>> fields) { fields_ = std::move(fields); }
    void Clear() { fields_.clear(); }

private:
    std::vector<std::unique_ptr<TDataSetField>> fields_;
};

}  // namespace qv
