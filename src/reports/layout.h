#pragma once
// The banded layout of a report: page setup, printer settings and a section of bands (title,
// page header, group headers and footers, detail, page footer, summary) holding components.
// A sub-report component holds a section of its own, bound to another data pipeline.
//
// Lengths are millimetres; a component's position is relative to the top left of its band.
// Font sizes and pen widths are points. Colours are 0xRRGGBB.
//
// The model is plain data: the stored format (layout_json.h) reads and writes it, the default
// layout (layout_default.h) builds one, the engine (engine.h) prints one. A designer edits it
// through the same structures.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::report {

// A value holder with deep copies, for the one recursive member of the model (a sub-report
// component holds a section).
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Owned(const Owned& o) : ptr_(o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr) {}
    Owned(Owned&&) noexcept = default;
    Owned& operator=(const Owned& o) {
        if (this != &o) ptr_ = o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr;
        return *this;
    }
    Owned& operator=(Owned&&) noexcept = default;

    explicit operator bool() const { return ptr_ != nullptr; }
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    T* get() const { return ptr_.get(); }

private:
    std::unique_ptr<T> ptr_;
};

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kMmPerScreenPixel = 25.4 / 96.0;

struct Font {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    uint32_t color = 0x000000;

    bool operator==(const Font&) const = default;
};

enum class TextAlign : uint8_t { Left, Center, Right, Justify };

enum class ComponentType : uint8_t {
    Label,           // fixed text
    DBText,          // a field of a pipeline's current record
    Memo,            // fixed multi-line text that wraps and stretches its band
    DBMemo,          // a field's text that wraps and stretches its band
    Calc,            // a sum, count, minimum, maximum or average over records
    SystemVariable,  // date, time, page numbers
    Line,
    Shape,
    Image,      // from a file or from the layout itself
    DBImage,    // from a blob field
    Barcode,    // fixed data
    DBBarcode,  // data from a field
    SubReport,
};

enum class CalcType : uint8_t { Sum, Count, Min, Max, Average };
// When a calculation starts again from nothing: never, on every page, or when a group starts.
enum class ResetScope : uint8_t { Report, Page, Group };

enum class SystemVariableType : uint8_t {
    Date,
    Time,
    DateTime,
    PageNumber,   // "3"
    PageCount,    // "12"
    PageSetDesc,  // "Página 3 de 12"
    PageNoDesc,   // "Página 3"
};

// Which edge of its box a line runs along.
enum class LinePosition : uint8_t { Top, Bottom, Left, Right };
enum class PenStyle : uint8_t { Solid, Dash, Dot };
enum class ShapeType : uint8_t { Rectangle, RoundRect, Ellipse };
enum class BarcodeType : uint8_t { Interleaved2of5, Code128, EAN13, QRCode };

struct Section;

struct Component {
    ComponentType type = ComponentType::Label;
    std::string name;  // unique within the layout ("LBTITULO")
    double left = 0, top = 0, width = 20, height = 5;
    bool visible = true;

    // Text: labels, data fields, memos, calculations, system variables, barcode captions.
    std::string text;  // caption of a label, lines of a memo, data of a fixed barcode
    Font font;
    TextAlign alignment = TextAlign::Left;
    bool wordWrap = false;  // DBText: wraps and stretches like a memo
    bool transparent = true;
    uint32_t backColor = 0xFFFFFF;
    std::string displayFormat;  // numbers "#,##0.00", dates "dd/mm/yyyy"; empty: the field's own
    bool blankWhenZero = false;

    // Data: the pipeline (empty: the section's) and field of data components and calculations.
    std::string pipeline;
    std::string field;

    CalcType calcType = CalcType::Sum;
    ResetScope resetScope = ResetScope::Report;
    std::string resetGroup;  // the group whose start resets the calculation

    SystemVariableType variable = SystemVariableType::Date;

    // Lines and shapes.
    LinePosition linePosition = LinePosition::Top;
    double penWidth = 0.75;  // points
    uint32_t penColor = 0x000000;
    PenStyle penStyle = PenStyle::Solid;
    ShapeType shapeType = ShapeType::Rectangle;
    bool filled = false;
    uint32_t fillColor = 0xFFFFFF;

    // Images: a file path or the image's own bytes (PNG, JPEG, BMP); DBImage reads the field.
    std::string imageFile;
    std::string imageData;
    bool stretchImage = true;  // scale to the box
    bool keepAspect = true;    // when scaling, keep the proportions
    bool centerImage = true;

    // Barcodes.
    BarcodeType barcodeType = BarcodeType::Code128;
    bool showText = false;  // the human-readable text under linear codes

    // Placement when other content stretches.
    std::string shiftRelativeTo;     // moves down by the growth of this component of its band
    bool shiftWithParent = false;    // keeps its distance to the band's bottom
    bool stretchWithParent = false;  // lines and shapes: grow with the band

    // Sub-reports: the section printed inside this component's band, stacked below the band's
    // other content at this component's place.
    Owned<Section> subReport;
    bool parentWidth = false;  // spans the whole printable width

    bool Stretches() const;
    bool IsText() const;
};

enum class BandType : uint8_t {
    Title,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    Summary
};

struct Band {
    double height = 0;
    bool visible = true;
    bool newPage = false;  // title: a page of its own; summary: starts a new page
    std::vector<Component> components;
};

struct Group {
    std::string name;
    std::string field;           // the field of the section's pipeline whose change starts a group
    bool newPage = false;        // every group after the first starts on a new page
    bool reprintHeader = false;  // the header repeats at the top of each page the group goes on
    bool resetPageNumber = false;
    Band header;
    Band footer;
};

struct Section {
    std::string pipeline;  // user name of the data pipeline ("Principal", "SubRelatorio1")
    std::optional<Band> title;
    std::optional<Band> pageHeader;
    std::vector<Group> groups;  // outermost first
    Band detail;
    std::optional<Band> pageFooter;
    std::optional<Band> summary;
};

enum class Orientation : uint8_t { Portrait, Landscape };

struct PageSetup {
    std::string paperName = "A4";
    double paperWidth = 210, paperHeight = 297;  // as the paper stands in portrait
    Orientation orientation = Orientation::Portrait;
    double marginTop = 6.35, marginBottom = 6.35, marginLeft = 6.35, marginRight = 6.35;

    double PageWidth() const {
        return orientation == Orientation::Portrait ? paperWidth : paperHeight;
    }
    double PageHeight() const {
        return orientation == Orientation::Portrait ? paperHeight : paperWidth;
    }
    double PrintableWidth() const { return PageWidth() - marginLeft - marginRight; }
};

enum class Duplex : uint8_t { None, LongEdge, ShortEdge };
enum class Device : uint8_t { Printer, Pdf };

// Where the layout itself sends the report when it is printed with its own settings.
struct PrinterSetup {
    Device device = Device::Printer;
    std::string printerName;  // empty: the default destination
    std::string fileName;     // for Device::Pdf
    int copies = 1;
    Duplex duplex = Duplex::None;
    bool showPrintDialog = false;
    bool showCancelDialog = false;
    std::string documentName;
};

struct Layout {
    std::string name;  // the report's name in the designer
    PageSetup page;
    PrinterSetup printer;
    Section main;

    // Depth-first over every component, sub-reports included.
    template <class F>
    void ForEachComponent(F&& f);
    // nullptr when no component has that name.
    const Component* FindComponent(const std::string& name) const;
};

// Every band of a section in printing order of kinds (title, page header, groups' headers,
// detail, groups' footers, page footer, summary), with its kind.
template <class F>
void ForEachBand(Section& s, F&& f) {
    if (s.title) f(BandType::Title, *s.title);
    if (s.pageHeader) f(BandType::PageHeader, *s.pageHeader);
    for (Group& g : s.groups) f(BandType::GroupHeader, g.header);
    f(BandType::Detail, s.detail);
    for (auto it = s.groups.rbegin(); it != s.groups.rend(); ++it)
        f(BandType::GroupFooter, it->footer);
    if (s.pageFooter) f(BandType::PageFooter, *s.pageFooter);
    if (s.summary) f(BandType::Summary, *s.summary);
}
template <class F>
void ForEachBand(const Section& s, F&& f) {
    ForEachBand(const_cast<Section&>(s), [&](BandType t, Band& b) { f(t, std::as_const(b)); });
}

template <class F>
void ForEachComponentIn(Section& s, F&& f) {
    ForEachBand(s, [&](BandType, Band& b) {
        for (Component& c : b.components) {
            f(c);
            if (c.subReport) ForEachComponentIn(*c.subReport, f);
        }
    });
}

template <class F>
void Layout::ForEachComponent(F&& f) {
    ForEachComponentIn(main, f);
}

}  // namespace qv::report
