/*
 * Turns a parsed Delphi component stream of a report into a Layout, together with a list of the
 * things that could not be carried over. ReadDelphiLayout parses the bytes, and MapDelphiLayout
 * runs a fresh Mapper over the result. The Mapper finds the first TppReport, gathers pipeline user
 * names from the whole tree, and maps the report's page and printer settings. It then walks
 * sections, bands, groups and components recursively. Each object's properties go through a Props
 * that marks what it reads; Finish hands the unread, non-neutral ones to Mapper::Skip, which lists
 * each key once. Finally, references are renamed to unique layout names and CheckLayout applies
 * the shared limits.
 */
#include "reports/layout_delphi.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "reports/layout_check.h"
#include "reports/layout_json.h"

namespace qv::report {

namespace {

using delphi::Object;
using delphi::Property;
using delphi::Value;
using delphi::ValueKind;

// A value that turns a feature off: properties this mapping does not know are not worth a log
// line when they hold one of these.
bool Neutral(const Value& v) {
    // Decided by value kind alone. An identifier is neutral only for the three "none/clear" names,
    // so any other enumeration value left unread gets reported.
    switch (v.kind) {
        case ValueKind::Null:
        case ValueKind::Nil: return true;
        case ValueKind::Boolean: return !v.boolean;
        case ValueKind::Integer: return v.integer == 0;
        case ValueKind::Float:
        case ValueKind::Single:
        case ValueKind::Currency:
        case ValueKind::Date: return v.number == 0;
        case ValueKind::String:
        case ValueKind::Binary: return v.text.empty();
        case ValueKind::Set: return v.elements.empty();
        case ValueKind::List: return v.list.empty();
        case ValueKind::Collection: return v.items.empty();
        case ValueKind::Identifier:
            return SameText(v.text, "clNone") || SameText(v.text, "bsClear") ||
                   SameText(v.text, "psClear");
    }
    return false;
}

// ---- colours ----

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

// The named colours of the VCL, and the system colours as a default Windows theme paints them.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000},         {"clMaroon", 0x800000},     {"clGreen", 0x008000},
    {"clOlive", 0x808000},         {"clNavy", 0x000080},       {"clPurple", 0x800080},
    {"clTeal", 0x008080},          {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},           {"clLime", 0x00FF00},       {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},          {"clFuchsia", 0xFF00FF},    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},         {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xA6CAF0},    {"clCream", 0xFFFBF0},
    {"clMedGray", 0xA4A0A0},       {"clWindowText", 0x000000}, {"clWindow", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},       {"clBtnText", 0x000000},    {"clHighlight", 0x0078D7},
    {"clHighlightText", 0xFFFFFF}, {"clGrayText", 0x6D6D6D},   {"clInfoBk", 0xFFFFE1},
    {"clInfoText", 0x000000},      {"clBtnShadow", 0xA0A0A0},  {"clDefault", 0x000000},
};

// A colour value: a name, or a number holding 0x00BBGGRR (or a system colour 0xFF0000nn).
std::optional<uint32_t> ColorOf(const Value& v) {
    // An unknown name returns nullopt, which Props::Color reports as a bad value.
    if (v.kind == ValueKind::Identifier) {
        for (const NamedColor& c : kColors)
            if (SameText(v.text, c.name)) return c.rgb;
        return std::nullopt;
    }
    if (v.kind != ValueKind::Integer) return std::nullopt;
    auto u = static_cast<uint32_t>(v.integer);
    // A high byte of 0xFF marks a system colour, whose low byte picks the entry.
    if ((u & 0xFF000000u) == 0xFF000000u) {
        switch (u & 0xFF) {
            case 5: return 0xFFFFFF;   // window
            case 15: return 0xF0F0F0;  // button face
            case 13: return 0x0078D7;  // highlight
            case 17: return 0x6D6D6D;  // grey text
            default: return 0x000000;  // the text colours
        }
    }
    if ((u & 0xFF000000u) != 0) return std::nullopt;
    // Swaps the outer bytes: 0x0000FF becomes 0xFF0000, and 0x123456 becomes 0x563412.
    return ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

// ---- pictures ----

bool HasImageSignature(std::string_view b) {
    // Compares leading bytes only. substr from position 0 never throws, so a buffer shorter than a
    // signature just fails the comparison.
    return b.substr(0, 8) == "\x89PNG\r\n\x1A\n" || b.substr(0, 3) == "\xFF\xD8\xFF" ||
           b.substr(0, 2) == "BM";
}

// The image bytes of a picture property's data: the graphic's class name as a short string,
// then the graphic as it writes itself (bitmaps and JPEGs with a 32-bit size first, PNGs
// without one). nullopt for graphics the engine cannot draw (metafiles, icons).
std::optional<std::string> PictureBytes(std::string_view data) {
    // The first byte gives the class name's length; a name running past the end yields nullopt. A
    // signature is tried right after the name first, then after a 4-byte little-endian size. Bytes
    // 10 00 00 00 give 16, and the result is cut to that size or to whatever remains if less.
    if (data.empty()) return std::nullopt;
    size_t nameLength = static_cast<unsigned char>(data[0]);
    if (1 + nameLength > data.size()) return std::nullopt;
    std::string_view rest = data.substr(1 + nameLength);
    if (HasImageSignature(rest)) return std::string(rest);
    if (rest.size() >= 4) {
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(rest[i]);
        std::string_view body = rest.substr(4);
        if (HasImageSignature(body))
            return std::string(body.substr(0, std::min<size_t>(size, body.size())));
    }
    return std::nullopt;
}

class Mapper;

// The properties of one object as the mapping reads them: each one read is marked, and
// Finish() names the others (unless their value is neutral) as skipped.
class Props {
public:
    // `used_` runs parallel to the properties by index. Both members are references, so a Props
    // must not outlive its object or its Mapper.
    Props(const Object& o, Mapper& m) : o_(o), m_(m), used_(o.properties.size(), false) {}

    // The last property of that name (a later one overrides an earlier one, as when the
    // stream is loaded), marked as read.
    const Value* Get(std::string_view name) {
        // Scans every property rather than stopping at the first match, so all duplicates are
        // marked. A null return means absent, never bad.
        const Value* found = nullptr;
        for (size_t i = 0; i < o_.properties.size(); ++i)
            if (SameText(o_.properties[i].name, name)) {
                used_[i] = true;
                found = &o_.properties[i].value;
            }
        return found;
    }

    // An absent property yields nullopt silently. One present but not numeric is reported and also
    // yields nullopt, so callers treat both alike.
    std::optional<double> Number(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return std::nullopt;
        auto n = v->AsNumber();
        if (!n) Bad(name, *v);
        return n;
    }
    // Each typed reader accepts exactly one value kind and reports any other.
    std::optional<std::string> Text(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return std::nullopt;
        if (v->kind != ValueKind::String) {
            Bad(name, *v);
            return std::nullopt;
        }
        return v->text;
    }
    std::optional<std::string> Ident(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return std::nullopt;
        if (v->kind != ValueKind::Identifier) {
            Bad(name, *v);
            return std::nullopt;
        }
        return v->text;
    }
    std::optional<bool> Bool(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return std::nullopt;
        if (v->kind != ValueKind::Boolean) {
            Bad(name, *v);
            return std::nullopt;
        }
        return v->boolean;
    }
    const std::vector<std::string>* Set(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return nullptr;
        if (v->kind != ValueKind::Set) {
            Bad(name, *v);
            return nullptr;
        }
        return &v->elements;
    }
    // Accepts colour names and integers, as ColorOf decodes them.
    std::optional<uint32_t> Color(std::string_view name) {
        const Value* v = Get(name);
        if (!v) return std::nullopt;
        auto c = ColorOf(*v);
        if (!c) Bad(name, *v);
        return c;
    }

    // Properties that change nothing in print; a name ending in '*' is a prefix
    // ("PrinterSetup.*").
    void Ignore(std::initializer_list<std::string_view> names) {
        // Only marks, without reading, so a later Get still works. "mm*" marks every property
        // whose name starts with "mm".
        for (size_t i = 0; i < o_.properties.size(); ++i)
            for (std::string_view n : names)
                if (n.back() == '*' ? StartsText(o_.properties[i].name, n.substr(0, n.size() - 1))
                                    : SameText(o_.properties[i].name, n))
                    used_[i] = true;
    }

    // A value of a kind or name the mapping does not know.
    void Bad(std::string_view name, const Value& v);
    void Finish();

    const Object& object() const { return o_; }

private:
    const Object& o_;
    Mapper& m_;
    std::vector<bool> used_;
};

class Mapper {
public:
    // The order matters. Pipelines are collected first, so PipelineName can resolve a pipeline
    // anywhere in the tree. References are renamed only after every component has its unique name.
    // The check runs on the finished layout and throws on failure, so no partly valid layout is
    // returned.
    DelphiLayout Run(const Object& root) {
        const Object* report = FindReport(root);
        if (report == nullptr)
            throw ELayoutError("o fluxo de componentes guarda um " + root.className +
                               ", não um relatório (TppReport)");
        CollectPipelines(root);
        DelphiLayout out;
        MapReport(*report, out.layout);
        ResolveReferences(out.layout);
        // The same limits as a layout of our own format, with the same messages.
        CheckLayout(out.layout);
        out.skipped = std::move(skipped_);
        return out;
    }

    // Names an item once, by its key.
    void Skip(const std::string& key, const std::string& item) {
        // Keys are lowercased before insertion, so an item's first description is the one kept.
        if (keys_.insert(LowerCase(key)).second) skipped_.push_back(item);
    }
    void SkipObject(const Object& o, const std::string& why = "") {
        std::string item = "componente " + o.className + (o.name.empty() ? "" : " " + o.name);
        // The running counter makes every key distinct, so each skipped object is listed even when
        // class and name repeat.
        Skip("object:" + o.className + ":" + o.name + ":" + std::to_string(++anonymous_),
             why.empty() ? item : item + " (" + why + ")");
    }

private:
    static const Object* FindReport(const Object& o) {
        // Depth first, starting with the object itself; the first TppReport found wins.
        if (o.Is("TppReport")) return &o;
        for (const Object& c : o.children)
            if (const Object* r = FindReport(c)) return r;
        return nullptr;
    }

    // Pipeline components a stream of a whole form or data module holds, by component name.
    void CollectPipelines(const Object& o) {
        // Only pipelines with a non-empty string UserName are recorded. A later component of the
        // same name overwrites an earlier one.
        if (EndsText(o.className, "Pipeline") && !o.name.empty()) {
            const Property* u = o.Find("UserName");
            if (u && u->value.kind == ValueKind::String && !u->value.text.empty())
                pipelines_[LowerCase(o.name)] = u->value.text;
        }
        for (const Object& c : o.children) CollectPipelines(c);
    }

    // The user name of the pipeline a component refers to.
    std::string PipelineName(const std::string& component) const {
        // Falls back to the name with every "PPL" removed: "PPLVendas" gives "Vendas". A name made
        // only of "PPL" is kept as is, because the result would be empty. The removal is
        // case-sensitive, unlike the lookup.
        auto it = pipelines_.find(LowerCase(component));
        if (it != pipelines_.end()) return it->second;
        std::string out;
        for (size_t i = 0; i < component.size();) {
            if (component.compare(i, 3, "PPL") == 0)
                i += 3;
            else
                out += component[i++];
        }
        return out.empty() ? component : out;
    }

    // A pipeline reference, or its name written beside it.
    std::optional<std::string> PipelineOf(Props& p) {
        // Both properties are read, and so marked, before choosing. The identifier wins over the
        // written name, and an empty name counts as none.
        auto id = p.Ident("DataPipeline");
        auto name = p.Text("DataPipelineName");
        if (id) return PipelineName(*id);
        if (name && !name->empty()) return PipelineName(*name);
        return std::nullopt;
    }

    // ---- the report ----

    void MapReport(const Object& report, Layout& l) {
        Props p(report, *this);
        l.name = report.name;
        PageSetup& page = l.page;
        if (auto s = p.Text("PrinterSetup.PaperName")) page.paperName = *s;
        auto w = Mm(p, "PrinterSetup.mmPaperWidth");
        auto h = Mm(p, "PrinterSetup.mmPaperHeight");
        // The model holds the paper standing in portrait, whichever way the stream has it.
        if (w && h && *w > 0 && *h > 0) {
            // Taken only when both sizes are present and positive. 297000 by 210000 thousandths
            // gives width 210 and height 297; orientation comes separately.
            page.paperWidth = std::min(*w, *h);
            page.paperHeight = std::max(*w, *h);
        }
        if (auto o = p.Ident("PrinterSetup.Orientation")) {
            // Portrait needs no change. For anything else, the second Get only re-marks the
            // property, to hand its value to Bad.
            if (SameText(*o, "poLandscape"))
                page.orientation = Orientation::Landscape;
            else if (!SameText(*o, "poPortrait"))
                p.Bad("PrinterSetup.Orientation", *p.Get("PrinterSetup.Orientation"));
        }
        if (auto v = Mm(p, "PrinterSetup.mmMarginTop")) page.marginTop = *v;
        if (auto v = Mm(p, "PrinterSetup.mmMarginBottom")) page.marginBottom = *v;
        if (auto v = Mm(p, "PrinterSetup.mmMarginLeft")) page.marginLeft = *v;
        if (auto v = Mm(p, "PrinterSetup.mmMarginRight")) page.marginRight = *v;

        PrinterSetup& pr = l.printer;
        // "Default" and "Screen" leave printerName empty.
        if (auto s = p.Text("PrinterSetup.PrinterName"))
            if (!SameText(*s, "Default") && !SameText(*s, "Screen")) pr.printerName = *s;
        // Converted only within the range the checks accept: anything else becomes a count
        // they refuse, never an integer conversion out of range.
        if (auto n = p.Number("PrinterSetup.Copies"))
            pr.copies = *n >= kMinCopies && *n <= kMaxCopies ? static_cast<int>(*n) : 0;
        if (auto d = p.Ident("PrinterSetup.Duplex")) {
            // The Windows names: horizontal turns on the short edge, vertical on the long one.
            if (SameText(*d, "dpHorizontal"))
                pr.duplex = Duplex::ShortEdge;
            else if (SameText(*d, "dpVertical"))
                pr.duplex = Duplex::LongEdge;
            else if (!SameText(*d, "dpNone") && !SameText(*d, "dpSimplex"))
                p.Bad("PrinterSetup.Duplex", *p.Get("PrinterSetup.Duplex"));
        }
        if (auto s = p.Text("PrinterSetup.DocumentName")) pr.documentName = *s;
        // Marks the rest of each settings group after its useful members have been read, so those
        // never appear as skipped.
        p.Ignore({"PrinterSetup.*",
                  "Template.*",
                  "EmailSettings.*",
                  "OutlineSettings.*",
                  "PreviewFormSettings.*",
                  "PDFSettings.*",
                  "RTFSettings.*",
                  "XLSSettings.*",
                  "TextSearchSettings.*",
                  "ThumbnailSettings.*",
                  "TextFileType",
                  "CloudDriveSettings.*",
                  "DefaultFileDeviceType",
                  "ArchiveFileName",
                  "AllowPrintToArchive",
                  "AllowPrintToFile",
                  "AutoStop",
                  "CachePages",
                  "Language",
                  "LanguageID",
                  "ModalPreview",
                  "ModalCancelDialog",
                  "PassSetting",
                  "SaveAsTemplate",
                  "Version",
                  "Icon",
                  "BeforePrint",
                  "Units",
                  "UserName",
                  "ColumnPositions",
                  "PreviewFormSettings",
                  "EmailSettings",
                  "SavePrinterSetup",
                  "Description",
                  "Tag"});

        // Where the layout sends the report when printed with its own settings. The screen
        // preview has no place in an unattended service: it prints instead.
        if (auto d = p.Text("DeviceType")) {
            if (SameText(*d, "PDF") || SameText(*d, "PDFFile"))
                pr.device = Device::Pdf;
            else if (!SameText(*d, "Printer") && !SameText(*d, "Screen"))
                p.Bad("DeviceType", *p.Get("DeviceType"));
        }
        // TextFileName wins; ArchiveFileName fills in only when the former is absent or empty.
        if (auto f = p.Text("TextFileName"); f && !f->empty()) pr.fileName = *f;
        if (pr.fileName.empty())
            if (auto f = p.Text("ArchiveFileName")) pr.fileName = *f;
        // Both dialogs are on unless the layout turns them off.
        pr.showPrintDialog = p.Bool("ShowPrintDialog").value_or(true);
        pr.showCancelDialog = p.Bool("ShowCancelDialog").value_or(true);

        if (auto u = p.Ident("Units")) {
            // Sets the scale Length uses for plain geometry. An unknown unit leaves unitMm_ at 0,
            // so plain lengths are then reported and dropped.
            if (SameText(*u, "utScreenPixels"))
                unitMm_ = kMmPerScreenPixel;
            else if (SameText(*u, "utMillimeters"))
                unitMm_ = 1;
            else if (SameText(*u, "utInches"))
                unitMm_ = 25.4;
            else if (SameText(*u, "utMMThousandths"))
                unitMm_ = 0.001;
        }
        // Only a count above 1 is reported; nothing else is set from it.
        if (auto n = p.Number("Columns"); n && *n > 1) p.Bad("Columns", *p.Get("Columns"));

        // Finish runs before the sections are mapped, so the report's own leftovers are listed
        // ahead of its children's.
        l.main.pipeline = PipelineOf(p).value_or("Principal");
        p.Finish();
        MapSection(report, l.main, true);
    }

    // A length in thousandths of millimetres, as millimetres.
    static std::optional<double> Mm(Props& p, std::string_view name) {
        auto v = p.Number(name);
        // Thousandths to millimetres: 25400 becomes 25.4.
        if (v) return *v / 1000.0;
        return std::nullopt;
    }

    // The geometry of a component or band: its mm* property, or the plain one in the report's
    // units when only that is there.
    std::optional<double> Length(Props& p, const char* name) {
        // The mm property wins. The plain one is consulted only when that is absent or not a
        // number, and is then scaled by unitMm_: with inches, a Height of 2 becomes 50.8 mm.
        if (auto v = Mm(p, std::string("mm") + name)) return v;
        if (const Value* v = p.Get(name)) {
            auto n = v->AsNumber();
            if (n && unitMm_ > 0) return *n * unitMm_;
            p.Bad(name, *v);
        }
        return std::nullopt;
    }

    // ---- sections, bands and groups ----

    void MapSection(const Object& owner, Section& s, bool main) {
        // A band kind seen again replaces the earlier one. Loose group bands match only groups
        // already mapped, so one written before its group is skipped.
        for (const Object& c : owner.children) {
            if (c.Is("TppTitleBand")) {
                s.title = Band{};
                MapBand(c, *s.title, true);
            } else if (c.Is("TppHeaderBand") || c.Is("TppFooterBand")) {
                bool header = c.Is("TppHeaderBand");
                if (!main) {
                    // A sub-report prints inside its band: it has no pages of its own.
                    if (!c.children.empty()) SkipObject(c, "cabeçalho ou rodapé de sub-relatório");
                    continue;
                }
                auto& band = header ? s.pageHeader : s.pageFooter;
                band = Band{};
                MapBand(c, *band, false);
            } else if (c.Is("TppDetailBand")) {
                MapBand(c, s.detail, false);
            } else if (c.Is("TppSummaryBand")) {
                s.summary = Band{};
                MapBand(c, *s.summary, true);
            } else if (c.Is("TppGroup")) {
                // A group that breaks on no field (a custom break) cannot print as one: left
                // out with its bands, named, the rest prints.
                Group g = MapGroup(c);
                if (g.field.empty())
                    SkipObject(c, "grupo sem campo de quebra");
                else
                    s.groups.push_back(std::move(g));
            } else if (c.Is("TppGroupHeaderBand") || c.Is("TppGroupFooterBand")) {
                MapLooseGroupBand(c, s);
            } else if (IsDesignOnly(c) || EndsText(c.className, "Pipeline")) {
                continue;
            } else if ((c.Is("TppColumnHeaderBand") || c.Is("TppColumnFooterBand") ||
                        c.Is("TppPageStyle") || c.Is("TppParameterList")) &&
                       c.children.empty()) {
                continue;
            } else if (c.Is("TraCodeModule")) {
                SkipObject(c, "eventos e cálculos em RAP não são executados");
            } else {
                SkipObject(c);
            }
        }
    }

    static bool IsDesignOnly(const Object& o) {
        return o.Is("TppDesignLayers") || o.Is("TppDesignLayer");
    }

    // Only title and summary bands take NewPage. Finish runs before the children, so the band's
    // own leftovers precede its components'.
    void MapBand(const Object& o, Band& b, bool mayStartPage) {
        Props p(o, *this);
        if (auto h = Length(p, "Height")) b.height = *h;
        if (auto v = p.Bool("Visible")) b.visible = *v;
        if (mayStartPage)
            if (auto v = p.Bool("NewPage")) b.newPage = *v;
        // Bands grow with their content whether static or dynamic in the stream.
        p.Ignore({"PrintHeight", "mmBottomOffset", "BeforePrint", "AfterPrint", "UserName",
                  "BandType", "Save", "SaveOrder", "Tag", "Group", "mmPrintPosition",
                  "Background.*", "Background1.*", "Background2.*", "PrintCount", "LayerName",
                  "mmMinHeight", "mmStopPosition"});
        // Listed in the ignore set so a zero passes silently; reading it again here still reports
        // a nonzero value.
        if (auto pp = p.Number("mmPrintPosition"); pp && *pp != 0)
            p.Bad("mmPrintPosition", *p.Get("mmPrintPosition"));
        p.Finish();
        std::vector<size_t> fullHeight;
        for (const Object& c : o.children) MapComponent(c, b, fullHeight);
        // Components as tall as their band (frames, column rules).
        for (size_t i : fullHeight) {
            b.components[i].top = 0;
            b.components[i].height = b.height;
        }
    }

    Group MapGroup(const Object& o) {
        Group g;
        Props p(o, *this);
        g.name = NameFor(o, p);
        // Recorded under the stream name so ResolveReferences can rename ResetGroup references.
        groupNames_[LowerCase(o.name)] = g.name;
        if (auto f = p.Text("BreakName")) g.field = *f;
        if (auto t = p.Ident("BreakType"); t && !SameText(*t, "btDataField"))
            p.Bad("BreakType", *p.Get("BreakType"));
        if (auto v = p.Bool("NewPage")) g.newPage = *v;
        if (auto v = p.Bool("ReprintOnSubsequentPage")) g.reprintHeader = *v;
        if (auto v = p.Bool("ResetPageNo")) g.resetPageNumber = *v;
        p.Ignore({"DataPipeline", "DataPipelineName", "KeepTogether", "OutlineSettings.*",
                  "GroupFileSettings.*", "mmNewColumnThreshold", "mmNewPageThreshold",
                  "HeaderForOrphanedFooter", "PreventOrphans", "NewFile", "BeforeGroupBreak",
                  "AfterGroupBreak", "UserName", "Tag"});
        p.Finish();
        for (const Object& c : o.children) {
            if (c.Is("TppGroupHeaderBand"))
                MapBand(c, g.header, false);
            else if (c.Is("TppGroupFooterBand"))
                MapBand(c, g.footer, false);
            else
                SkipObject(c);
        }
        return g;
    }

    // A group band written beside its group, naming it in its Group property.
    void MapLooseGroupBand(const Object& o, Section& s) {
        // Read with Find instead of through Props; MapBand's own Props marks Group through its
        // ignore list.
        const Property* gp = o.Find("Group");
        if (gp && gp->value.kind == ValueKind::Identifier) {
            for (Group& g : s.groups)
                if (SameText(g.name, gp->value.text)) {
                    MapBand(o, o.Is("TppGroupHeaderBand") ? g.header : g.footer, false);
                    return;
                }
        }
        // Skipped whole when Group is missing, is not an identifier, or names no mapped group.
        SkipObject(o, "banda de grupo sem o seu grupo");
    }

    // ---- components ----

    // The component's name in our layout: its own, its user name, or a made-up one; unique.
    std::string NameFor(const Object& o, Props& p) {
        // Prefers the stream name, then UserName, then the class name minus its first three
        // characters ("TppLabel" gives "Label"). Uniqueness is case-insensitive across the whole
        // report, groups included: a second "Label" becomes "Label_2", and a third "Label_3".
        std::string name = o.name;
        auto user = p.Text("UserName");
        if (name.empty() && user) name = *user;
        if (name.empty()) name = o.className.size() > 3 ? o.className.substr(3) : o.className;
        std::string unique = name;
        for (int n = 2; !names_.insert(LowerCase(unique)).second; ++n)
            unique = name + "_" + std::to_string(n);
        if (!o.name.empty()) componentNames_[LowerCase(o.name)] = unique;
        return unique;
    }

    // Appends the component to the band; `fullHeight` gets its index when it takes the band's
    // height.
    void MapComponent(const Object& o, Band& band, std::vector<size_t>& fullHeight) {
        if (IsDesignOnly(o)) return;
        // Regions are flattened: their children go into the same band at their own positions, and
        // an invisible region drops them all.
        if (o.Is("TppRegion")) {
            // A region groups components of its band; they keep their places in the band.
            Props p(o, *this);
            p.Ignore({"Pen.*", "Brush.*", "mm*", "UserName", "Caption", "Transparent",
                      "ParentWidth", "ParentHeight", "ShiftRelativeTo", "ShiftWithParent",
                      "StretchWithParent", "Stretch", "KeepTogether", "Visible", "BandType",
                      "LayerName", "Border.*", "ReprintOnOverFlow", "Tag"});
            p.Finish();
            // Read from the raw property because the Props above has already marked it as ignored.
            if (auto v = o.Find("Visible");
                v && v->value.kind == ValueKind::Boolean && !v->value.boolean)
                return;
            for (const Object& c : o.children) MapComponent(c, band, fullHeight);
            return;
        }
        Component c;
        Props p(o, *this);
        std::string unusable;  // why the component cannot print
        if (o.Is("TppLabel")) {
            c.type = ComponentType::Label;
            if (auto s = p.Text("Caption")) c.text = *s;
        } else if (o.Is("TppDBText")) {
            c.type = ComponentType::DBText;
        } else if (o.Is("TppMemo")) {
            c.type = ComponentType::Memo;
            c.text = MemoLines(p);
            p.Ignore({"Caption"});  // the designer's name for the memo, not printed
        } else if (o.Is("TppDBMemo")) {
            c.type = ComponentType::DBMemo;
        } else if (o.Is("TppDBCalc")) {
            c.type = ComponentType::Calc;
            unusable = MapCalc(p, c);
        } else if (o.Is("TppSystemVariable")) {
            c.type = ComponentType::SystemVariable;
            unusable = MapVariable(p, c);
        } else if (o.Is("TppLine")) {
            c.type = ComponentType::Line;
            MapLine(p, c);
        } else if (o.Is("TppShape")) {
            c.type = ComponentType::Shape;
            MapShape(p, c);
        } else if (o.Is("TppImage")) {
            c.type = ComponentType::Image;
            unusable = MapImage(p, c);
        } else if (o.Is("TppDBImage")) {
            c.type = ComponentType::DBImage;
            MapImageLayout(p, c);
            p.Ignore({"GraphicType"});
        } else if (o.Is("TppBarCode") || o.Is("TppDBBarCode") || o.Is("Tpp2DBarCode") ||
                   o.Is("TppDB2DBarCode")) {
            bool data = o.Is("TppDBBarCode") || o.Is("TppDB2DBarCode");
            c.type = data ? ComponentType::DBBarcode : ComponentType::Barcode;
            unusable = MapBarcode(p, c, o.Is("Tpp2DBarCode") || o.Is("TppDB2DBarCode"));
        } else if (o.Is("TppSubReport")) {
            c.type = ComponentType::SubReport;
            unusable = MapSubReport(o, p, c);
        } else {
            // An unknown class is skipped before taking a name, so it reserves none.
            SkipObject(o);
            return;
        }
        // Taken before the unusable test, so a skipped component still reserves its name.
        c.name = NameFor(o, p);
        if (!unusable.empty()) {
            SkipObject(o, unusable);
            return;
        }
        bool parentHeight = false;
        MapCommon(p, c, parentHeight);
        // Barcodes read the font and text settings just as text components do.
        if (c.IsText() || c.type == ComponentType::Barcode || c.type == ComponentType::DBBarcode)
            MapText(p, c);
        // Runs after every reader for this component, so only properties nothing read or ignored
        // are reported.
        p.Finish();
        // The index the component gets once appended on the next line.
        if (parentHeight) fullHeight.push_back(band.components.size());
        band.components.push_back(std::move(c));
    }

    void MapCommon(Props& p, Component& c, bool& parentHeight) {
        if (auto v = Length(p, "Left")) c.left = *v;
        if (auto v = Length(p, "Top")) c.top = *v;
        if (auto v = Length(p, "Width")) c.width = *v;
        if (auto v = Length(p, "Height")) c.height = *v;
        if (auto v = p.Bool("Visible")) c.visible = *v;
        if (auto id = p.Ident("ShiftRelativeTo")) c.shiftRelativeTo = *id;
        if (auto v = p.Bool("ShiftWithParent")) c.shiftWithParent = *v;
        if (auto v = p.Bool("StretchWithParent")) c.stretchWithParent = *v;
        if (auto v = p.Bool("ParentWidth")) c.parentWidth = *v;
        if (auto v = p.Bool("ParentHeight")) parentHeight = *v;
        // Only data-bound types read a field and a pipeline. For the others, both pipeline
        // properties are marked so a leftover reference goes unreported.
        if (c.type == ComponentType::DBText || c.type == ComponentType::DBMemo ||
            c.type == ComponentType::Calc || c.type == ComponentType::DBImage ||
            c.type == ComponentType::DBBarcode) {
            if (auto f = p.Text("DataField")) c.field = *f;
            if (auto pl = PipelineOf(p)) c.pipeline = *pl;
        } else {
            p.Ignore({"DataPipeline", "DataPipelineName"});
        }
        p.Ignore({"UserName",
                  "BandType",
                  "GroupNo",
                  "LayerName",
                  "DesignLayer",
                  "Save",
                  "SaveLength",
                  "SaveOrder",
                  "Tag",
                  "mmBottomOffset",
                  "mmOverFlowOffset",
                  "mmStopPosition",
                  "mmMinHeight",
                  "AutoSize",
                  "Anchors",
                  "KeepTogether",
                  "Stretch",
                  "ReprintOnOverFlow",
                  "OnPrint",
                  "BeforePrint",
                  "AfterPrint",
                  "Font.Charset",
                  "Font.Pitch",
                  "Font.Quality",
                  "Font.Orientation",
                  "CharWrap",
                  "Leading",
                  "mmLeading",
                  "Ellipsis",
                  "Border.mmPadding",
                  "Border.Weight",
                  "Border.Color",
                  "Border.Style",
                  "Border.BorderPositions",
                  "Border.Visible",
                  "ShowInTextSearch",
                  "OverFlowPage",
                  "RemoveEmptyLines",
                  "Anchors",
                  "TextSearchSettings.*",
                  "DataPipelineName",
                  "DirectDraw"});
        // A border drawn around the component is the one border property that prints.
        if (auto b = p.Get("Border.Visible"); b && b->kind == ValueKind::Boolean && b->boolean)
            p.Bad("Border.Visible", *b);
    }

    void MapText(Props& p, Component& c) {
        if (auto n = p.Text("Font.Name"); n && !n->empty()) c.font.name = *n;
        // Font.Size wins when positive. Otherwise Font.Height converts by 72/96, so -16 gives 12
        // points.
        if (auto s = p.Number("Font.Size"); s && *s > 0) {
            c.font.size = *s;
        } else if (auto h = p.Number("Font.Height"); h && *h != 0) {
            // A height in pixels at 96 per inch; negative when it is the character height.
            c.font.size = std::abs(*h) * 72.0 / 96.0;
        }
        if (const auto* st = p.Set("Font.Style")) {
            // Unknown style names are passed over without a report.
            for (const std::string& e : *st) {
                if (SameText(e, "fsBold"))
                    c.font.bold = true;
                else if (SameText(e, "fsItalic"))
                    c.font.italic = true;
                else if (SameText(e, "fsUnderline"))
                    c.font.underline = true;
                else if (SameText(e, "fsStrikeOut"))
                    c.font.strikeout = true;
            }
        }
        if (auto col = p.Color("Font.Color")) c.font.color = *col;
        // Both names are read; when both are set, Alignment, read second, wins.
        for (const char* name : {"TextAlignment", "Alignment"}) {
            auto a = p.Ident(name);
            if (!a) continue;
            if (SameText(*a, "taLeftJustified") || SameText(*a, "taLeftJustify"))
                c.alignment = TextAlign::Left;
            else if (SameText(*a, "taCentered") || SameText(*a, "taCenter"))
                c.alignment = TextAlign::Center;
            else if (SameText(*a, "taRightJustified") || SameText(*a, "taRightJustify"))
                c.alignment = TextAlign::Right;
            else if (SameText(*a, "taFullJustified"))
                c.alignment = TextAlign::Justify;
            else
                p.Bad(name, *p.Get(name));
        }
        // Opaque only when the layout says so; the colour is its background.
        if (auto t = p.Bool("Transparent")) c.transparent = *t;
        if (auto col = p.Color("Color")) c.backColor = *col;
        if (auto f = p.Text("DisplayFormat")) c.displayFormat = *f;
        if (auto v = p.Bool("BlankWhenZero")) c.blankWhenZero = *v;
        if (auto v = p.Bool("WordWrap")) c.wordWrap = *v;
    }

    // A memo's lines: Lines.Strings = ('first' 'second').
    std::string MemoLines(Props& p) {
        // Entries are joined with newlines. A non-string entry is reported and left out.
        const Value* v = p.Get("Lines.Strings");
        if (!v) return {};
        if (v->kind != ValueKind::List) {
            p.Bad("Lines.Strings", *v);
            return {};
        }
        std::string text;
        for (size_t i = 0; i < v->list.size(); ++i) {
            const Value& line = v->list[i];
            if (line.kind != ValueKind::String) {
                p.Bad("Lines.Strings", line);
                continue;
            }
            if (i > 0) text += '\n';
            text += line.text;
        }
        return text;
    }

    // Empty when the component prints; otherwise why it cannot.
    std::string MapCalc(Props& p, Component& c) {
        // An absent type keeps the component's default. An unknown one makes the component
        // unusable.
        if (auto t = p.Ident("DBCalcType")) {
            if (SameText(*t, "dcSum"))
                c.calcType = CalcType::Sum;
            else if (SameText(*t, "dcCount"))
                c.calcType = CalcType::Count;
            else if (SameText(*t, "dcMinimum") || SameText(*t, "dcMin"))
                c.calcType = CalcType::Min;
            else if (SameText(*t, "dcMaximum") || SameText(*t, "dcMax"))
                c.calcType = CalcType::Max;
            else if (SameText(*t, "dcAverage"))
                c.calcType = CalcType::Average;
            else
                return "DBCalcType = " + *t;
        }
        if (auto g = p.Ident("ResetGroup")) {
            c.resetScope = ResetScope::Group;
            c.resetGroup = *g;
        }
        // Reported only when true; the calc still prints.
        if (auto v = p.Bool("LookAhead"); v && *v) p.Bad("LookAhead", *p.Get("LookAhead"));
        return {};
    }

    // Empty when the component prints; otherwise why it cannot.
    std::string MapVariable(Props& p, Component& c) {
        // Without VarType the variable prints the date. Several stream names share one type, such
        // as vtPrintDateTime and DateTime; any name outside the table makes the component
        // unusable.
        auto t = p.Ident("VarType");
        if (!t) {
            c.variable = SystemVariableType::Date;
            return {};
        }
        struct Kind {
            const char* name;
            SystemVariableType type;
        };
        static constexpr Kind kKinds[] = {
            {"vtDate", SystemVariableType::Date},
            {"vtTime", SystemVariableType::Time},
            {"vtDateTime", SystemVariableType::DateTime},
            {"vtPrintDateTime", SystemVariableType::DateTime},
            {"vtPageNo", SystemVariableType::PageNumber},
            {"vtPageCount", SystemVariableType::PageCount},
            {"vtPageSetDesc", SystemVariableType::PageSetDesc},
            {"vtPageSet", SystemVariableType::PageSetDesc},
            {"vtPageNoDesc", SystemVariableType::PageNoDesc},
        };
        for (const Kind& k : kKinds)
            if (SameText(*t, k.name)) {
                c.variable = k.type;
                return {};
            }
        return "VarType = " + *t;
    }

    void MapPen(Props& p, Component& c, double pixelsDefault) {
        if (auto col = p.Color("Pen.Color")) c.penColor = *col;
        // Pixels to points by 0.75: Pen.Width 2 gives 1.5. The default applies when Pen.Width is
        // absent or negative, and psClear then sets 0.
        c.penWidth = pixelsDefault * 0.75;
        if (auto w = p.Number("Pen.Width"); w && *w >= 0) c.penWidth = *w * 0.75;
        if (auto s = p.Ident("Pen.Style")) {
            if (SameText(*s, "psDash") || SameText(*s, "psDashDot"))
                c.penStyle = PenStyle::Dash;
            else if (SameText(*s, "psDot") || SameText(*s, "psDashDotDot"))
                c.penStyle = PenStyle::Dot;
            else if (SameText(*s, "psClear"))
                c.penWidth = 0;
            else if (!SameText(*s, "psSolid") && !SameText(*s, "psInsideFrame"))
                p.Bad("Pen.Style", *p.Get("Pen.Style"));
        }
        p.Ignore({"Pen.Mode"});
    }

    void MapLine(Props& p, Component& c) {
        MapPen(p, c, 1);
        // The line's own thickness, in points, wins over its pen's.
        if (auto w = p.Number("Weight"); w && *w >= 0) c.penWidth = *w;
        // A zero width from either source, such as psClear or Weight 0, hides the line.
        if (c.penWidth == 0) c.visible = false;
        if (auto pos = p.Ident("Position")) {
            if (SameText(*pos, "lpTop"))
                c.linePosition = LinePosition::Top;
            else if (SameText(*pos, "lpBottom"))
                c.linePosition = LinePosition::Bottom;
            else if (SameText(*pos, "lpLeft"))
                c.linePosition = LinePosition::Left;
            else if (SameText(*pos, "lpRight"))
                c.linePosition = LinePosition::Right;
            else
                p.Bad("Position", *p.Get("Position"));
        }
        if (auto st = p.Ident("Style"); st && !SameText(*st, "lsSingle"))
            p.Bad("Style", *p.Get("Style"));
    }

    void MapShape(Props& p, Component& c) {
        MapPen(p, c, 1);
        // An unknown shape is reported and keeps the component's default shape type.
        if (auto s = p.Ident("Shape")) {
            if (SameText(*s, "stRectangle") || SameText(*s, "stSquare"))
                c.shapeType = ShapeType::Rectangle;
            else if (SameText(*s, "stRoundRect") || SameText(*s, "stRoundSquare"))
                c.shapeType = ShapeType::RoundRect;
            else if (SameText(*s, "stEllipse") || SameText(*s, "stCircle"))
                c.shapeType = ShapeType::Ellipse;
            else
                p.Bad("Shape", *p.Get("Shape"));
        }
        // A shape's brush is solid white unless the layout says otherwise.
        c.filled = true;
        c.fillColor = 0xFFFFFF;
        if (auto col = p.Color("Brush.Color")) c.fillColor = *col;
        if (auto s = p.Ident("Brush.Style")) {
            if (SameText(*s, "bsClear"))
                c.filled = false;
            else if (!SameText(*s, "bsSolid"))
                p.Bad("Brush.Style", *p.Get("Brush.Style"));
        }
        p.Ignore({"mmCurveWidth", "mmCurveHeight", "Gradient.*"});
    }

    void MapImageLayout(Props& p, Component& c) {
        // Defaults apply when the properties are absent: not stretched, aspect kept, not centred.
        c.stretchImage = p.Bool("Stretch").value_or(false);
        c.keepAspect = p.Bool("MaintainAspectRatio").value_or(true);
        c.centerImage = p.Bool("Center").value_or(false);
        p.Ignore({"Transparent", "DirectDraw", "AutoSize", "GraphicType", "ReprintOnOverFlow"});
    }

    // Empty when the component prints; otherwise why it cannot.
    std::string MapImage(Props& p, Component& c) {
        MapImageLayout(p, c);
        const Value* d = p.Get("Picture.Data");
        if (!d) return {};  // an empty picture prints nothing
        if (d->kind != ValueKind::Binary) return "Picture.Data = " + d->Describe();
        auto bytes = PictureBytes(d->text);
        // The class name comes from the same length-prefixed header that PictureBytes read.
        // ValidName keeps only ASCII letters and digits, so the skip list gets a plain word.
        if (!bytes) {
            std::string cls = d->text.empty()
                                  ? std::string("?")
                                  : d->text.substr(1, static_cast<unsigned char>(d->text[0]));
            return "imagem " + ValidName(cls) + ": só PNG, JPEG e BMP";
        }
        c.imageData = std::move(*bytes);
        return {};
    }

    static std::string ValidName(const std::string& s) {
        std::string out;
        for (char ch : s)
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                out += ch;
        return out.empty() ? "?" : out;
    }

    // Empty when the component prints; otherwise why it cannot.
    std::string MapBarcode(Props& p, Component& c, bool twoDimensional) {
        auto t = p.Ident("BarCodeType");
        // Two-dimensional classes always become QR codes, and a type that does not contain "QR" or
        // "Qr" makes them unusable. For one-dimensional classes, an absent type keeps the default.
        if (twoDimensional) {
            c.barcodeType = BarcodeType::QRCode;
            if (t && t->find("QR") == std::string::npos && t->find("Qr") == std::string::npos)
                return "BarCodeType = " + *t;
        } else if (t) {
            if (SameText(*t, "bcInt2of5"))
                c.barcodeType = BarcodeType::Interleaved2of5;
            else if (SameText(*t, "bcCode128"))
                c.barcodeType = BarcodeType::Code128;
            else if (SameText(*t, "bcEAN_13") || SameText(*t, "bcEAN13"))
                c.barcodeType = BarcodeType::EAN13;
            else
                return "BarCodeType = " + *t;
        }
        // Only a static barcode takes Data; data-bound ones get their field in MapCommon.
        if (c.type == ComponentType::Barcode)
            if (auto d = p.Text("Data")) c.text = *d;
        if (auto h = p.Bool("PrintHumanReadable")) c.showText = *h;
        p.Ignore({"AlignBarCode", "AutoEncode", "AutoSizeFont", "BarColor", "CalcCheckDigit",
                  "mmBarWidth", "mmWideBarRatio", "BearerBars", "Orientation", "AddOnCode",
                  "QRCodeSettings.*", "PDF417Settings.*", "DataMatrixSettings.*", "ModuleSize"});
        return {};
    }

    // Empty when the component prints; otherwise why it cannot.
    std::string MapSubReport(const Object& o, Props& p, Component& c) {
        if (auto b = p.Ident("PrintBehavior"); b && !SameText(*b, "pbChild"))
            p.Bad("PrintBehavior", *p.Get("PrintBehavior"));
        p.Ignore({"NewPrintJob", "TraverseAllData", "ExpandAll", "ResetPageNo", "OutlineSettings.*",
                  "KeepTogether", "ParentPrinterSetup", "PrintBehavior", "Caption"});
        // Only the first TppChildReport is used; every other child is skipped.
        const Object* child = nullptr;
        for (const Object& ch : o.children) {
            if (ch.Is("TppChildReport") && child == nullptr)
                child = &ch;
            else
                SkipObject(ch);
        }
        if (child == nullptr) return "sem o relatório filho";
        Props cp(*child, *this);
        auto pipeline = PipelineOf(cp);
        cp.Ignore({"PrinterSetup.*", "Template.*", "Units", "Version", "AutoStop", "UserName",
                   "PassSetting", "OutlineSettings.*", "TextSearchSettings.*", "BeforePrint",
                   "Columns", "ColumnPositions", "Tag", "Description"});
        // The child's leftovers are reported before the pipeline test, so they are listed even
        // when the sub-report is then skipped.
        cp.Finish();
        if (!pipeline) return "sem pipeline";
        Section s;
        s.pipeline = *pipeline;
        // Mapped as a non-main section, so the child keeps no page header or footer.
        MapSection(*child, s, false);
        c.subReport = Owned<Section>(std::move(s));
        return {};
    }

    // Component and group references by the names the stream gave them.
    void ResolveReferences(Layout& l) {
        // Names not found stay as written. This runs after mapping because a reference may name a
        // component that comes later in the stream.
        auto rename = [](const std::map<std::string, std::string>& names, std::string& ref) {
            if (ref.empty()) return;
            auto it = names.find(LowerCase(ref));
            if (it != names.end()) ref = it->second;
        };
        l.ForEachComponent([&](Component& c) {
            rename(componentNames_, c.shiftRelativeTo);
            rename(groupNames_, c.resetGroup);
        });
        // A data component bound to its own section's pipeline reads the section's record.
        ClearOwnPipeline(l.main);
    }

    // Recurses with each sub-report's own pipeline, so a component is compared with the section
    // that holds it.
    static void ClearOwnPipeline(Section& s) {
        ForEachBand(s, [&](BandType, Band& b) {
            for (Component& c : b.components) {
                if (SameText(c.pipeline, s.pipeline)) c.pipeline.clear();
                if (c.subReport) ClearOwnPipeline(*c.subReport);
            }
        });
    }

    // Descriptions in the order first seen; keys_ holds their lowercased keys.
    std::vector<std::string> skipped_;
    std::set<std::string> keys_;
    // Numbers skipped objects so their keys never collide.
    int anonymous_ = 0;
    double unitMm_ = 0;  // the report's units in millimetres, for plain lengths; 0 unknown
    std::map<std::string, std::string> pipelines_;       // component name -> user name
    std::map<std::string, std::string> componentNames_;  // stream name -> layout name
    // Group stream name to layout name, lowercased.
    std::map<std::string, std::string> groupNames_;
    // Every layout name given so far, lowercased, shared by components and groups.
    std::set<std::string> names_;
};

void Props::Bad(std::string_view name, const Value& v) {
    // The key is class plus property, so the same bad property on several objects of one class is
    // listed once, with the first value seen.
    m_.Skip("property:" + o_.className + "." + std::string(name),
            "propriedade " + o_.className + "." + std::string(name) + " = " + v.Describe());
}

// Only properties neither read nor ignored before the call are reported, and neutral values are
// dropped silently.
void Props::Finish() {
    for (size_t i = 0; i < o_.properties.size(); ++i) {
        if (used_[i] || Neutral(o_.properties[i].value)) continue;
        Bad(o_.properties[i].name, o_.properties[i].value);
    }
}

}  // namespace

bool IsDelphiLayout(std::string_view stored) { return delphi::IsComponentStream(stored); }

// Parse errors come back as ELayoutError with the same message, so callers catch one type for both
// parsing and mapping.
DelphiLayout ReadDelphiLayout(std::string_view stored) {
    delphi::Object root;
    try {
        root = delphi::ReadComponentStream(stored);
    } catch (const delphi::EStreamError& e) { throw ELayoutError(e.what()); }
    return MapDelphiLayout(root);
}

// A fresh Mapper per call, so names, units and skip keys never carry over between layouts.
DelphiLayout MapDelphiLayout(const delphi::Object& root) { return Mapper().Run(root); }

}  // namespace qv::report
