#pragma once
// Values as text the way the platform writes and reads them on a pt-BR system: a comma
// before decimals, dates dd/mm/yyyy, times hh:nn:ss. Used by query fields and parameters.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/decimal.h"
#include "db/field_type.h"
#include "platform/datetime.h"

namespace qv::text {

// Shortest text that reads back as the same double (at most 15 significant digits, as the
// platform's float-to-text): 1.5 -> "1,5", 1e20 -> "1E20".
std::string FloatText(double v);
// All decimal places, comma separator: {12345, 2} -> "123,45".
std::string DecimalText(const Decimal& v);
// ftDate "dd/mm/yyyy", ftTime "hh:nn:ss", otherwise the date and, when not midnight, the time.
std::string DateTimeText(TDateTime v, TFieldType type);

// Raise EConvertError naming the text when it is not a number/date of that kind.
std::int64_t ParseInt64(std::string_view s);
double ParseFloat(std::string_view s);  // '.' or ',' as the separator
// "dd/mm/yyyy[ hh:nn[:ss]]", "hh:nn[:ss]" or "yyyy-mm-dd[ hh:nn[:ss]]".
TDateTime ParseDateTime(std::string_view s);

}  // namespace qv::text
