/*
 * Builds the fallback layout in code, then fills it with field columns in a second pass.
 * BuildDefaultLayout creates the main section's header (title and rule), its footer (name,
 * company, date/time and page variables), a detail band, and a summary band. The summary holds one
 * sub-report component per entry, each shifted relative to the one before. AddDefaultColumns must
 * run afterwards on that layout: it pairs the sub-report components, in summary order, with the
 * datasets by position. For each it calls Columns, which places caption labels and DBText values
 * whose widths are shared out by Weight.
 */
#include "reports/layout_default.h"

#include <algorithm>

#include "dataset/client_dataset.h"

namespace qv::report {

namespace {

// Every position given here in designer pixels passes through this conversion to millimetres.
double Px(double pixels) { return pixels * kMmPerScreenPixel; }

Component Label(const std::string& name, const std::string& caption) {
    Component c;
    c.type = ComponentType::Label;
    c.name = name;
    c.text = caption;
    c.font.name = "Arial";
    c.font.size = 8;
    c.alignment = TextAlign::Left;
    return c;
}

// The rule is 5 pixels tall and follows its parent's width. `width` is already in mm, while `top`
// is in pixels.
Component LineAt(const std::string& name, double top, LinePosition pos, double width) {
    Component c;
    c.type = ComponentType::Line;
    c.name = name;
    c.parentWidth = true;
    c.left = 0;
    c.width = width;
    c.top = Px(top);
    c.height = Px(5);
    c.linePosition = pos;
    return c;
}

Component Variable(const std::string& name, SystemVariableType type) {
    Component c;
    c.type = ComponentType::SystemVariable;
    c.name = name;
    c.variable = type;
    c.font.name = "Arial";
    c.font.size = 8;
    c.alignment = TextAlign::Right;
    return c;
}

// Arguments are in pixels, in the order top, left, width, height.
void Place(Component& c, double top, double left, double width, double height) {
    c.top = Px(top);
    c.left = Px(left);
    c.width = Px(width);
    c.height = Px(height);
}

double TypeWeight(const TDataSetField& f);

// Characters a column of the field shows (its values or its caption), for sharing out the
// width.
double Weight(const TDataSetField& f) {
    double caption = 0;
    for (unsigned char ch : f.DisplayLabel())
        if ((ch & 0xC0) != 0x80) ++caption;
    return std::max(TypeWeight(f), caption * 1.3);  // bold capitals are wider
}

// Fixed character estimates per data type. Other types use the field's Size clamped to 6..40, so a
// size-100 string weighs 40 and a size-2 one weighs 6.
double TypeWeight(const TDataSetField& f) {
    switch (f.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte: return 8;
        case ftLargeint: return 12;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle: return 14;
        case ftDate: return 10;
        case ftTime: return 8;
        case ftDateTime:
        case ftTimeStamp: return 18;
        case ftBoolean: return 6;
        default: return std::clamp(static_cast<double>(f.Size()), 6.0, 40.0);
    }
}

bool Numeric(const TDataSetField& f) { return IsNumericFieldType(f.DataType()); }

// Binary, nested and reference types get no column.
bool Printable(const TDataSetField& f) {
    switch (f.DataType()) {
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes:
        case ftTypedBinary:
        case ftStream:
        case ftDataSet:
        case ftCursor:
        case ftADT:
        case ftArray:
        case ftReference: return false;
        default: return true;
    }
}

// Captions into `captions` at `captionTop`, values into `detail`, across `width` mm.
void Columns(TClientDataSet* data, const std::string& prefix, double width, Band& captions,
             double captionTop, Band& detail) {
    // A null or closed dataset adds nothing and leaves both bands untouched.
    if (data == nullptr || !data->Active()) return;
    constexpr double kCharMm = 1.55;  // an average character of Arial 8
    constexpr double kGap = 1.0;
    constexpr double kMinColumn = 10.0;
    std::vector<TDataSetField*> fields;
    double total = 0;
    for (int i = 0; i < data->FieldCount(); ++i) {
        TDataSetField& f = data->Fields()[i];
        if (!Printable(f)) continue;
        // Each field costs Weight × 1.55 mm plus the 1 mm gap. Once the running total would pass
        // the width, another field still joins while width/(count+1) stays at least 10 mm. At 190
        // mm that is 19 columns, since a 20th gives 9.5. The first field always joins.
        double w = Weight(f) * kCharMm + kGap;
        if (!fields.empty() && (total + w > width) &&
            width / static_cast<double>(fields.size() + 1) < kMinColumn)
            break;  // no room for another readable column
        fields.push_back(&f);
        total += w;
    }
    if (fields.empty()) return;
    // When over width, every slot shrinks by the same factor, so the columns end exactly at the
    // width.
    double scale = total > width ? width / total : 1.0;
    double x = 0;
    for (TDataSetField* f : fields) {
        double w = (Weight(*f) * kCharMm + kGap) * scale;
        Component cap = Label("LB" + prefix + f->FieldName(), f->DisplayLabel());
        cap.font.bold = true;
        cap.left = x;
        cap.top = captionTop;
        cap.width = w - kGap;
        cap.height = 4;
        cap.alignment = Numeric(*f) ? TextAlign::Right : TextAlign::Left;
        captions.components.push_back(cap);

        Component val;
        val.type = ComponentType::DBText;
        val.name = "DB" + prefix + f->FieldName();
        val.field = f->FieldName();
        val.font.name = "Arial";
        val.font.size = 8;
        val.left = x;
        val.top = Px(3);
        val.width = w - kGap;
        val.height = 4;
        val.alignment = cap.alignment;
        detail.components.push_back(val);
        x += w;
    }
    // The caption band grows to hold a 4 mm caption plus 0.5 mm, and never shrinks.
    captions.height = std::max(captions.height, captionTop + 4.5);
}

}  // namespace

Layout BuildDefaultLayout(const DefaultLayoutTexts& texts, const std::string& mainPipeline,
                          const std::vector<std::pair<std::string, std::string>>& subReports) {
    Layout l;
    l.name = texts.title;
    l.printer.documentName = texts.title;
    double width = l.page.PrintableWidth();
    Section& s = l.main;
    s.pipeline = mainPipeline;
    s.pageHeader = Band{};
    s.pageHeader->height = Px(75);
    s.detail.height = Px(20);
    s.pageFooter = Band{};
    s.pageFooter->height = Px(50);
    s.summary = Band{};
    // 20 pixels per sub-report plus one spare slot: two sub-reports give a 60-pixel summary, with
    // tops at 0 and 20.
    s.summary->height = Px(20.0 * (static_cast<double>(subReports.size()) + 1));

    Component title = Label("LBTITULO", texts.title);
    title.parentWidth = true;
    title.font.bold = true;
    title.font.size = 12;
    title.alignment = TextAlign::Center;
    title.top = Px(25);
    title.left = 0;
    title.width = width;
    title.height = Px(20);
    s.pageHeader->components.push_back(title);
    s.pageHeader->components.push_back(LineAt("LNHEADER", 70, LinePosition::Bottom, width));

    Band& footer = *s.pageFooter;
    footer.components.push_back(LineAt("LNFOOTER", 0, LinePosition::Top, width));
    Component name = Label("LBNOMERELATORIO", texts.name);
    Place(name, 10, 10, 600, 15);
    footer.components.push_back(name);
    Component when = Variable("SVDATAHORA", SystemVariableType::DateTime);
    Place(when, 10, 613, 120, 15);
    footer.components.push_back(when);
    Component company = Label("LBEMPRESAUSUARIO", texts.company);
    Place(company, 25, 10, 600, 15);
    footer.components.push_back(company);
    Component page = Variable("SVPAGINA", SystemVariableType::PageSetDesc);
    Place(page, 25, 613, 120, 15);
    footer.components.push_back(page);

    // The name of the sub-report placed last, so each later one shifts relative to it. The first
    // has none.
    std::string previous;
    for (size_t i = 0; i < subReports.size(); ++i) {
        Component sub;
        sub.type = ComponentType::SubReport;
        sub.name = subReports[i].second;
        sub.parentWidth = true;
        sub.left = 0;
        sub.width = width;
        sub.top = Px(20.0 * static_cast<double>(i));
        sub.height = Px(20);
        sub.shiftRelativeTo = previous;
        Section child;
        child.pipeline = subReports[i].first;
        child.detail.height = Px(20);
        // Each child gets only its pipeline and a detail band; AddDefaultColumns adds captions
        // later.
        sub.subReport = Owned<Section>(std::move(child));
        previous = sub.name;
        s.summary->components.push_back(std::move(sub));
    }
    return l;
}

void AddDefaultColumns(Layout& layout, TClientDataSet* main,
                       const std::vector<TClientDataSet*>& subReports) {
    double width = layout.page.PrintableWidth();
    Section& s = layout.main;
    if (s.pageHeader) {
        // Captions just above the header's line.
        Columns(main, "", width, *s.pageHeader, Px(52), s.detail);
        s.detail.height = std::max(s.detail.height, Px(3) + 4.5);
    }
    if (!s.summary) return;
    // Counts only sub-report components that carry a section. Datasets beyond that count are
    // unused, and components beyond the datasets get no columns.
    size_t k = 0;
    for (Component& c : s.summary->components) {
        if (c.type != ComponentType::SubReport || !c.subReport) continue;
        if (k >= subReports.size()) break;
        Section& child = *c.subReport;
        // Created at height 0 to receive captions, then dropped again when Columns added nothing.
        // The "name_" prefix keeps these component names apart from the main columns'.
        child.title = Band{};
        child.title->height = 0;
        std::string prefix = c.name + "_";
        Columns(subReports[k], prefix, width, *child.title, Px(8), child.detail);
        if (child.title->components.empty()) child.title.reset();
        child.detail.height = std::max(child.detail.height, Px(3) + 4.5);
        ++k;
    }
}

}  // namespace qv::report
