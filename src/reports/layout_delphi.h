#pragma once
// The layouts the ERP's desktop report designer stored in QOR_RELATORIO.REPORT: a Delphi
// component stream of the report object (delphi_stream.h), mapped onto our layout model so
// that the engine prints it as it stands and the designer can open it and store it in our
// format.
//
// What is mapped: the report with its page setup (paper, orientation, margins), its printer
// settings and its pipeline; title, page header, detail, page footer and summary bands;
// groups with their header and footer bands; labels, data fields, memos and data memos,
// calculations, system variables, lines, shapes, images (from the layout or a blob field),
// barcodes, and sub-reports with their own bands and groups. Regions are flattened into their
// band. Positions and sizes are the `mm*` properties, in thousandths of millimetres.
// Pipelines are named by their user names ("Principal", "SubRelatorio1"): a pipeline
// component named in the stream is found by name when the stream holds it, otherwise its
// user name is its component name without "PPL", as the report's preparation names them.
//
// Anything else (a component class, a property, a value this mapping does not know) is left
// out and named once in `skipped`, so the caller can log it; the rest still prints.
#include <string>
#include <string_view>
#include <vector>

#include "reports/delphi_stream.h"
#include "reports/layout.h"

namespace qv::report {

struct DelphiLayout {
    Layout layout;
    std::vector<std::string> skipped;  // "componente TppCrossTab ppCrossTab1", in stream order
};

// True when the stored bytes start like a component stream of either form.
bool IsDelphiLayout(std::string_view stored);

// ELayoutError when the stream cannot be read (the message says where it broke) or holds no
// report.
DelphiLayout ReadDelphiLayout(std::string_view stored);
DelphiLayout MapDelphiLayout(const delphi::Object& root);

}  // namespace qv::report
