/*
 * Lays out a report layout into a Document of pages, each holding drawing ops, text and picture
 * references. Engine::Run creates a PageFlow and a SectionRunner for the main section and links
 * them to each other. The runner walks the section's dataset: for the title, each group header and
 * footer, each detail record and the summary, it asks the Engine to build the band into a Content
 * of Items, then hands it to the flow. PageFlow places bands on pages, splits bands that are too
 * tall, and calls back into the runner for page headers, footers and page-scoped resets.
 * Sub-reports run their own SectionRunner into a StackFlow, and the stacked result goes into the
 * parent band.
 */
#include "reports/engine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "dataset/client_dataset.h"
#include "dataset/field_text.h"
#include "platform/format.h"
#include "platform/number_mask.h"
#include "platform/text.h"
#include "reports/barcode.h"
#include "reports/layout_check.h"
#include "reports/layout_json.h"
#include "reports/picture.h"
#include "reports/stop_request.h"
#include "scripthost/reflexao.h"

namespace qv::report {

namespace {

// Converts the layout's millimetres to points; for example, 10 mm becomes 28.35 pt.
constexpr double kPt = 72.0 / 25.4;  // points per millimetre
// Tolerance in points for fit and overlap tests, so float rounding does not push a band onto a new
// page or move a cut.
constexpr double kEps = 0.01;

// ---- laid-out pieces of a band, y relative to the band's top ----

struct CalcState;

// One drawing op of a band, with the vertical extent that PageFlow::Split uses to decide which
// page it lands on. Coordinates are relative to the band's top until Emit adds the page offset.
struct Item {
    Op op;
    std::string text;
    // The extent can differ from op.y/op.h. Text ops keep op.y at the baseline while the extent
    // spans the line box, and barcode bars take the whole box so they are never cut apart.
    double top = 0, bottom = 0;  // extent, for splitting between pages
    // Text completed when the band is placed: a calculation's value or a page number.
    const Component* late = nullptr;
    // Set together with `late` for calculation fields. ResolveLate or LateText reads the running
    // value from here.
    CalcState* calc = nullptr;
    // Items that are not frames are never cut: a page cut moves up to the top of any such item it
    // would cross.
    bool frame = false;  // stretches with its band: split with it between pages
    // Shared with the Engine's picture caches. EmitItem pushes this pointer into the Document's
    // image list.
    std::shared_ptr<const Picture> picture;

    // Puts the item at (x, y) with size w x h; its extent is the same rectangle.
    void Place(double x, double y, double w, double h) {
        op.x = static_cast<float>(x);
        op.y = static_cast<float>(y);
        op.w = static_cast<float>(w);
        op.h = static_cast<float>(h);
        top = y;
        bottom = y + h;
    }
};

// A laid-out band: its final height in points, including growth from stretching components, and
// its items in drawing order.
struct Content {
    double height = 0;
    std::vector<Item> items;
    void Clear() {
        height = 0;
        items.clear();
    }
};

// ---- calculations ----

struct CalcState {
    // The Calc component this state totals. Its calcType selects how Add and Value behave.
    const Component* comp = nullptr;
    // Null for a Count without a field, or when the section's dataset is inactive. Non-count kinds
    // then add nothing.
    TDataSetField* field = nullptr;
    double sum = 0, min = 0, max = 0;
    long count = 0;

    void Reset() {
        sum = min = max = 0;
        count = 0;
    }
    // Count counts every record, null or not. Every other kind skips null values, so an Average
    // over 10, null and 20 gives 15, not 10.
    void Add() {
        if (comp->calcType == CalcType::Count) {
            ++count;
            return;
        }
        if (field == nullptr || field->IsNull()) return;
        double v = field->AsFloat();
        // The first counted value seeds both min and max. Without this, a zero left by Reset would
        // win the min for all-positive data.
        if (count == 0 || v < min) min = v;
        if (count == 0 || v > max) max = v;
        sum += v;
        ++count;
    }
    double Value() const {
        switch (comp->calcType) {
            case CalcType::Sum: return sum;
            case CalcType::Count: return static_cast<double>(count);
            case CalcType::Min: return min;
            case CalcType::Max: return max;
            // With no counted records, Average is 0 rather than a division by zero.
            case CalcType::Average: return count ? sum / count : 0;
        }
        return 0;
    }
    std::string Text() const {
        double v = Value();
        // blankWhenZero applies to every calc kind, so a Count of zero also prints nothing.
        if (comp->blankWhenZero && v == 0) return {};
        std::string mask = comp->displayFormat;
        // Falls back to the field's own display format. Count skips this, since the field's format
        // would not suit a record count.
        if (mask.empty() && comp->calcType != CalcType::Count && field)
            mask = field->DisplayFormat();
        if (mask.empty())
            return comp->calcType == CalcType::Count ? IntToStr(count) : FloatToStr(v);
        return FormatFloat(mask, v);
    }
};

class Engine;
class SectionRunner;

// Raised by both flows when the output grows past kMaxPages pages, or the stacked equivalent.
ELayoutError PageLimitError() {
    return ELayoutError("o relatório passou de " +
                        FormatFloat("#,##0", static_cast<double>(kMaxPages)) +
                        " páginas, o máximo que este programa monta; confira o leiaute e os "
                        "dados do relatório");
}

// Where a section's bands go: pages (the main report) or a stack (a sub-report's band).
class Flow {
public:
    virtual ~Flow() = default;
    // Starts a new page first when `height` does not fit the rest of the current one.
    virtual void Ensure(double height) = 0;
    // Takes ownership of the content's items; the caller may reuse the Content afterwards, but
    // only after clearing it.
    virtual void Place(Content& content) = 0;
    // `newNumberSet` starts a new page-number set, so page numbers restart at 1.
    virtual void BreakPage(bool newNumberSet) = 0;
    // Group page breaks and page-number resets only apply when this returns true.
    virtual bool Paged() const = 0;
};

// Holds the per-run state: the output Document, the font registry inside it, and the picture
// caches. It also turns each component into Items. Its references to the layout, pipelines and
// fonts must outlive Run.
class Engine {
public:
    Engine(const Layout& layout, const Pipelines& pipelines, FontCache& fonts,
           const RunOptions& options)
        : layout_(layout), pipelines_(pipelines), fonts_(fonts), options_(options) {
        doc_.title = options.title;
    }

    Document Run();

    const Layout& layout() const { return layout_; }
    FontCache& fonts() { return fonts_; }
    Document& doc() { return doc_; }
    const RunOptions& options() const { return options_; }

    TClientDataSet* Pipeline(const std::string& name, const Component* forComponent) const;
    TDataSetField* Field(const Component& c, TClientDataSet* sectionData) const;

    // Lays a band out for the current record into `out`. `width` is the printable width of
    // the section (sub-reports spanning their parent's width use it).
    void BuildBand(const Band& band, SectionRunner& runner, double width, Content& out);

    // Turns a calculation's late item into plain text with its current value.
    void ResolveLate(Item& item);
    // The text a late item shows when placed on `page`.
    std::string LateText(const Item& item, const Page& page) const;
    // Emits a band's items on `page` at vertical offset `y` (points) and horizontal `x`.
    void Emit(const Content& content, Page& page, double x, double y, size_t from = 0,
              size_t to = std::numeric_limits<size_t>::max());
    // Writes one item to `page`. Late items get their text here, from the page being written.
    void EmitItem(const Item& item, Page& page, double x, double y);

    std::shared_ptr<const Picture> PictureOf(const Component& c, TClientDataSet* data);

private:
    // `shift` is in millimetres and is added to the component's designed top. `bottom` receives
    // where the component actually ended, in points.
    void BuildComponent(const Component& c, SectionRunner& runner, double width, double shift,
                        Content& out, double& bottom);
    void AddText(const Component& c, const std::string& text, double x, double y, double w,
                 double h, bool wrap, Content& out, double& bottom);
    void AddLate(const Component& c, CalcState* calc, double x, double y, double w, double h,
                 Content& out, double& bottom);
    void AddBarcode(const Component& c, const std::string& data, double x, double y, double w,
                    double h, Content& out, double& bottom);
    std::string FieldText(const Component& c, TDataSetField* f) const;

    const Layout& layout_;
    const Pipelines& pipelines_;
    FontCache& fonts_;
    RunOptions options_;
    Document doc_;
    // Pictures loaded from a file, keyed by path, so a file used by several components is decoded
    // once.
    std::map<std::string, std::shared_ptr<const Picture>> file_pictures_;
    // Pictures embedded in the layout, keyed by component, decoded on first use.
    std::map<const Component*, std::shared_ptr<const Picture>> layout_pictures_;
};

// Prints one section (the main report or a sub-report) into a flow.
class SectionRunner {
public:
    // Resolves the section's pipeline and every calc and group field up front. A missing pipeline
    // or field therefore throws before any band is printed.
    SectionRunner(Engine& engine, const Section& section, double width, Flow& flow)
        : engine_(engine), section_(section), width_(width), flow_(flow) {
        data_ = engine.Pipeline(section.pipeline, nullptr);
        CollectCalcs();
    }

    void Run();

    TClientDataSet* data() const { return data_; }
    // Returns null for components that are not Calc components of this section.
    CalcState* Calc(const Component* c) {
        auto it = calcs_.find(c);
        return it == calcs_.end() ? nullptr : it->second.get();
    }
    // Page hooks of the paged flow.
    void OnPageStart(Page& page, double& y);
    void OnPageEnd(Page& page);
    // The footer's designed height in points. PageFlow reserves this space at the bottom of every
    // page.
    double PageFooterHeight() const {
        return section_.pageFooter && section_.pageFooter->visible
                   ? section_.pageFooter->height * kPt
                   : 0;
    }

private:
    void CollectCalcs();
    void PrintBand(const Band& band);
    void StartGroup(size_t g, bool firstRecord);
    void EndGroup(size_t g);
    std::vector<Variant> GroupValues();

    Engine& engine_;
    const Section& section_;
    double width_;
    Flow& flow_;
    TClientDataSet* data_ = nullptr;
    // Keyed by component pointer, so each Calc component in the section has exactly one running
    // state.
    std::map<const Component*, std::unique_ptr<CalcState>> calcs_;
    // One entry per group, in the section's group order. An entry is null when the dataset is
    // inactive.
    std::vector<TDataSetField*> group_fields_;
    // Which groups are currently open, so OnPageStart reprints only headers of groups still in
    // progress.
    std::vector<bool> group_open_;
    Content content_;       // reused for every band of the section's flow
    Content page_content_;  // page headers and reprinted group headers
};

// ---- flows ----

class PageFlow : public Flow {
public:
    // The runner must be set with SetRunner before Start, because StartPage calls back into it.
    PageFlow(Engine& engine, double printableWidth)
        : engine_(engine), page_setup_(engine.layout().page), width_(printableWidth) {}

    void SetRunner(SectionRunner* r) { runner_ = r; }

    void Start() { StartPage(false); }
    // Ends the last page. It then records, for each page-number set, the highest page number in
    // it. Example: pages numbered 1,2,3 in set 0 and 1,2 in set 1 give setPageCounts {3,2}.
    // Document::DeferredText uses these counts for page-count text.
    void Finish() {
        EndPage();
        auto& doc = engine_.doc();
        doc.setPageCounts.assign(static_cast<size_t>(set_index_ + 1), 0);
        for (const Page& p : doc.pages)
            doc.setPageCounts[static_cast<size_t>(p.setIndex)] =
                std::max(doc.setPageCounts[static_cast<size_t>(p.setIndex)], p.number);
    }

    // A fresh page never gets a new one: a band taller than a whole page would otherwise produce
    // endless empty pages.
    void Ensure(double height) override {
        if (!Fits(height) && !fresh_) NewPage(false);
    }

    // Tries the current page, then one new page. After the new page the recursive call is reached
    // only when the band fits, so it emits directly. Anything still too tall is split across
    // pages.
    void Place(Content& content) override {
        double x = page_setup_.marginLeft * kPt;
        if (Fits(content.height)) {
            engine_.Emit(content, CurrentPage(), x, y_);
            y_ += content.height;
            fresh_ = false;
            return;
        }
        if (!fresh_) {
            NewPage(false);
            if (Fits(content.height)) {
                Place(content);
                return;
            }
        }
        // Taller than what a page holds: printed in parts, cut between lines.
        Split(content);
    }

    // On a fresh page a plain break is dropped, so two breaks in a row do not leave an empty page.
    // A new number set always starts a page.
    void BreakPage(bool newNumberSet) override {
        if (!fresh_ || newNumberSet) NewPage(newNumberSet);
    }
    bool Paged() const override { return true; }

    // Places fixed page content (header, reprinted group headers) without ending freshness.
    void PlaceFixed(Content& content, double& y) {
        engine_.Emit(content, CurrentPage(), page_setup_.marginLeft * kPt, y);
        y += content.height;
    }

private:
    Page& CurrentPage() { return engine_.doc().pages.back(); }
    // The lowest y, in points, that bands may reach. It is the page height minus the bottom margin
    // minus the reserved page-footer height.
    double Bottom() const {
        return (page_setup_.PageHeight() - page_setup_.marginBottom) * kPt -
               runner_->PageFooterHeight();
    }
    bool Fits(double h) const { return y_ + h <= Bottom() + kEps; }

    // Throws once kMaxPages pages exist. A page starting a new number set gets number 1; other
    // pages continue the current set. The runner then places the page header and reprinted group
    // headers, which moves y_ down.
    void StartPage(bool newNumberSet) {
        auto& doc = engine_.doc();
        stop_.AtPage();
        if (doc.pages.size() >= kMaxPages) throw PageLimitError();
        Page p;
        p.width = page_setup_.PageWidth() * kPt;
        p.height = page_setup_.PageHeight() * kPt;
        if (newNumberSet) {
            ++set_index_;
            number_ = 0;
        }
        p.number = ++number_;
        p.setIndex = set_index_;
        doc.pages.push_back(std::move(p));
        y_ = page_setup_.marginTop * kPt;
        fresh_ = true;
        runner_->OnPageStart(CurrentPage(), y_);
        // Headers that stretched with their data may leave the page no room: every page after
        // it would be the same, so the report stops here.
        if (Bottom() - y_ < kMinBodyHeight * kPt - kEps)
            throw ELayoutError(
                "o cabeçalho de página e os cabeçalhos de grupo repetidos ocuparam " +
                MmText((y_ / kPt) - page_setup_.marginTop) +
                " mm ao imprimir e não deixam espaço para as bandas numa página de " +
                MmText(page_setup_.PageHeight()) + " mm de altura");
    }
    void EndPage() { runner_->OnPageEnd(CurrentPage()); }
    // The old page's footer is emitted before the new page starts. OnPageEnd and OnPageStart share
    // the runner's page buffer, so this order matters.
    void NewPage(bool newNumberSet) {
        EndPage();
        StartPage(newNumberSet);
    }

    // Each pass emits the part of the band that fits and moves the rest up to start at zero on a
    // new page. It repeats until the remainder fits.
    void Split(Content& content) {
        Content rest;
        rest.items = std::move(content.items);
        rest.height = content.height;
        while (true) {
            double avail = Bottom() - y_;
            if (rest.height <= avail + kEps) {
                engine_.Emit(rest, CurrentPage(), page_setup_.marginLeft * kPt, y_);
                y_ += rest.height;
                fresh_ = false;
                return;
            }
            // Starts the cut at the page bottom and moves it up to the top of any non-frame item
            // it crosses. It repeats until nothing moves, because raising the cut can make it
            // cross another item. Example: with 100 pt available and a line from 90 to 102, the
            // cut becomes 90.
            double cut = avail;
            for (bool changed = true; changed;) {
                changed = false;
                for (const Item& it : rest.items)
                    if (!it.frame && it.top < cut - kEps && it.bottom > cut + kEps) {
                        cut = it.top;
                        changed = true;
                    }
            }
            // Nothing to cut between, or only a sliver above what straddles the bottom: clip
            // at the bottom, so every page takes a real part of the band.
            if (cut < kMinBodyHeight * kPt - kEps) cut = avail;
            Content now, later;
            later.height = rest.height - cut;
            for (Item& it : rest.items) {
                // Frame items crossing the cut are divided into two pieces. The piece for the next
                // page starts at y 0 with the remaining height.
                if (it.frame && it.top < cut - kEps && it.bottom > cut + kEps) {
                    Item a = it, b = it;
                    a.op.h = static_cast<float>(cut - it.top);
                    a.bottom = cut;
                    b.op.y = 0;
                    b.top = 0;
                    b.op.h = static_cast<float>(it.bottom - cut);
                    b.bottom = it.bottom - cut;
                    now.items.push_back(std::move(a));
                    later.items.push_back(std::move(b));
                } else if (it.top < cut - kEps ||
                           (it.top < cut + kEps && it.bottom <= cut + kEps)) {
                    now.items.push_back(std::move(it));
                } else {
                    // Items below the cut move up by the cut, so they sit at the same place
                    // relative to the band's remainder on the next page.
                    it.op.y -= static_cast<float>(cut);
                    it.top -= cut;
                    it.bottom -= cut;
                    later.items.push_back(std::move(it));
                }
            }
            now.height = cut;
            engine_.Emit(now, CurrentPage(), page_setup_.marginLeft * kPt, y_);
            y_ += cut;
            fresh_ = false;
            NewPage(false);
            rest = std::move(later);
        }
    }

    Engine& engine_;
    const PageSetup& page_setup_;
    double width_;
    SectionRunner* runner_ = nullptr;
    double y_ = 0;
    bool fresh_ = true;
    int number_ = 0;
    int set_index_ = 0;
    // Called on every new page, before the page-count limit is checked.
    StopCheck stop_;
};

// A sub-report's bands stacked one under the other, later placed inside the parent band.
class StackFlow : public Flow {
public:
    // `most_` is the height, in points, of kMaxPages full pages. A sub-report taller than that
    // aborts the run.
    explicit StackFlow(Engine& engine)
        : engine_(engine),
          most_(static_cast<double>(kMaxPages) * engine.layout().page.PageHeight() * kPt) {}
    // A stack has no pages, so Ensure and BreakPage do nothing for it.
    void Ensure(double) override {}
    void Place(Content& content) override {
        for (Item& it : content.items) {
            // Calculations take their value now: the sub-report's totals end with it.
            if (it.late && it.calc) engine_.ResolveLate(it);
            // Items are offset by the stack's running height, so successive bands lie one under
            // another.
            Item moved = std::move(it);
            moved.op.y += static_cast<float>(y_);
            moved.top += y_;
            moved.bottom += y_;
            out_.items.push_back(std::move(moved));
        }
        y_ += content.height;
        out_.height = y_;
        // Taller than the most pages a report may have: stopped before it fills memory.
        if (y_ > most_) throw PageLimitError();
    }
    void BreakPage(bool) override {}
    bool Paged() const override { return false; }
    // The stacked items, with height equal to the sum of every placed band.
    Content& result() { return out_; }

private:
    Engine& engine_;
    double most_;
    double y_ = 0;
    Content out_;
};

// ---- engine ----

TClientDataSet* Engine::Pipeline(const std::string& name, const Component* c) const {
    // `c` is used only to name the component in the error.
    TClientDataSet* d = pipelines_.Find(name);
    if (d == nullptr) {
        std::string who = c ? " (componente " + c->name + ")" : "";
        throw ELayoutError("o leiaute usa o pipeline \"" + name + "\", que não existe" + who);
    }
    return d;  // a pipeline its script never opened is there, without records
}

// Returns null, without error, when the dataset is inactive; callers then print the component
// blank. A component without its own pipeline reads from the section's dataset.
TDataSetField* Engine::Field(const Component& c, TClientDataSet* sectionData) const {
    TClientDataSet* d = c.pipeline.empty() ? sectionData : Pipeline(c.pipeline, &c);
    if (d == nullptr)
        throw ELayoutError("o componente " + c.name + " lê um campo sem pipeline definido");
    if (!d->Active()) return nullptr;
    TDataSetField* f = d->FindField(c.field);
    if (f == nullptr)
        throw ELayoutError("o componente " + c.name + " lê o campo \"" + c.field +
                           "\", que não existe no pipeline \"" +
                           (c.pipeline.empty() ? std::string("da seção") : c.pipeline) + "\"");
    return f;
}

// Order matters: null prints nothing, then blankWhenZero, and with no display format the field's
// own display text is used. Otherwise dates, BCD and other numbers go through the component's
// mask, while text and booleans ignore the mask.
std::string Engine::FieldText(const Component& c, TDataSetField* f) const {
    if (f == nullptr || f->IsNull()) return {};
    if (c.blankWhenZero && !IsTextType(f->DataType()) && f->AsFloat() == 0) return {};
    if (c.displayFormat.empty()) return f->DisplayText();
    switch (f->DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return field_text::FormatDate(c.displayFormat, f->AsDateTime());
        case ftFMTBcd:
        case ftBCD: return field_text::FormatNumber(c.displayFormat, f->AsBCD());
        default:
            if (IsTextType(f->DataType()) || f->DataType() == ftBoolean) return f->AsString();
            return field_text::FormatNumber(c.displayFormat, f->AsFloat());
    }
}

// Builds a text box. It adds an optional background rectangle, then one item per line. Wrapping
// lays lines one line-height apart, and the box grows to fit them. `bottom` receives the box's
// final bottom.
void Engine::AddText(const Component& c, const std::string& text, double x, double y, double w,
                     double h, bool wrap, Content& out, double& bottom) {
    const FontFace& face = fonts_.Get(c.font);
    uint16_t font = doc_.FontIndex(c.font);
    uint8_t flags = (c.font.underline ? kUnderline : 0) | (c.font.strikeout ? kStrikeout : 0);
    // The background is pushed before the lines so it is drawn under them. Its size is set at the
    // end, once the wrapped height is known.
    size_t background = out.items.size();
    if (!c.transparent) {
        Item bg;
        bg.op.type = OpType::Rect;
        bg.op.flags = kFill;
        bg.op.fillColor = c.backColor;
        out.items.push_back(std::move(bg));
    }
    double line = face.lineHeight();
    double contentHeight = h;
    auto addLine = [&](std::string s, double baselineTop) {
        bool fallback = !face.Covers(s);
        double tw = face.Width(s);
        // Only unwrapped text wider than the box is trimmed. Text the face cannot cover is left
        // whole and drawn with the fallback flag.
        if (!wrap && tw > w + kEps && !fallback) {
            // Clipped to the box: whole characters that fit, from the aligned side.
            std::vector<std::pair<size_t, double>> chars;  // byte offset, advance
            for (size_t i = 0; i < s.size();) {
                size_t at = i;
                chars.emplace_back(at, face.Advance(NextCodePoint(s, i)));
            }
            double used = 0;
            // Example: a 50 pt box with 10 pt characters keeps the first five characters for left
            // or centred text, and the last five for right-aligned text.
            if (c.alignment == TextAlign::Right) {
                size_t k = chars.size();
                while (k > 0 && used + chars[k - 1].second <= w + kEps) used += chars[--k].second;
                s = k < chars.size() ? s.substr(chars[k].first) : std::string();
            } else {
                size_t k = 0;
                while (k < chars.size() && used + chars[k].second <= w + kEps)
                    used += chars[k++].second;
                s = s.substr(0, k < chars.size() ? chars[k].first : s.size());
            }
            tw = face.Width(s);
        }
        double tx = x;
        if (c.alignment == TextAlign::Right)
            tx = x + w - tw;
        else if (c.alignment == TextAlign::Center)
            tx = x + (w - tw) / 2;
        Item it;
        it.op.type = OpType::Text;
        it.op.flags = static_cast<uint8_t>(flags | (fallback ? kFallback : 0));
        it.op.font = font;
        it.op.color = c.font.color;
        it.op.x = static_cast<float>(tx);
        // op.y is the baseline, one ascent below the line's top. The extent covers the full line
        // height.
        it.op.y = static_cast<float>(baselineTop + face.ascent());
        it.op.w = static_cast<float>(tw);
        it.top = baselineTop;
        it.bottom = baselineTop + line;
        it.text = std::move(s);
        out.items.push_back(std::move(it));
    };
    // A justified line: its words spread to both edges, each drawn where it falls.
    auto addJustified = [&](const std::string& l, double lineTop) {
        std::vector<std::string_view> words;
        std::string_view rest(l);
        while (!rest.empty()) {
            size_t sp = rest.find(' ');
            std::string_view word = rest.substr(0, sp);
            if (!word.empty()) words.push_back(word);
            if (sp == std::string_view::npos) break;
            rest.remove_prefix(sp + 1);
        }
        double used = 0;
        for (std::string_view wd : words) used += face.Width(wd);
        double gap = words.size() > 1 ? (w - used) / static_cast<double>(words.size() - 1) : 0;
        double wx = x;
        for (std::string_view wd : words) {
            Component left = c;
            left.alignment = TextAlign::Left;
            left.transparent = true;  // the box's background is already drawn
            double ignored;
            double ww = face.Width(wd);
            // Each word is its own transparent, left-aligned text item. The extra point of width
            // keeps the word from ever reaching the clipping branch in addLine.
            Engine::AddText(left, std::string(wd), wx, lineTop, ww + 1, line, false, out, ignored);
            wx += ww + gap;
        }
    };
    if (wrap) {
        std::vector<bool> ends;
        std::vector<std::string> lines = WrapText(face, text, w, &ends);
        double ly = y;
        for (size_t k = 0; k < lines.size(); ++k) {
            std::string& l = lines[k];
            // Only lines that wrap inside a paragraph are justified. A line where `ends` is set, a
            // line without spaces, or a line the face cannot cover is drawn with the box's normal
            // alignment.
            if (c.alignment == TextAlign::Justify && k < ends.size() && !ends[k] &&
                l.find(' ') != std::string::npos && face.Covers(l))
                addJustified(l, ly);
            else if (!l.empty())
                addLine(std::move(l), ly);
            ly += line;
        }
        // The box never shrinks below its designed height. Example: three 12 pt lines in a 14.17
        // pt box give a height of 36 pt.
        contentHeight = std::max(h, ly - y);
    } else if (!text.empty()) {
        addLine(text, y);
    }
    if (!c.transparent) {
        Item& bg = out.items[background];
        bg.Place(x, y, w, contentHeight);
        // The background stretches with the text, so a page cut divides it rather than moving
        // around it.
        bg.frame = true;
    }
    bottom = y + contentHeight;
}

// Adds a placeholder for a calc value or page number. Its text is filled in only when the band is
// placed, so the value reflects the totals or page at that moment.
void Engine::AddLate(const Component& c, CalcState* calc, double x, double y, double w, double h,
                     Content& out, double& bottom) {
    Item it;
    it.late = &c;
    it.calc = calc;
    it.op.type = OpType::Text;
    it.op.font = doc_.FontIndex(c.font);
    it.op.color = c.font.color;
    it.Place(x, y, w, h);
    // The placeholder's extent is one text line, not the whole box.
    it.bottom = y + fonts_.Get(c.font).lineHeight();
    if (!c.transparent) {
        Item bg;
        bg.op.type = OpType::Rect;
        bg.op.flags = kFill;
        bg.op.fillColor = c.backColor;
        bg.Place(x, y, w, h);
        out.items.push_back(std::move(bg));
    }
    out.items.push_back(std::move(it));
    bottom = y + h;
}

// Draws a barcode scaled to the box, with an optional caption line under linear codes. Empty data
// draws nothing but keeps the designed height.
void Engine::AddBarcode(const Component& c, const std::string& data, double x, double y, double w,
                        double h, Content& out, double& bottom) {
    bottom = y + h;
    if (data.empty()) return;
    BarcodeSymbol sym;
    try {
        sym = EncodeBarcode(c.barcodeType, data);
    } catch (const ELayoutError& e) {
        throw ELayoutError("código de barras " + c.name + ": " + e.what());
    }
    double textHeight = 0;
    const FontFace* face = nullptr;
    if (c.showText && c.barcodeType != BarcodeType::QRCode) {
        face = &fonts_.Get(c.font);
        textHeight = face->lineHeight();
    }
    // The caption's line height comes out of the bar height. The kEps floor keeps the scale
    // positive when the caption fills the box.
    double bw = w, bh = std::max(h - textHeight, kEps);
    double sx = bw / sym.width, sy = bh / sym.height;
    double ox = x, oy = y;
    // QR codes keep square modules and are centred. Example: a 100 x 60 pt box with a 25 x 25
    // symbol gives a 2.4 pt module and a 20 pt left inset.
    if (c.barcodeType == BarcodeType::QRCode) {
        double side = std::min(w, h);
        sx = sy = side / std::max(sym.width, sym.height);
        ox = x + (w - sym.width * sx) / 2;
        oy = y + (h - sym.height * sy) / 2;
    }
    for (const BarcodeSymbol::Bar& b : sym.bars) {
        Item it;
        it.op.type = OpType::Rect;
        it.op.flags = kFill;
        it.op.fillColor = c.font.color;
        it.op.x = static_cast<float>(ox + b.x * sx);
        it.op.y = static_cast<float>(oy + b.y * sy);
        it.op.w = static_cast<float>(b.w * sx);
        it.op.h = static_cast<float>(b.h * sy);
        // Every bar takes the whole box as its extent, so a page cut never falls between bars.
        it.top = y;
        it.bottom = y + h;
        out.items.push_back(std::move(it));
    }
    if (face) {
        Component caption = c;
        caption.alignment = TextAlign::Center;
        caption.transparent = true;
        double ignored;
        AddText(caption, sym.text.empty() ? data : sym.text, x, y + bh, w, textHeight, false, out,
                ignored);
        // Sets `top` only on the last item, and only if it is a text item.
        for (size_t i = out.items.size(); i-- > 0 && out.items[i].op.type == OpType::Text;) {
            out.items[i].top = y;  // keeps the caption with its bars when a page is cut
            break;
        }
    }
}

// Pictures from a field are decoded again on each call, since they change per record. Embedded and
// file pictures are cached, so each is decoded once per run. Returns null when there is nothing to
// show.
std::shared_ptr<const Picture> Engine::PictureOf(const Component& c, TClientDataSet* data) {
    if (c.type == ComponentType::DBImage) {
        TDataSetField* f = Field(c, data);
        if (f == nullptr || f->IsNull()) return nullptr;
        std::string bytes = f->AsString();
        if (bytes.empty()) return nullptr;
        return DecodePicture(bytes, c.name);
    }
    if (!c.imageData.empty()) {
        auto& p = layout_pictures_[&c];
        if (!p) p = DecodePicture(c.imageData, c.name);
        return p;
    }
    if (!c.imageFile.empty()) {
        auto& p = file_pictures_[c.imageFile];
        if (!p) p = LoadPictureFile(c.imageFile, c.name);
        return p;
    }
    return nullptr;
}

void Engine::BuildComponent(const Component& c, SectionRunner& runner, double width, double shift,
                            Content& out, double& bottom) {
    // Layout positions are millimetres converted to points. `shift` moves the component down by
    // its reference's growth.
    double x = c.left * kPt, y = (c.top + shift) * kPt, w = c.width * kPt, h = c.height * kPt;
    // Components spanning their parent's width ignore their own left and width, and take the
    // section's printable width.
    if (c.parentWidth) {
        x = 0;
        w = width;
    }
    bottom = y + h;
    switch (c.type) {
        case ComponentType::Label: AddText(c, c.text, x, y, w, h, c.wordWrap, out, bottom); break;
        case ComponentType::Memo: AddText(c, c.text, x, y, w, h, true, out, bottom); break;
        case ComponentType::DBText:
            AddText(c, FieldText(c, Field(c, runner.data())), x, y, w, h, c.wordWrap, out, bottom);
            break;
        case ComponentType::DBMemo: {
            TDataSetField* f = Field(c, runner.data());
            AddText(c, f && !f->IsNull() ? f->AsString() : std::string(), x, y, w, h, true, out,
                    bottom);
            break;
        }
        case ComponentType::Calc: AddLate(c, runner.Calc(&c), x, y, w, h, out, bottom); break;
        case ComponentType::SystemVariable:
            // Page counts are known only after the last page. They stay deferred ops for
            // Document::DeferredText.
            if (c.variable == SystemVariableType::PageCount ||
                c.variable == SystemVariableType::PageSetDesc) {
                Item it;
                it.op.type = OpType::DeferredText;
                it.op.font = doc_.FontIndex(c.font);
                it.op.color = c.font.color;
                it.op.align = static_cast<uint8_t>(c.alignment);
                it.op.variable = static_cast<uint16_t>(c.variable);
                it.op.flags =
                    (c.font.underline ? kUnderline : 0) | (c.font.strikeout ? kStrikeout : 0);
                it.Place(x, y, w, h);
                out.items.push_back(std::move(it));
            } else if (c.variable == SystemVariableType::PageNumber ||
                       c.variable == SystemVariableType::PageNoDesc) {
                AddLate(c, nullptr, x, y, w, h, out, bottom);
            } else {
                // These patterns are used only when the component has no display format. The time
                // always comes from options_.now, so every page shows the same moment.
                const char* pattern = c.variable == SystemVariableType::Date ? "dd/mm/yyyy"
                                      : c.variable == SystemVariableType::Time
                                          ? "hh:nn:ss"
                                          : "dd/mm/yyyy hh:nn:ss";
                std::string mask = c.displayFormat.empty() ? pattern : c.displayFormat;
                AddText(c, FormatDateTime(mask, options_.now), x, y, w, h, false, out, bottom);
            }
            break;
        case ComponentType::Line: {
            Item it;
            it.op.type = OpType::Line;
            it.op.color = c.penColor;
            it.op.penWidth = static_cast<float>(c.penWidth);
            it.op.penStyle = static_cast<uint8_t>(c.penStyle);
            // Offsets by half the pen width so the stroke lies inside the box.
            double half = c.penWidth / 2;
            switch (c.linePosition) {
                case LinePosition::Top:
                    it.op.x = static_cast<float>(x), it.op.y = static_cast<float>(y + half);
                    it.op.w = static_cast<float>(w);
                    break;
                case LinePosition::Bottom:
                    it.op.x = static_cast<float>(x), it.op.y = static_cast<float>(y + h - half);
                    it.op.w = static_cast<float>(w);
                    break;
                case LinePosition::Left:
                    it.op.x = static_cast<float>(x + half), it.op.y = static_cast<float>(y);
                    it.op.h = static_cast<float>(h);
                    // Vertical edge lines count as frames, so a band split across pages keeps its
                    // sides on both pages.
                    it.frame = true;
                    break;
                case LinePosition::Right:
                    it.op.x = static_cast<float>(x + w - half), it.op.y = static_cast<float>(y);
                    it.op.h = static_cast<float>(h);
                    it.frame = true;
                    break;
            }
            it.top = y;
            it.bottom = y + h;
            out.items.push_back(std::move(it));
            break;
        }
        case ComponentType::Shape: {
            Item it;
            it.op.type = c.shapeType == ShapeType::Ellipse     ? OpType::Ellipse
                         : c.shapeType == ShapeType::RoundRect ? OpType::RoundRect
                                                               : OpType::Rect;
            it.op.flags =
                static_cast<uint8_t>((c.filled ? kFill : 0) | (c.penWidth > 0 ? kStroke : 0));
            it.op.color = c.penColor;
            it.op.fillColor = c.fillColor;
            it.op.penWidth = static_cast<float>(c.penWidth);
            it.op.penStyle = static_cast<uint8_t>(c.penStyle);
            it.Place(x, y, w, h);
            // Only plain rectangles split with their band. Ellipses and rounded rectangles are
            // moved whole instead.
            it.frame = it.op.type == OpType::Rect;
            out.items.push_back(std::move(it));
            break;
        }
        case ComponentType::Image:
        case ComponentType::DBImage: {
            auto pic = PictureOf(c, runner.data());
            if (!pic) break;
            // Example: a 200 x 100 pixel picture is 150 x 75 pt. Stretched with kept aspect into a
            // 100 x 100 pt box, the scale is min(0.667, 1.333), giving 100 x 50 pt.
            double pw = pic->width * 0.75, ph = pic->height * 0.75;  // 96 pixels an inch
            double dw = pw, dh = ph;
            if (c.stretchImage) {
                dw = w;
                dh = h;
                if (c.keepAspect) {
                    double s = std::min(w / pw, h / ph);
                    dw = pw * s;
                    dh = ph * s;
                }
            }
            double ix = x, iy = y;
            if (c.centerImage) {
                ix = x + (w - dw) / 2;
                iy = y + (h - dh) / 2;
            }
            Item it;
            it.op.type = OpType::Image;
            it.op.x = static_cast<float>(ix);
            it.op.y = static_cast<float>(iy);
            it.op.w = static_cast<float>(dw);
            it.op.h = static_cast<float>(dh);
            it.top = y;
            it.bottom = y + h;
            it.picture = std::move(pic);
            out.items.push_back(std::move(it));
            break;
        }
        case ComponentType::Barcode: AddBarcode(c, c.text, x, y, w, h, out, bottom); break;
        case ComponentType::DBBarcode: {
            TDataSetField* f = Field(c, runner.data());
            AddBarcode(c, f && !f->IsNull() ? f->AsString() : std::string(), x, y, w, h, out,
                       bottom);
            break;
        }
        case ComponentType::SubReport: {
            // The sub-report runs to completion into a stack, at the component's width. Its items
            // are then moved to the component's position, and the component's bottom becomes the
            // stack's height.
            StackFlow stack(*this);
            SectionRunner sub(*this, *c.subReport, w, stack);
            sub.Run();
            Content& r = stack.result();
            for (Item& it : r.items) {
                it.op.x += static_cast<float>(x);
                it.op.y += static_cast<float>(y);
                it.top += y;
                it.bottom += y;
                out.items.push_back(std::move(it));
            }
            bottom = y + r.height;
            break;
        }
    }
}

// Builds every visible component. Components shifted relative to another are built after the one
// they follow. Components that shift or stretch with the parent are built last, once the band's
// growth is known. The band height is the lowest bottom reached, and never less than the designed
// height.
void Engine::BuildBand(const Band& band, SectionRunner& runner, double width, Content& out) {
    out.Clear();
    double design = band.height * kPt;
    const auto& comps = band.components;
    // Growth of each component (how much further down its bottom ended than designed), so
    // components placed relative to it move by as much. Built in an order where the one a
    // component shifts relative to comes first.
    std::vector<double> growth(comps.size(), 0.0);
    std::vector<int> state(comps.size(), 0);  // 0 new, 1 building, 2 done
    std::vector<size_t> shiftWithParent;
    std::vector<std::pair<size_t, size_t>> stretchRanges;
    double bottom = design;
    auto indexOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // Visits a component's reference first. A reference that is still being built, because of a
    // cycle, gives no shift. An unknown name also gives no shift.
    std::function<void(size_t)> build = [&](size_t i) {
        if (state[i] != 0) return;
        state[i] = 1;
        const Component& c = comps[i];
        double shift = 0;
        if (!c.shiftRelativeTo.empty()) {
            int j = indexOf(c.shiftRelativeTo);
            if (j >= 0 && state[static_cast<size_t>(j)] != 1) {
                build(static_cast<size_t>(j));
                shift = growth[static_cast<size_t>(j)];
            }
        }
        if (c.visible) {
            // Deferred to the second pass, because their place depends on how much the whole band
            // grows.
            if (c.shiftWithParent || c.stretchWithParent) {
                shiftWithParent.push_back(i);
            } else {
                size_t first = out.items.size();
                double b = 0;
                BuildComponent(c, runner, width, shift / kPt, out, b);
                double designedBottom = (c.top + c.height) * kPt;
                // Example: a memo designed at 10 mm with a 5 mm height has a designed bottom of
                // 42.52 pt. If it ends at 64.35 pt, it grew 21.83 pt, and components shifted
                // relative to it move down by that much.
                double g = b - designedBottom;
                // Growth of a stretching component other than a sub-report is never below zero, so
                // its followers never move up; a sub-report's growth keeps its sign. A
                // non-stretching component passes its own shift on. Hidden components also pass on
                // their shift, so a chain of references still moves.
                growth[i] = c.Stretches()
                                ? (c.type == ComponentType::SubReport ? g : std::max(g, 0.0))
                                : shift;
                bottom = std::max(bottom, b);
                stretchRanges.emplace_back(first, out.items.size());
            }
        } else {
            growth[i] = shift;
        }
        state[i] = 2;
    };
    for (size_t i = 0; i < comps.size(); ++i) build(i);
    double grow = bottom - design;
    for (size_t i : shiftWithParent) {
        const Component& c = comps[i];
        Component placed = c;
        // Stretching adds the band's growth to the design height. Shifting moves the component
        // down by the same growth, converted back to millimetres.
        if (c.stretchWithParent) placed.height = c.height + grow / kPt;
        double shift = c.shiftWithParent ? grow / kPt : 0;
        size_t first = out.items.size();
        double b = 0;
        BuildComponent(placed, runner, width, shift, out, b);
        if (c.stretchWithParent)
            for (size_t k = first; k < out.items.size(); ++k) out.items[k].frame = true;
        bottom = std::max(bottom, b);
    }
    out.height = bottom;
}

// Fixes a calc placeholder to plain text at its current value, aligned in its box. It clears
// `late` and `calc` so that Emit treats it as ordinary text.
void Engine::ResolveLate(Item& it) {
    const Component& c = *it.late;
    std::string text = it.calc->Text();
    const FontFace& face = fonts_.Get(c.font);
    double tw = face.Width(text);
    double tx = it.op.x;
    if (c.alignment == TextAlign::Right)
        tx = it.op.x + it.op.w - tw;
    else if (c.alignment == TextAlign::Center)
        tx = it.op.x + (it.op.w - tw) / 2;
    it.op.x = static_cast<float>(tx);
    // Moves op.y from the box top to the baseline, the same way addLine places text.
    it.op.y = static_cast<float>(it.op.y + face.ascent());
    it.op.w = static_cast<float>(tw);
    it.op.h = 0;
    it.op.flags = static_cast<uint8_t>((c.font.underline ? kUnderline : 0) |
                                       (c.font.strikeout ? kStrikeout : 0) |
                                       (face.Covers(text) ? 0 : kFallback));
    it.text = std::move(text);
    it.late = nullptr;
    it.calc = nullptr;
}

// Calc items show the running total. Page-number items show the number of the page being written,
// with a prefix for PageNoDesc.
std::string Engine::LateText(const Item& item, const Page& page) const {
    const Component& c = *item.late;
    if (c.type == ComponentType::Calc) return item.calc ? item.calc->Text() : std::string();
    if (c.variable == SystemVariableType::PageNoDesc)
        return "Página " + std::to_string(page.number);
    return std::to_string(page.number);
}

void Engine::EmitItem(const Item& it, Page& page, double x, double y) {
    Op op = it.op;
    op.x += static_cast<float>(x);
    op.y += static_cast<float>(y);
    // Late items are aligned here rather than when they are built, because the text width is known
    // only now. Empty text emits nothing.
    if (it.late) {
        const Component& c = *it.late;
        std::string s = LateText(it, page);
        if (s.empty()) return;
        const FontFace& face = fonts_.Get(c.font);
        double tw = face.Width(s);
        double tx = op.x;
        if (c.alignment == TextAlign::Right)
            tx = op.x + op.w - tw;
        else if (c.alignment == TextAlign::Center)
            tx = op.x + (op.w - tw) / 2;
        op.x = static_cast<float>(tx);
        op.y = static_cast<float>(op.y + face.ascent());
        op.w = static_cast<float>(tw);
        op.h = 0;
        op.flags = static_cast<uint8_t>((c.font.underline ? kUnderline : 0) |
                                        (c.font.strikeout ? kStrikeout : 0) |
                                        (face.Covers(s) ? 0 : kFallback));
        // Text is stored once in the page's shared buffer. The op records its offset and byte
        // length there.
        op.begin = static_cast<uint32_t>(page.text.size());
        op.length = static_cast<uint32_t>(s.size());
        page.text += s;
        page.ops.push_back(op);
        return;
    }
    if (op.type == OpType::Text) {
        op.begin = static_cast<uint32_t>(page.text.size());
        op.length = static_cast<uint32_t>(it.text.size());
        page.text += it.text;
    } else if (op.type == OpType::Image) {
        // For image ops, `begin` indexes the Document's image list.
        op.begin = static_cast<uint32_t>(doc_.images.size());
        doc_.images.push_back(it.picture);
    }
    page.ops.push_back(op);
}

// Emits items in [from, to). `to` is clamped, so the default emits every item.
void Engine::Emit(const Content& content, Page& page, double x, double y, size_t from, size_t to) {
    to = std::min(to, content.items.size());
    for (size_t i = from; i < to; ++i) EmitItem(content.items[i], page, x, y);
}

// Validates the layout first. The runner is attached before Start because the first page already
// calls OnPageStart.
Document Engine::Run() {
    CheckLayout(layout_);
    const PageSetup& ps = layout_.page;
    double width = ps.PrintableWidth() * kPt;
    PageFlow flow(*this, width);
    SectionRunner main(*this, layout_.main, width, flow);
    flow.SetRunner(&main);
    flow.Start();
    main.Run();
    flow.Finish();
    // One entry per picture object used, not per use.
    return std::move(doc_);
}

// ---- sections ----

void SectionRunner::CollectCalcs() {
    // Creates one state per Calc component across all bands of the section. The field is looked up
    // only for non-count kinds, or for a Count that names a field.
    ForEachBand(section_, [&](BandType, const Band& b) {
        for (const Component& c : b.components)
            if (c.type == ComponentType::Calc) {
                auto st = std::make_unique<CalcState>();
                st->comp = &c;
                if (c.calcType != CalcType::Count || !c.field.empty())
                    st->field = c.field.empty() ? nullptr : engine_.Field(c, data_);
                calcs_[&c] = std::move(st);
            }
    });
    for (const Group& g : section_.groups) {
        // A missing group field is an error only when the dataset is active. Inactive data leaves
        // null fields, so no group ever breaks.
        TDataSetField* f = data_ && data_->Active() ? data_->FindField(g.field) : nullptr;
        if (data_ && data_->Active() && f == nullptr)
            throw ELayoutError("o grupo " + g.name + " quebra pelo campo \"" + g.field +
                               "\", que não existe no pipeline \"" + section_.pipeline + "\"");
        group_fields_.push_back(f);
    }
    group_open_.assign(section_.groups.size(), false);
}

std::vector<Variant> SectionRunner::GroupValues() {
    std::vector<Variant> v;
    v.reserve(group_fields_.size());
    // A group without a field yields a null Variant, and two nulls compare equal in Run, so that
    // group never breaks.
    for (TDataSetField* f : group_fields_) v.push_back(f ? f->Value() : Variant());
    return v;
}

void SectionRunner::PrintBand(const Band& band) {
    if (!band.visible) return;
    engine_.BuildBand(band, *this, width_, content_);
    // Ensure comes before Place, so the flow can start a new page first when the band does not
    // fit.
    flow_.Ensure(content_.height);
    flow_.Place(content_);
}

void SectionRunner::StartGroup(size_t g, bool firstRecord) {
    const Group& group = section_.groups[g];
    // The first record's groups never break the page, since the title or the first page has just
    // started. Stacked flows ignore page options.
    if (!firstRecord && flow_.Paged() && (group.newPage || group.resetPageNumber))
        flow_.BreakPage(group.resetPageNumber);
    // Calcs scoped to this group restart before its header, so the header and its bands count only
    // this group's records.
    for (auto& [c, st] : calcs_)
        if (c->resetScope == ResetScope::Group && c->resetGroup == group.name) st->Reset();
    group_open_[g] = true;
    PrintBand(group.header);
}

void SectionRunner::EndGroup(size_t g) {
    PrintBand(section_.groups[g].footer);
    group_open_[g] = false;
}

// Prints the title, then the records with group headers and footers, then the summary. With no
// active data or no records, only the title and summary print.
void SectionRunner::Run() {
    if (section_.title && section_.title->visible) {
        PrintBand(*section_.title);
        if (section_.title->newPage) flow_.BreakPage(false);
    }
    bool any = data_ && data_->Active() && !data_->IsEmpty();
    if (any) {
        size_t ng = section_.groups.size();
        data_->First();
        std::vector<Variant> previous;
        bool first = true;
        while (!data_->Eof()) {
            std::vector<Variant> values = ng ? GroupValues() : std::vector<Variant>();
            size_t level = ng;
            if (first) {
                level = 0;
            } else {
                // The break level is the outermost group whose value changed; two nulls count as
                // equal. Example: with groups Region and City, a change of City only gives level
                // 1, and a change of Region gives level 0.
                for (size_t g = 0; g < ng; ++g)
                    if (!VariantEquals(values[g], previous[g]) &&
                        !(values[g].IsNull() && previous[g].IsNull())) {
                        level = g;
                        break;
                    }
            }
            if (!first && level < ng) {
                // The ending groups' footers show the last record of their group.
                data_->Prior();
                // Groups close innermost first and open outermost first. A change at level 0 with
                // two groups ends 1 then 0, then starts 0 then 1.
                for (size_t g = ng; g-- > level;) EndGroup(g);
                data_->Next();
            }
            for (size_t g = level; g < ng; ++g) StartGroup(g, first);
            previous = std::move(values);
            first = false;

            const Band& detail = section_.detail;
            if (detail.visible) {
                engine_.BuildBand(detail, *this, width_, content_);
                // Ensure runs before this record is added to the calcs. A page break it causes
                // resets page-scoped totals first, and the old page's footer shows totals without
                // this record.
                flow_.Ensure(content_.height);
            }
            for (auto& [c, st] : calcs_) st->Add();
            // Placing after Add means calc fields in the detail band show totals that include the
            // current record.
            if (detail.visible) flow_.Place(content_);
            data_->Next();
        }
        // After the last record, every open group is closed, innermost first. The dataset is at
        // end, so footers read the last record as it stands.
        for (size_t g = ng; g-- > 0;) EndGroup(g);
    }
    if (section_.summary && section_.summary->visible) {
        if (section_.summary->newPage) flow_.BreakPage(false);
        PrintBand(*section_.summary);
    }
}

// Page-scoped calcs reset on every new page. Page headers and reprinted group headers are placed
// only in a paged flow.
void SectionRunner::OnPageStart(Page&, double& y) {
    for (auto& [c, st] : calcs_)
        if (c->resetScope == ResetScope::Page) st->Reset();
    auto* paged = dynamic_cast<PageFlow*>(&flow_);
    if (paged == nullptr) return;
    // A buffer of its own: the page starts while a band built in content_ waits to be placed.
    if (section_.pageHeader && section_.pageHeader->visible) {
        engine_.BuildBand(*section_.pageHeader, *this, width_, page_content_);
        paged->PlaceFixed(page_content_, y);
    }
    for (size_t g = 0; g < section_.groups.size(); ++g)
        if (group_open_[g] && section_.groups[g].reprintHeader &&
            section_.groups[g].header.visible) {
            engine_.BuildBand(section_.groups[g].header, *this, width_, page_content_);
            paged->PlaceFixed(page_content_, y);
        }
}

// The footer is drawn at a fixed place: its designed height above the bottom margin. Its band is
// built with the runner's page buffer, which is free at this point.
void SectionRunner::OnPageEnd(Page& page) {
    if (!section_.pageFooter || !section_.pageFooter->visible) return;
    Content& footer = page_content_;
    engine_.BuildBand(*section_.pageFooter, *this, width_, footer);
    const PageSetup& ps = engine_.layout().page;
    double y = (ps.PageHeight() - ps.marginBottom) * kPt - section_.pageFooter->height * kPt;
    engine_.Emit(footer, page, ps.marginLeft * kPt, y);
}

}  // namespace

void Pipelines::Add(std::string name, TClientDataSet* dataset) {
    list_.emplace_back(std::move(name), dataset);
}

// A linear search: the first entry whose name SameText matches wins, so a later duplicate name is
// never found.
TClientDataSet* Pipelines::Find(std::string_view name) const {
    for (auto& [n, d] : list_)
        if (SameText(n, name)) return d;
    return nullptr;
}

// Returns the existing index of an equal font or appends it. The limit keeps every index inside
// the 16-bit op field.
uint16_t Document::FontIndex(const Font& f) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == f) return static_cast<uint16_t>(i);
    if (fonts.size() >= 0xFFFF) throw ELayoutError("fontes demais num relatório");
    fonts.push_back(f);
    return static_cast<uint16_t>(fonts.size() - 1);
}

// Falls back to the page's own number when the page's set has no count, that is, before
// PageFlow::Finish has filled the counts.
std::string Document::DeferredText(const Page& page, const Op& op) const {
    int count = page.setIndex < static_cast<int>(setPageCounts.size())
                    ? setPageCounts[static_cast<size_t>(page.setIndex)]
                    : page.number;
    if (static_cast<SystemVariableType>(op.variable) == SystemVariableType::PageCount)
        return std::to_string(count);
    return "Página " + std::to_string(page.number) + " de " + std::to_string(count);
}

// Runs a fresh Engine for each call, so nothing is shared between runs except `fonts`.
Document LayOut(const Layout& layout, const Pipelines& pipelines, FontCache& fonts,
                const RunOptions& options) {
    return Engine(layout, pipelines, fonts, options).Run();
}

}  // namespace qv::report
