#pragma once
// The stored layout format: JSON text whose first line carries the format tag and version,
//   {"format": "quorvane-report", "version": 1,
// followed by the layout (docs/report-layout.md describes every key). Text, so that a layout
// can be read, diffed and written by tools; strict, so that a misspelt key or a value of the
// wrong kind is an error naming it instead of a silently different report.
//
// ReadStoredLayout also reads the other stored form, the layouts the ERP's desktop designer
// wrote as Delphi component streams (layout_delphi.h), telling the forms by their first bytes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "reports/layout.h"

namespace qv::report {

// A layout that cannot be read or written; the message says where and why.
QV_DECLARE_EXCEPTION(ELayoutError, Exception);

inline constexpr const char* kLayoutFormatTag = "quorvane-report";
inline constexpr int kLayoutFormatVersion = 1;

// The layout as stored text (UTF-8).
std::string WriteLayout(const Layout& layout);
// True when the text starts with our format tag (after an optional byte-order mark and
// blanks).
bool IsOurLayoutFormat(std::string_view stored);
// ELayoutError when the text is not a layout of a version this program reads.
Layout ReadLayout(std::string_view stored);

// Reads a stored layout of either form: ours, or a Delphi component stream ("TPF0" or
// "object ..."). ELayoutError when it is neither or cannot be read. What a Delphi stream holds
// that the layout model cannot print is left out and named in `skipped` when it is given.
Layout ReadStoredLayout(std::string_view stored, std::vector<std::string>* skipped = nullptr);

}  // namespace qv::report
