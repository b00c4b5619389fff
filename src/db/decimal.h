#pragma once
// An exact decimal number: a 64-bit integer of units and a count of decimal places, the way
// Firebird stores NUMERIC and DECIMAL columns (up to 18 digits). NUMERIC(15,2) 1234.56 is
// {123456, 2}. Values travel between the database and the in-memory datasets in this form
// so no amount is ever rounded through a double on the way.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    // Raises ERangeError for a scale outside 0..18.
    Decimal(std::int64_t unscaled, int scale);

    std::int64_t Unscaled() const { return unscaled_; }
    int Scale() const { return scale_; }

    // Text with '.' or ',' as the decimal separator and an optional sign: "-1234.56".
    // Raises EConvertError for anything else or more than 18 decimal places.
    static Decimal Parse(std::string_view text);
    static bool TryParse(std::string_view text, Decimal& out);
    // The nearest value with the given places, half away from zero. ERangeError when it
    // does not fit.
    static Decimal FromDouble(double value, int scale);

    // Same value with other places: adding places is exact, removing them rounds half away
    // from zero. ERangeError when the result does not fit 64 bits.
    Decimal Rescale(int scale) const;
    double ToDouble() const;
    // Truncates the fraction.
    std::int64_t ToInt64() const;
    // All places are written: {123450, 3} -> "123.450".
    std::string ToString(char separator = '.') const;

    // Compares values, not representations: 1.50 == 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    std::int64_t unscaled_ = 0;
    int scale_ = 0;
};

}  // namespace qv
