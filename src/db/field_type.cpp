/*
 * Maps field types to their printed names and tells which types count as numeric. The name table
 * is indexed by the enumeration's ordinal. The numeric test is a fixed list of the integer,
 * floating, currency and BCD types.
 */
#include "db/field_type.h"

namespace qv {

namespace {
// Indexed by ordinal, so entry i must name enumerator i. The array size is kFieldTypeCount, so an
// extra name would not compile. A missing name would leave an empty view at the end.
constexpr std::string_view kNames[kFieldTypeCount] = {
    "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
    "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
    "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
    "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
    "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
    "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
    "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
    "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
    "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
    "ftObject",       "ftSingle",
};
}  // namespace

std::string_view FieldTypeName(TFieldType type) {
    int i = static_cast<int>(type);
    // The range check keeps any int cast to TFieldType from indexing past the table. For example,
    // static_cast<TFieldType>(60) or -1 yields an empty view.
    return i >= 0 && i < kFieldTypeCount ? kNames[i] : std::string_view{};
}

// Only the fourteen cases listed are numeric. ftBoolean, ftDate, ftString, ftBlob and every other
// type fall to default and give false.
bool IsNumericFieldType(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte:
        case ftLongWord:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle: return true;
        default: return false;
    }
}

}  // namespace qv
