#pragma once
// The limits every layout keeps, whichever stored form it came from (our JSON format or a
// Delphi component stream of the ERP's desktop designer) and whoever built it (the designer,
// the default layout): one set of checks, so both forms refuse the same layouts with the same
// messages, and the engine never meets a value it cannot lay out.
//
// What is checked:
//   - lengths are finite and within ±kMaxLength mm; widths, heights and band heights are not
//     negative; font sizes are above 0 and at most kMaxFontSize points (0 as stored, to the
//     thousandth, counts as 0);
//   - the paper is at least 10 mm each way and its margins leave room to print;
//   - the printer's copies are 1 to 999; every group breaks on a field;
//   - sub-reports nest at most kMaxSubReportDepth deep, and each has its section;
//   - the parts printed on every page (the top and bottom margins, the page header and footer,
//     the group headers repeated on each page) leave at least kMinBodyHeight mm of the page
//     for the report's bands: otherwise the report could never move on from a page.
//
// A failure is an ELayoutError "leiaute inválido em <where>: <why>", where <where> names the
// place by the keys of the JSON format ("main.detail.components[2] (DBVALOR).font.size").
#include <cmath>
#include <string>

#include "reports/layout.h"

namespace qv::report {

inline constexpr double kMaxLength = 10000;    // mm, either way
inline constexpr double kMaxFontSize = 1000;   // points
inline constexpr int kMaxSubReportDepth = 16;  // sections inside sections, the main one counted
inline constexpr int kMinCopies = 1, kMaxCopies = 999;
inline constexpr double kMinPaperSize = 10;  // mm
// The least height a page keeps for bands once its fixed parts are placed; a band taller than
// that is cut in slices of at least this height.
inline constexpr double kMinBodyHeight = 1;  // mm

// ELayoutError when the layout breaks a limit above. Lengths and sizes are judged as the stored
// format keeps them (RoundToMicrometre), so a layout accepted once is accepted again after it
// is written and read back.
void CheckLayout(const Layout& layout);

// The precision of stored lengths and sizes: the micrometre (a thousandth of a point for font
// sizes and pens).
inline double RoundToMicrometre(double v) { return std::round(v * 1000.0) / 1000.0; }

// The message of the check a section's nesting fails: the JSON reader bounds its own recursion
// with it before the layout exists.
std::string SubReportDepthMessage();

// A length in millimetres as messages print it: pt-BR, at most two decimals ("12,7").
std::string MmText(double mm);

}  // namespace qv::report
