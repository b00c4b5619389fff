#pragma once
// The dataset field types, in the platform's own ordinal order: scripts see each name as an
// integer constant numbered from 0 (ftInteger is 3), so the order is part of the script
// surface and must not change.
#include <string_view>

namespace qv {

enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};

inline constexpr int kFieldTypeCount = ftSingle + 1;

// "ftInteger" for ftInteger; "" for a value outside the enumeration.
std::string_view FieldTypeName(TFieldType type);

// Integer, floating, currency and BCD types: the ones a report totals and aligns right.
bool IsNumericFieldType(TFieldType type);

}  // namespace qv
