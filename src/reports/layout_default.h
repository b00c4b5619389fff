#pragma once
// The default layout of a report that has no stored one: a header with the title, a footer
// with the report's name, the company, the date and time and "Página X de Y", and one
// sub-report per sub-report dataset stacked in the summary band, each printed after the one
// before. Sizes are those of the ERP's designer, in screen pixels (96 an inch).
//
// For printing, AddDefaultColumns also lists each dataset's fields as columns (captions in
// the header, values in the detail band, with the fields' display formats), so a report
// defined by its scripts alone gives a useful document.
#include <string>
#include <utility>
#include <vector>

#include "reports/layout.h"

namespace qv {
class TClientDataSet;
}

namespace qv::report {

struct DefaultLayoutTexts {
    std::string title;    // LBTITULO
    std::string name;     // LBNOMERELATORIO
    std::string company;  // LBEMPRESAUSUARIO
};

// `subReports`: the sub-report datasets' pipeline user names in list order ("SubRelatorio1"...)
// with their component names ("SRSubRelatorio1"...).
Layout BuildDefaultLayout(const DefaultLayoutTexts& texts, const std::string& mainPipeline,
                          const std::vector<std::pair<std::string, std::string>>& subReports);

// Columns of the fields of each pipeline's dataset (main: page header captions and detail;
// each sub-report: title captions and detail). Fields that do not fit the width are left out.
void AddDefaultColumns(Layout& layout, TClientDataSet* main,
                       const std::vector<TClientDataSet*>& subReports);

}  // namespace qv::report
