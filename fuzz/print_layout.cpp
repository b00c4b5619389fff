#include "print_layout.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dataset/client_dataset.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "reports/engine.h"
#include "reports/render.h"

namespace qv::fuzz {

namespace {

using report::Component;
using report::Section;

// Field names by pipeline (both compared without regard to case, as the engine does).
using Uses = std::map<std::string, std::map<std::string, std::string>>;

void Note(Uses& uses, const std::string& pipeline, const std::string& field) {
    auto& fields = uses[LowerCase(pipeline)];
    if (!field.empty()) fields.emplace(LowerCase(field), field);
}

void Collect(Section& s, Uses& uses, std::map<std::string, std::string>& names) {
    names.emplace(LowerCase(s.pipeline), s.pipeline);
    Note(uses, s.pipeline, "");
    for (const report::Group& g : s.groups) Note(uses, s.pipeline, g.field);
    report::ForEachBand(s, [&](report::BandType, report::Band& b) {
        for (Component& c : b.components) {
            // Pictures come from the layout's bytes only: a path would read the fuzzing
            // machine's files (a device among them).
            c.imageFile.clear();
            const std::string& pipeline = c.pipeline.empty() ? s.pipeline : c.pipeline;
            names.emplace(LowerCase(pipeline), pipeline);
            Note(uses, pipeline, c.field);
            if (c.subReport) Collect(*c.subReport, uses, names);
        }
    });
}

// A dataset with one text field per name and `rows` records of short numbers, which sum,
// count and encode as every barcode kind.
std::unique_ptr<TClientDataSet> Data(const std::map<std::string, std::string>& fields, int rows) {
    auto ds = std::make_unique<TClientDataSet>();
    for (const auto& [lower, name] : fields) ds->FieldDefs().Add(name, ftString, 40);
    if (fields.empty()) ds->FieldDefs().Add("VALOR", ftString, 40);
    ds->CreateDataSet();
    for (int r = 0; r < rows; ++r) {
        ds->Append();
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields()[i].SetAsString(std::to_string(12 * (r + 1) + i));
        ds->Post();
    }
    return ds;
}

}  // namespace

void PrintWithSmallData(report::Layout layout) {
    Uses uses;
    std::map<std::string, std::string> names;
    Collect(layout.main, uses, names);
    std::vector<std::unique_ptr<TClientDataSet>> data;
    report::Pipelines pipelines;
    try {
        for (const auto& [lower, name] : names) {
            // Three records for the main pipeline, two for the others: sub-reports print all of
            // theirs inside every band that holds them, so nesting multiplies.
            data.push_back(Data(uses[lower], lower == LowerCase(layout.main.pipeline) ? 3 : 2));
            pipelines.Add(name, data.back().get());
        }
    } catch (const Exception&) {
        return;  // a field name no dataset takes (empty, repeated): not the engine's input
    }
    // Fonts are found once for many inputs (finding one is most of the time an input takes),
    // and forgotten now and then, so the names the fuzzer makes up do not pile up.
    static std::unique_ptr<report::FontCache> fonts;
    static int runs = 0;
    if (!fonts || ++runs % 500 == 0) fonts = std::make_unique<report::FontCache>();
    try {
        report::Document doc = report::LayOut(layout, pipelines, *fonts, {});
        // Drawing grows with the pages: the first ones show what the drawing does with them.
        if (doc.pages.size() > 20) doc.pages.resize(20);
        report::RenderPdf(doc, *fonts, {});
    } catch (const Exception&) {
        // The expected failure: a clean error of the service's family, with its message.
    }
}

}  // namespace qv::fuzz
