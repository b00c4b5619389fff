#pragma once
// A dataset value of any field type: what Field.Value reads and writes, what Locate and
// Lookup compare and what aggregates return. Exact decimals stay Decimal so NUMERIC(15,2)
// amounts never pass through a double.
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/decimal.h"
#include "platform/datetime.h"

namespace qv {

class Variant {
public:
    enum class Kind : uint8_t { Null, Boolean, Integer, Float, Decimal, String, DateTime };

    Variant() = default;
    Variant(bool v) : kind_(Kind::Boolean), int_(v) {}
    Variant(int v) : kind_(Kind::Integer), int_(v) {}
    Variant(int64_t v) : kind_(Kind::Integer), int_(v) {}
    Variant(double v) : kind_(Kind::Float), float_(v) {}
    Variant(Decimal v) : kind_(Kind::Decimal), dec_(v) {}
    Variant(std::string v) : kind_(Kind::String), text_(std::move(v)) {}
    Variant(std::string_view v) : kind_(Kind::String), text_(v) {}
    Variant(const char* v) : kind_(Kind::String), text_(v) {}
    static Variant FromDateTime(TDateTime v) {
        Variant r;
        r.kind_ = Kind::DateTime;
        r.float_ = v;
        return r;
    }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsNumeric() const {
        return kind_ == Kind::Integer || kind_ == Kind::Float || kind_ == Kind::Decimal ||
               kind_ == Kind::Boolean;
    }

    // Conversions with the platform's rules: text is read with the pt-BR formats, null
    // reads as 0 / "" / false. Raise EConvertError for text that is not a number or date.
    bool AsBoolean() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Decimal AsDecimal(int scale) const;
    TDateTime AsDateTime() const;
    std::string AsString() const;

    // Raw access for callers that checked kind(): the other members hold stale or default
    // values, so reading the wrong one gives a plausible wrong answer rather than an error.
    int64_t RawInt() const {
        assert(kind_ == Kind::Integer || kind_ == Kind::Boolean);
        return int_;
    }
    double RawFloat() const {
        assert(kind_ == Kind::Float || kind_ == Kind::DateTime);
        return float_;
    }
    const Decimal& RawDecimal() const {
        assert(kind_ == Kind::Decimal);
        return dec_;
    }
    const std::string& RawText() const {
        assert(kind_ == Kind::String);
        return text_;
    }

private:
    Kind kind_ = Kind::Null;
    int64_t int_ = 0;
    Decimal dec_;
    double float_ = 0;
    std::string text_;
};

// Equality as variants compare: numbers by value across kinds, text with text exactly, a
// number with text by reading the text as a number; null equals only null.
bool VariantEquals(const Variant& a, const Variant& b);
// Order for sorting and MIN/MAX: null first, numbers by value, text bytewise.
int CompareVariants(const Variant& a, const Variant& b);

}  // namespace qv
