#pragma once
// The stored layout format: JSON text whose first line carries the format tag and version,
//   {"format": "quorvane-report", "version": 1,
// followed by the layout (docs/report-layout.md describes every key). Text, so that a layout
// can be read, diffed and written by tools; strict, so that a misspelt key or a value of the
// wrong kind is an error naming it instead of a silently different report.
//
// Other stored forms (the layouts the ERP's desktop designer wrote) are read by readers
// registered at start-up; ReadStoredLayout tries ours first, then theirs.
#include <functional>
#include <string>
#include <string_view>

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

// A reader of another stored form of layouts.
struct LayoutReader {
    std::string name;                                  // "Delphi stream", for messages
    std::function<bool(std::string_view)> recognizes;  // looks at the first bytes
    std::function<Layout(std::string_view)> read;      // ELayoutError when it cannot
};
// Registers a reader; at start-up only, before threads run.
void RegisterLayoutReader(LayoutReader reader);
// Reads a stored layout of any registered form. ELayoutError when no reader recognises it or
// the one that does fails.
Layout ReadStoredLayout(std::string_view stored);

}  // namespace qv::report
