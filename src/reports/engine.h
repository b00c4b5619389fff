#pragma once
// The banded report engine: walks the records of a layout's pipelines and lays its bands out
// on pages, producing a Document (document.h) that a renderer draws.
//
// What it does, in the order a report prints:
//   - the page header at the top of every page, the page footer at the bottom;
//   - the title once on the first page (alone when it asks for a new page);
//   - for every record of the main pipeline: the footers of the groups that end and the
//     headers of the groups that start (a group starts when its field's value changes), then
//     the detail band; at the end the open groups' footers and the summary;
//   - a band that does not fit the rest of a page goes to the next one; a band taller than a
//     whole page (a long memo, a sub-report with many records) is split between lines;
//   - memos and word-wrapped fields stretch their band, and components placed relative to
//     them move down with them;
//   - sub-reports print every record of their own pipeline inside their band, stacked, each
//     after the one it is placed relative to;
//   - calculations accumulate over the detail records and start again by group, page or never;
//   - page numbers and "Página X de Y" are completed when the document is drawn.
//
// Every problem of the layout against the data (a pipeline or field that does not exist, a
// barcode whose data its kind cannot encode) is an ELayoutError naming the component.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "reports/document.h"
#include "reports/fonts.h"
#include "reports/layout.h"

namespace qv {
class TClientDataSet;
}

namespace qv::report {

// The datasets a layout reads, by pipeline user name (compared without regard to case).
class Pipelines {
public:
    void Add(std::string name, TClientDataSet* dataset);
    // nullptr when no pipeline has that name.
    TClientDataSet* Find(std::string_view name) const;
    const std::vector<std::pair<std::string, TClientDataSet*>>& All() const { return list_; }

private:
    std::vector<std::pair<std::string, TClientDataSet*>> list_;
};

// The most pages one report lays out; a report that reaches it fails with ELayoutError. Far
// beyond any report a person prints or reads (a page holds some fifty detail lines), it keeps
// a layout or data mistake from filling memory with pages.
inline constexpr size_t kMaxPages = 100000;

struct RunOptions {
    TDateTime now = 0;  // what the date and time variables print
    std::string title;  // the document's title (PDF metadata)
};

// Lays the report out. The datasets' cursors are moved; nothing else in them changes. The
// layout is checked first (layout_check.h). Between pages the run's stop request is honoured
// (stop_request.h): script::EScriptStopped.
Document LayOut(const Layout& layout, const Pipelines& pipelines, FontCache& fonts,
                const RunOptions& options);

}  // namespace qv::report
