#pragma once
// Conversions between values and text with the pt-BR regional settings the ERP runs with:
// dates dd/mm/yyyy, times hh:nn:ss (24 h), decimal comma, thousands dot, Portuguese month
// and day names. Numeric masks ("#,##0.00") live in platform/number_mask.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace qv {

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string CurrencyString = "R$";
    int CurrencyDecimals = 2;
    // A two-digit year is placed within this many years before the current year.
    int TwoDigitYearCenturyWindow = 50;
    std::array<std::string, 12> ShortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun",
                                                "jul", "ago", "set", "out", "nov", "dez"};
    std::array<std::string, 12> LongMonthNames{"janeiro",  "fevereiro", "março",    "abril",
                                               "maio",     "junho",     "julho",    "agosto",
                                               "setembro", "outubro",   "novembro", "dezembro"};
    // Index 0 is Sunday.
    std::array<std::string, 7> ShortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::array<std::string, 7> LongDayNames{"domingo",      "segunda-feira", "terça-feira",
                                            "quarta-feira", "quinta-feira",  "sexta-feira",
                                            "sábado"};
};

// The pt-BR settings every conversion below uses unless given others.
const TFormatSettings& PtBrFormatSettings();

// ---- dates and times ----
std::string DateToStr(TDateTime value, const TFormatSettings& fs = PtBrFormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& fs = PtBrFormatSettings());
// Date and long time; the time is left out when it is exactly 00:00:00.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = PtBrFormatSettings());

// Pattern letters (case-insensitive): c d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes right
// after an hour) yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm; '/' and ':' print the
// separators; text in single or double quotes is copied; anything else is copied as is.
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const TFormatSettings& fs = PtBrFormatSettings());

// Text in the short date order (d/m/y, d/m with the current year, two-digit years in the
// century window), times h:n[:s[.z]] with an optional AM/PM, or both separated by blanks.
// Raise EConvertError with the platform's pt-BR message.
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = PtBrFormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs = PtBrFormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs = PtBrFormatSettings());
bool TryStrToDate(std::string_view text, TDateTime& out,
                  const TFormatSettings& fs = PtBrFormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& out,
                  const TFormatSettings& fs = PtBrFormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& out,
                      const TFormatSettings& fs = PtBrFormatSettings());

// ---- numbers ----
std::string IntToStr(int64_t value);
// Leading spaces (no trailing ones), a sign, decimal digits, or hexadecimal ones after '$',
// 'x' or "0x". TryStrToInt takes the 64-bit range, TryStrToInt32 the 32-bit one; hexadecimal
// text may fill every bit and then reads as negative.
bool TryStrToInt(std::string_view text, int64_t& out);
bool TryStrToInt32(std::string_view text, int32_t& out);
int64_t StrToInt(std::string_view text);  // EConvertError
int64_t StrToIntDef(std::string_view text, int64_t fallback);

// General format: up to 15 significant digits, no trailing zeros, decimal comma; scientific
// form ("1,5E20", "1E-5") when the integer part needs more than 15 digits or the value is
// below 0,00001.
std::string FloatToStr(double value, const TFormatSettings& fs = PtBrFormatSettings());
// Accepts blanks around, a sign, digits with the decimal comma only, and an exponent.
bool TryStrToFloat(std::string_view text, double& out,
                   const TFormatSettings& fs = PtBrFormatSettings());
double StrToFloat(std::string_view text,
                  const TFormatSettings& fs = PtBrFormatSettings());  // EConvertError
double StrToFloatDef(std::string_view text, double fallback,
                     const TFormatSettings& fs = PtBrFormatSettings());

// A currency value has four decimal places; printed in the general format.
std::string CurrToStr(double value, const TFormatSettings& fs = PtBrFormatSettings());

}  // namespace qv
