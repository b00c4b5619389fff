#pragma once
// The file a client dataset writes with SaveToFile and reads with LoadFromFile: one UTF-8 JSON
// document holding the structure, the index definitions and every record in natural order
// (whatever the filter or index in use).
//
//   {
//     "formato": "quorvane-clientdataset",
//     "versao": 1,
//     "campos": [
//       {"nome": "ID", "tipo": "ftInteger", "tamanho": 0, "obrigatorio": true, "precisao": 0},
//       {"nome": "VALOR", "tipo": "ftFMTBcd", "tamanho": 2, "obrigatorio": false, "precisao": 15}
//     ],
//     "indices": [
//       {"nome": "IDX_NOME", "campos": "NOME;ID", "opcoes": ["ixDescending"],
//        "camposDescendentes": "", "camposSemCaixa": ""}
//     ],
//     "registros": [
//       [1, "10.50"],
//       [2, null]
//     ]
//   }
//
// "tipo" is the field type's name (TFieldType); "tamanho" is characters for text and decimal
// places for BCD types. Each record is an array with one value per field, in field order:
//   - null for a null value;
//   - integer and Boolean fields: JSON numbers and true/false;
//   - BCD fields: the exact decimal as text with a point ("10.50");
//   - float and currency fields: JSON numbers;
//   - date, time and date-time fields: text "yyyy-mm-dd", "hh:nn:ss.zzz" and
//     "yyyy-mm-ddThh:nn:ss.zzz" (milliseconds are the precision kept);
//   - binary fields (ftBlob, ftGraphic, ftBytes, ftVarBytes, ftTypedBinary and the like):
//     base64 text of the bytes;
//   - every other field: its text.
// A file that is not such a document, or whose records do not fit its fields, raises
// EDatabaseError naming the file; a file that cannot be read or written raises EInOutError.
#include <string>

#include "db/field_type.h"

namespace qv {

inline constexpr const char* kFormatoArquivoDataSet = "quorvane-clientdataset";
inline constexpr int kVersaoArquivoDataSet = 1;

// Field types whose values are raw bytes rather than text.
bool IsBinaryType(TFieldType type);

}  // namespace qv
