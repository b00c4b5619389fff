#include "dataset/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "dataset/field_text.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
bool Variant::AsBoolean() const {
    switch (kind_) {
        case Kind::Null: return false;
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Decimal: return dec_.Unscaled() != 0;
        case Kind::Float:
        case Kind::DateTime: return float_ != 0;
        case Kind::String: {
            std::string u = UpperCase(text_);
            if (u == "TRUE" || u == "T" || u == "S" || u == "SIM") return true;
            if (u == "FALSE" || u == "F" || u == "N" || u == "NAO" || u == "NÃO" || u.empty())
                return false;
            return AsDouble() != 0;
        }
    }
    return false;
}

int64_t Variant::AsInt64() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Boolean:
        case Kind::Integer: return int_;
        case Kind::Decimal: return dec_.Rescale(0).Unscaled();
        case Kind::Float:
        case Kind::DateTime: {
            if (!std::isfinite(float_) || std::fabs(float_) >= 9.2e18)
                throw ERangeError("Valor fora da faixa de inteiros");
            return static_cast<int64_t>(std::nearbyint(float_));  // banker's, as Round
        }
        case Kind::String: {
            int64_t v;
            if (!field_text::TryParseInt(text_, v)) field_text::ThrowNotInteger(text_);
            return v;
        }
    }
    return 0;
}

double Variant::AsDouble() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Boolean:
        case Kind::Integer: return static_cast<double>(int_);
        case Kind::Decimal: return dec_.ToDouble();
        case Kind::Float:
        case Kind::DateTime: return float_;
        case Kind::String: {
            double v;
            if (!field_text::TryParseFloat(text_, v)) {
                TDateTime dt;
                if (field_text::TryParseDateTime(text_, dt)) return dt;
                field_text::ThrowNotFloat(text_);
            }
            return v;
        }
    }
    return 0;
}

Decimal Variant::AsDecimal(int scale) const {
    switch (kind_) {
        case Kind::Decimal: return dec_.Rescale(scale);
        case Kind::Boolean:
        case Kind::Integer: return Decimal(int_, 0).Rescale(scale);
        case Kind::String: {
            Decimal d;
            if (!Decimal::TryParse(text_, d)) field_text::ThrowNotFloat(text_);
            return d.Rescale(scale);
        }
        default: return Decimal::FromDouble(AsDouble(), scale);
    }
}

TDateTime Variant::AsDateTime() const {
    if (kind_ == Kind::String) {
        TDateTime v;
        if (!field_text::TryParseDateTime(text_, v)) field_text::ThrowNotDate(text_);
        return v;
    }
    return AsDouble();
}

std::string Variant::AsString() const {
    switch (kind_) {
        case Kind::Null: return "";
        case Kind::Boolean: return int_ ? "True" : "False";
        case Kind::Integer: return std::to_string(int_);
        case Kind::Decimal: return field_text::DecimalText(RawDecimal());
        case Kind::Float: return field_text::FloatText(float_);
        case Kind::DateTime: return field_text::DateTimeText(float_);
        case Kind::String: return text_;
    }
    return "";
}

int CompareVariants(const Variant& a, const Variant& b) {
    using K = Variant::Kind;
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (a.kind() == K::String && b.kind() == K::String) {
        int c = a.RawText().compare(b.RawText());
        return c < 0 ? -1 : (c > 0);
    }
    if ((a.kind() == K::Integer || a.kind() == K::Boolean || a.kind() == K::Decimal) &&
        (b.kind() == K::Integer || b.kind() == K::Boolean || b.kind() == K::Decimal)) {
        Decimal x = a.kind() == K::Decimal ? a.RawDecimal() : Decimal(a.RawInt(), 0);
        Decimal y = b.kind() == K::Decimal ? b.RawDecimal() : Decimal(b.RawInt(), 0);
        auto c = x <=> y;
        return c < 0 ? -1 : (c > 0);
    }
    double x, y;
    if (a.kind() == K::String) {
        y = b.AsDouble();
        x = b.kind() == K::DateTime ? a.AsDateTime() : a.AsDouble();
    } else if (b.kind() == K::String) {
        x = a.AsDouble();
        y = a.kind() == K::DateTime ? b.AsDateTime() : b.AsDouble();
    } else {
        x = a.AsDouble();
        y = b.AsDouble();
    }
    return x < y ? -1 : (x > y);
}

bool VariantEquals(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    return CompareVariants(a, b) == 0;
}

}  // namespace qv
