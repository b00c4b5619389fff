#pragma once
// The text conversions fields use (pt-BR: decimal comma, dd/mm/yyyy, hh:nn:ss), gathered in
// one place so the dataset follows the platform's formatting routines exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/variant.h"
#include "platform/datetime.h"

namespace qv::field_text {

std::string FloatText(double value);
std::string DecimalText(const Decimal& value);  // "12,5" (trailing zeros dropped)
std::string DateText(TDateTime value);
std::string TimeText(TDateTime value);
std::string DateTimeText(TDateTime value);  // time left out at midnight

bool TryParseInt(std::string_view text, int64_t& out);
bool TryParseFloat(std::string_view text, double& out);
bool TryParseDate(std::string_view text, TDateTime& out);
bool TryParseTime(std::string_view text, TDateTime& out);
bool TryParseDateTime(std::string_view text, TDateTime& out);

// DisplayFormat masks: numeric masks ("#,##0.00") and date patterns ("dd/mm/yyyy").
std::string FormatNumber(std::string_view mask, double value);
std::string FormatNumber(std::string_view mask, const Decimal& value);
std::string FormatDate(std::string_view pattern, TDateTime value);

// The platform's conversion error messages.
[[noreturn]] void ThrowNotInteger(std::string_view text);
[[noreturn]] void ThrowNotFloat(std::string_view text);
[[noreturn]] void ThrowNotDate(std::string_view text);

}  // namespace qv::field_text
