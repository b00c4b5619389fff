#pragma once
// A SQL statement on a TSQLConnection, the way scripts use it:
//   TSQLQuery q(&conn);
//   q.SQL().Add("SELECT NOME FROM CLIENTE WHERE CODIGO = :CODIGO OR PAI = :CODIGO");
//   q.ParamByName("CODIGO").AsInteger(7);
//   for (q.Open(); !q.Eof(); q.Next()) use(q.FieldByName("NOME").AsString());
// Parameters are written :NAME in the SQL; a name used twice is one parameter (names
// compare without regard to case). Rows are fetched one at a time on demand; blobs are read
// whole with their row. Text is UTF-8 here and ISO 8859-1 in the database: a character
// outside ISO 8859-1 raises EEncodingError naming it, never a wrong byte.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/decimal.h"
#include "db/field_type.h"
#include "platform/datetime.h"

namespace qv {

class TSQLConnection;
class TDBXTransaction;
class TSQLQuery;

// The statement text as a list of lines (joined by line feeds).
class TSQLText {
public:
    void Add(const std::string& line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Lines joined by "\n" with a trailing "\n" when not empty, as a string list gives them.
    std::string Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(std::string_view text);

private:
    friend class TSQLQuery;
    std::vector<std::string> lines_;
    TSQLQuery* owner_ = nullptr;  // told of every change
};

using Bytes = std::string;  // raw bytes of a blob

// One named parameter. A parameter gets its type from the last typed assignment; a
// parameter that was never assigned makes Open/ExecSQL raise "Nenhum valor para o
// parâmetro 'X'".
class TParam {
public:
    // Dates and times are held as their TDateTime double; DataType tells them apart.
    using Value = std::variant<std::monostate, std::int64_t, double, Decimal, std::string, bool>;
    explicit TParam(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    bool Bound() const { return type_ != ftUnknown; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Value& RawValue() const { return value_; }

    void AsInteger(std::int32_t v) { Set(ftInteger, std::int64_t{v}); }
    void AsSmallInt(std::int16_t v) { Set(ftSmallint, std::int64_t{v}); }
    void AsLargeInt(std::int64_t v) { Set(ftLargeint, v); }
    void AsFloat(double v) { Set(ftFloat, v); }
    // Currency keeps four places, as the platform's currency type.
    void AsCurrency(double v) { Set(ftCurrency, Decimal::FromDouble(v, 4)); }
    void AsBCD(const Decimal& v) { Set(ftFMTBcd, v); }
    void AsString(const std::string& v) { Set(ftString, v); }
    void AsDate(TDateTime v) { Set(ftDate, v); }
    void AsTime(TDateTime v) { Set(ftTime, v); }
    void AsDateTime(TDateTime v) { Set(ftDateTime, v); }
    void AsBoolean(bool v) { Set(ftBoolean, v); }
    void AsBlob(const Bytes& v) { Set(ftBlob, v); }
    void AsMemo(const std::string& v) { Set(ftMemo, v); }
    // Null of the given type (keeps the current type when ftUnknown is passed).
    void SetNull(TFieldType type = ftUnknown);
    // Null, keeping the type: the parameter stays bound when it was.
    void Clear() { value_ = std::monostate{}; }
    // Null of exactly this type; ftUnknown makes the parameter unbound again.
    void SetDataType(TFieldType type) {
        type_ = type;
        value_ = std::monostate{};
    }

    // The value as text, as the platform's variant conversion writes it: integers in decimal,
    // floats and decimals with a comma, dates dd/mm/yyyy, "True"/"False", "" for null.
    std::string AsString() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;

private:
    friend class TSQLQuery;
    void Set(TFieldType t, Value v) {
        type_ = t;
        value_ = std::move(v);
    }
    std::string name_;
    TFieldType type_ = ftUnknown;
    Value value_;
};

class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int i) { return *items_.at(static_cast<size_t>(i)); }
    const TParam& operator[](int i) const { return *items_.at(static_cast<size_t>(i)); }
    TParam* FindParam(std::string_view name);
    // Raises EDatabaseError "Parâmetro 'X' não encontrado".
    TParam& ParamByName(std::string_view name);

private:
    friend class TSQLQuery;
    std::vector<std::unique_ptr<TParam>> items_;
};

namespace detail {
struct Column;
}

// A column of the open result and its value in the current row. Conversions follow the
// platform's fields: a numeric string reads as a number, anything else raises
// EConvertError; a type that cannot convert at all raises EDatabaseError.
class TField {
public:
    const std::string& FieldName() const;
    TFieldType DataType() const;
    // Characters for text, decimal places for exact numbers, 0 otherwise.
    int Size() const;
    // Digits of an exact number (18, 9 or 4 by storage), 0 otherwise.
    int Precision() const;
    bool Required() const;
    int Index() const { return index_; }

    bool IsNull() const;
    std::string AsString() const;
    std::int32_t AsInteger() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const;  // rounded to four places
    Decimal AsBCD() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Raw bytes: blob content, or text in the database's ISO 8859-1.
    Bytes AsBytes() const;

private:
    friend class TSQLQuery;
    TField(const TSQLQuery* q, int index) : query_(q), index_(index) {}
    const detail::Column& Col() const;
    [[noreturn]] void CannotAccess(const char* as) const;
    const TSQLQuery* query_;
    int index_;
};

// The fields of a query's result as one list (what scripts reach as Query.Fields).
class TQueryFields {
public:
    int Count() const;
    TField& Fields(int i) const;  // EDatabaseError out of range
    TField* FindField(std::string_view name) const;
    TField& FieldByName(std::string_view name) const;

private:
    friend class TSQLQuery;
    explicit TQueryFields(TSQLQuery* query) : query_(query) {}
    TSQLQuery* query_;
};

class TSQLQuery {
public:
    explicit TSQLQuery(TSQLConnection* connection = nullptr);
    ~TSQLQuery();
    TSQLQuery(const TSQLQuery&) = delete;
    TSQLQuery& operator=(const TSQLQuery&) = delete;

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* c);

    // Changing the SQL closes the query and rebuilds the parameter list, keeping the values
    // of parameters whose names remain.
    TSQLText& SQL() { return sql_; }
    const TSQLText& SQL() const { return sql_; }
    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }

    // Runs a statement that returns rows and positions on the first. Raises EDatabaseError
    // when the statement returns none.
    void Open();
    void Close();
    bool Active() const;
    bool Eof() const { return eof_; }
    // True on the first row (or when there is none) until Next moves on.
    bool Bof() const { return bof_; }
    void Next();
    // The cursor runs forward only. First runs the statement again when the cursor has left
    // the first row; Last fetches up to the last row; Prior raises EDatabaseError.
    void First();
    void Last();
    void Prior();
    // Rows of the open statement, counted by a separate statement (the open cursor keeps its
    // place). EDatabaseError when closed.
    int RecordCount();
    bool IsEmpty() const { return !Active() || (eof_ && bof_); }
    // Runs a statement that returns no rows; the rows it changed.
    long long ExecSQL();
    long long RowsAffected() const { return rows_affected_; }

    int FieldCount() const;
    TField& Fields(int i);
    TQueryFields& FieldList() { return field_list_; }
    TField* FindField(std::string_view name);
    // Raises EDatabaseError "Campo 'X' não encontrado".
    TField& FieldByName(std::string_view name);

    // The SQL as sent to Firebird (parameters as '?') and the parameter at each position.
    const std::string& PreparedSQL();
    const std::vector<int>& ParamPositions();

    // Connection callbacks.
    void TransactionEnding(const TDBXTransaction* tx);
    void ConnectionClosing();

    struct Impl;

private:
    friend class TField;
    friend class TSQLText;
    void SqlChanged();
    void Parse();
    void Prepare();
    void Execute();
    void FetchRow();
    void EndImplicit(bool commit);
    void FreeStatement();

    TSQLConnection* connection_ = nullptr;
    TSQLText sql_;
    TParams params_;
    bool parsed_ = false;
    std::string prepared_sql_;
    std::vector<int> positions_;  // parameter index for each '?'
    std::unique_ptr<Impl> impl_;
    std::vector<TField> fields_;
    TQueryFields field_list_{this};
    bool eof_ = true;
    bool bof_ = true;
    bool row_kept_ = false;  // at the end after Last, which keeps the last row readable
    long long rows_affected_ = 0;
};

}  // namespace qv
