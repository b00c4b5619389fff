/*
 * Converts the report layout model to and from JSON text, and picks the reader for a stored
 * layout. Writing builds an ordered JSON tree. Page and printer setup are written in full.
 * Sections, bands and components write their fixed keys plus only the values that differ from a
 * freshly built object. WriteLayout then puts the format tag and version in front. Reading parses
 * the text, and a fresh Reader walks it strictly: every object's keys go through one lambda, and
 * every error is an ELayoutError naming a dotted path. ReadStoredLayout tries this format first,
 * then the Delphi component stream, and otherwise refuses the bytes.
 */
#include "reports/layout_json.h"

#include <glib.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "reports/layout_check.h"
#include "reports/layout_delphi.h"

namespace qv::report {

namespace {

using J = nlohmann::ordered_json;

// ---- enumeration names ----

template <class E>
struct EnumNames;

// Specializes EnumNames for one enum with a function-local static table, built on first use.
// NameOf (writing) and Reader::Enum (reading) use the same table, so the names written are exactly
// the names accepted.
#define QV_ENUM_NAMES(E, ...)                                                   \
    template <>                                                                 \
    struct EnumNames<E> {                                                       \
        static const std::vector<std::pair<E, const char*>>& All() {            \
            static const std::vector<std::pair<E, const char*>> v{__VA_ARGS__}; \
            return v;                                                           \
        }                                                                       \
    }

// These strings are the values stored in the JSON text. Renaming one makes stored layouts that
// carry the old name fail to read with "valor desconhecido".
QV_ENUM_NAMES(ComponentType, {ComponentType::Label, "label"}, {ComponentType::DBText, "dbText"},
              {ComponentType::Memo, "memo"}, {ComponentType::DBMemo, "dbMemo"},
              {ComponentType::Calc, "calc"}, {ComponentType::SystemVariable, "systemVariable"},
              {ComponentType::Line, "line"}, {ComponentType::Shape, "shape"},
              {ComponentType::Image, "image"}, {ComponentType::DBImage, "dbImage"},
              {ComponentType::Barcode, "barcode"}, {ComponentType::DBBarcode, "dbBarcode"},
              {ComponentType::SubReport, "subReport"});
QV_ENUM_NAMES(TextAlign, {TextAlign::Left, "left"}, {TextAlign::Center, "center"},
              {TextAlign::Right, "right"}, {TextAlign::Justify, "justify"});
QV_ENUM_NAMES(CalcType, {CalcType::Sum, "sum"}, {CalcType::Count, "count"}, {CalcType::Min, "min"},
              {CalcType::Max, "max"}, {CalcType::Average, "average"});
QV_ENUM_NAMES(ResetScope, {ResetScope::Report, "report"}, {ResetScope::Page, "page"},
              {ResetScope::Group, "group"});
QV_ENUM_NAMES(SystemVariableType, {SystemVariableType::Date, "date"},
              {SystemVariableType::Time, "time"}, {SystemVariableType::DateTime, "dateTime"},
              {SystemVariableType::PageNumber, "pageNumber"},
              {SystemVariableType::PageCount, "pageCount"},
              {SystemVariableType::PageSetDesc, "pageSetDesc"},
              {SystemVariableType::PageNoDesc, "pageNoDesc"});
QV_ENUM_NAMES(LinePosition, {LinePosition::Top, "top"}, {LinePosition::Bottom, "bottom"},
              {LinePosition::Left, "left"}, {LinePosition::Right, "right"});
QV_ENUM_NAMES(PenStyle, {PenStyle::Solid, "solid"}, {PenStyle::Dash, "dash"},
              {PenStyle::Dot, "dot"});
QV_ENUM_NAMES(ShapeType, {ShapeType::Rectangle, "rectangle"}, {ShapeType::RoundRect, "roundRect"},
              {ShapeType::Ellipse, "ellipse"});
QV_ENUM_NAMES(BarcodeType, {BarcodeType::Interleaved2of5, "interleaved2of5"},
              {BarcodeType::Code128, "code128"}, {BarcodeType::EAN13, "ean13"},
              {BarcodeType::QRCode, "qrCode"});
QV_ENUM_NAMES(Orientation, {Orientation::Portrait, "portrait"},
              {Orientation::Landscape, "landscape"});
QV_ENUM_NAMES(Duplex, {Duplex::None, "none"}, {Duplex::LongEdge, "longEdge"},
              {Duplex::ShortEdge, "shortEdge"});
QV_ENUM_NAMES(Device, {Device::Printer, "printer"}, {Device::Pdf, "pdf"});

// Linear search of the table. A value missing from it writes "?", which Enum then refuses on read.
template <class E>
const char* NameOf(E e) {
    for (auto& [v, n] : EnumNames<E>::All())
        if (v == e) return n;
    return "?";
}

// Lengths are kept to the micrometre so the text stays short and stable across round trips.
double Rounded(double v) { return RoundToMicrometre(v); }

// Keeps only the low 24 bits as six upper-case hex digits, so the top byte is dropped; 0x00FF8000
// gives "#FF8000". The buffer is exactly '#', six digits and the terminator.
std::string ColorText(uint32_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// GLib allocates the encoded text, so it is copied into the result before g_free.
std::string Base64(const std::string& bytes) {
    gchar* s = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string r(s);
    g_free(s);
    return r;
}

// ---- writing: every value that differs from a fresh object's ----

J WriteFont(const Font& f) {
    // A default-constructed Font, built once, that each field is compared against.
    static const Font d;
    J j;
    j["name"] = f.name;
    j["size"] = Rounded(f.size);
    if (f.bold != d.bold) j["bold"] = f.bold;
    if (f.italic != d.italic) j["italic"] = f.italic;
    if (f.underline != d.underline) j["underline"] = f.underline;
    if (f.strikeout != d.strikeout) j["strikeout"] = f.strikeout;
    if (f.color != d.color) j["color"] = ColorText(f.color);
    return j;
}

J WriteSection(const Section& s);

// Type, name and geometry are always written. Type-specific enums (calcType, resetScope, variable,
// linePosition, shapeType, barcodeType) are written for their type even at their default. Every
// other field appears only when non-empty or different from a default Component, and ReadComponent
// restores omitted keys from the same defaults.
J WriteComponent(const Component& c) {
    static const Component d;
    J j;
    j["type"] = NameOf(c.type);
    j["name"] = c.name;
    j["left"] = Rounded(c.left);
    j["top"] = Rounded(c.top);
    j["width"] = Rounded(c.width);
    j["height"] = Rounded(c.height);
    if (c.visible != d.visible) j["visible"] = c.visible;
    if (!c.text.empty()) j["text"] = c.text;
    // The font is kept only for text components and barcodes. A non-default font on any other type
    // is not written, so it reads back as the default.
    if (c.IsText() || c.type == ComponentType::Barcode || c.type == ComponentType::DBBarcode)
        if (c.font != d.font) j["font"] = WriteFont(c.font);
    if (c.alignment != d.alignment) j["alignment"] = NameOf(c.alignment);
    if (c.wordWrap != d.wordWrap) j["wordWrap"] = c.wordWrap;
    if (c.transparent != d.transparent) j["transparent"] = c.transparent;
    if (c.backColor != d.backColor) j["backColor"] = ColorText(c.backColor);
    if (!c.displayFormat.empty()) j["displayFormat"] = c.displayFormat;
    if (c.blankWhenZero != d.blankWhenZero) j["blankWhenZero"] = c.blankWhenZero;
    if (!c.pipeline.empty()) j["pipeline"] = c.pipeline;
    if (!c.field.empty()) j["field"] = c.field;
    if (c.type == ComponentType::Calc) {
        j["calcType"] = NameOf(c.calcType);
        j["resetScope"] = NameOf(c.resetScope);
        if (!c.resetGroup.empty()) j["resetGroup"] = c.resetGroup;
    }
    if (c.type == ComponentType::SystemVariable) j["variable"] = NameOf(c.variable);
    if (c.type == ComponentType::Line) j["linePosition"] = NameOf(c.linePosition);
    if (c.type == ComponentType::Shape) j["shapeType"] = NameOf(c.shapeType);
    // Pen settings are written only for lines and shapes; on any other type they are dropped.
    if (c.type == ComponentType::Line || c.type == ComponentType::Shape) {
        if (c.penWidth != d.penWidth) j["penWidth"] = Rounded(c.penWidth);
        if (c.penColor != d.penColor) j["penColor"] = ColorText(c.penColor);
        if (c.penStyle != d.penStyle) j["penStyle"] = NameOf(c.penStyle);
    }
    if (c.filled != d.filled) j["filled"] = c.filled;
    if (c.fillColor != d.fillColor) j["fillColor"] = ColorText(c.fillColor);
    if (!c.imageFile.empty()) j["imageFile"] = c.imageFile;
    if (!c.imageData.empty()) j["imageData"] = Base64(c.imageData);
    if (c.stretchImage != d.stretchImage) j["stretchImage"] = c.stretchImage;
    if (c.keepAspect != d.keepAspect) j["keepAspect"] = c.keepAspect;
    if (c.centerImage != d.centerImage) j["centerImage"] = c.centerImage;
    if (c.type == ComponentType::Barcode || c.type == ComponentType::DBBarcode)
        j["barcodeType"] = NameOf(c.barcodeType);
    if (c.showText != d.showText) j["showText"] = c.showText;
    if (!c.shiftRelativeTo.empty()) j["shiftRelativeTo"] = c.shiftRelativeTo;
    if (c.shiftWithParent != d.shiftWithParent) j["shiftWithParent"] = c.shiftWithParent;
    if (c.stretchWithParent != d.stretchWithParent) j["stretchWithParent"] = c.stretchWithParent;
    if (c.parentWidth != d.parentWidth) j["parentWidth"] = c.parentWidth;
    // A sub-report is written by recursing into WriteSection. Its depth is bounded only when
    // reading (ReadSection).
    if (c.subReport) j["subReport"] = WriteSection(*c.subReport);
    return j;
}

// Height and the components list are always written. visible is written only when false and
// newPage only when true.
J WriteBand(const Band& b) {
    J j;
    j["height"] = Rounded(b.height);
    if (!b.visible) j["visible"] = false;
    if (b.newPage) j["newPage"] = true;
    // The list is written even when empty, so every band carries a "components" key.
    J comps = J::array();
    for (const Component& c : b.components) comps.push_back(WriteComponent(c));
    j["components"] = std::move(comps);
    return j;
}

// Pipeline and detail are always written, optional bands only when present, and "groups" only when
// there is at least one. Because ordered_json keeps insertion order, keys come out in the order
// title, pageHeader, groups, detail, pageFooter, summary.
J WriteSection(const Section& s) {
    J j;
    j["pipeline"] = s.pipeline;
    if (s.title) j["title"] = WriteBand(*s.title);
    if (s.pageHeader) j["pageHeader"] = WriteBand(*s.pageHeader);
    if (!s.groups.empty()) {
        J gs = J::array();
        for (const Group& g : s.groups) {
            J jg;
            jg["name"] = g.name;
            jg["field"] = g.field;
            if (g.newPage) jg["newPage"] = true;
            if (g.reprintHeader) jg["reprintHeader"] = true;
            if (g.resetPageNumber) jg["resetPageNumber"] = true;
            jg["header"] = WriteBand(g.header);
            jg["footer"] = WriteBand(g.footer);
            gs.push_back(std::move(jg));
        }
        j["groups"] = std::move(gs);
    }
    j["detail"] = WriteBand(s.detail);
    if (s.pageFooter) j["pageFooter"] = WriteBand(*s.pageFooter);
    if (s.summary) j["summary"] = WriteBand(*s.summary);
    return j;
}

// ---- reading: strict, every error names where it is ----

class Reader {
public:
    // The document itself; the places inside it are named from its keys ("main.detail").
    static constexpr const char* kRoot = "leiaute";

    // Every reader error passes through here, e.g. "leiaute inválido em main.detail.components[2]
    // (lblTotal).font.size: esperado um número".
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ELayoutError("leiaute inválido em " + path + ": " + what);
    }

    // Returns its argument, so the check can be used inline. Keys relies on it to refuse
    // non-objects before iterating.
    const J& Object(const J& j, const std::string& path) const {
        if (!j.is_object()) Fail(path, "esperado um objeto");
        return j;
    }

    // Refuses non-numbers, and any value that is not finite.
    double Number(const J& j, const std::string& path) const {
        if (!j.is_number()) Fail(path, "esperado um número");
        double v = j.get<double>();
        if (!std::isfinite(v)) Fail(path, "número inválido");
        return v;
    }
    // Its range is checked with the rest of the layout (layout_check.h).
    double Length(const J& j, const std::string& path) const { return Number(j, path); }
    // Only JSON true or false is accepted; 0, 1 and "true" are refused.
    bool Bool(const J& j, const std::string& path) const {
        if (!j.is_boolean()) Fail(path, "esperado true ou false");
        return j.get<bool>();
    }
    // Refuses any non-string, including null.
    std::string Text(const J& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, "esperado um texto");
        return j.get<std::string>();
    }
    // An integer of the range `int` holds; a larger one reads as `outside`, which the checks
    // of the layout refuse.
    int Integer(const J& j, const std::string& path, int outside) const {
        // A number written with a fraction or exponent is not an integer here, so 2.0 is refused.
        // nlohmann keeps non-negative integers as unsigned, hence the separate branch. For
        // example, 3000000000 exceeds INT_MAX and returns `outside`.
        if (!j.is_number_integer()) Fail(path, "esperado um número inteiro");
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            return u > static_cast<uint64_t>(INT_MAX) ? outside : static_cast<int>(u);
        }
        auto v = j.get<int64_t>();
        return v < INT_MIN || v > INT_MAX ? outside : static_cast<int>(v);
    }
    // Accepts seven characters: '#' and six hex digits. %n must report six characters consumed, so
    // "#FF80G0" fails because the scan stops after "FF80" (n is 4). "#FF8000" gives 0xFF8000.
    uint32_t Color(const J& j, const std::string& path) const {
        std::string t = Text(j, path);
        unsigned v = 0;
        int n = 0;
        if (t.size() != 7 || t[0] != '#' || std::sscanf(t.c_str() + 1, "%6x%n", &v, &n) != 1 ||
            n != 6)
            Fail(path, "esperada uma cor #RRGGBB");
        return v;
    }
    // Matches the text against the shared name table. On a miss it reports every accepted name,
    // e.g. for PenStyle "aceitos: solid, dash, dot". Fail never returns, so no value is needed
    // after it.
    template <class E>
    E Enum(const J& j, const std::string& path) const {
        std::string t = Text(j, path);
        std::string allowed;
        for (auto& [v, n] : EnumNames<E>::All()) {
            if (t == n) return v;
            allowed += (allowed.empty() ? "" : ", ") + std::string(n);
        }
        Fail(path, "valor \"" + t + "\" desconhecido (aceitos: " + allowed + ")");
    }
    // The alphabet is checked before decoding because g_base64_decode reports no errors. Line
    // breaks are allowed so wrapped base64 also reads.
    std::string Bytes64(const J& j, const std::string& path) const {
        std::string t = Text(j, path);
        for (char ch : t)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '/' ||
                  ch == '=' || ch == '\n' || ch == '\r'))
                Fail(path, "dados base64 inválidos");
        gsize n = 0;
        guchar* d = g_base64_decode(t.c_str(), &n);
        std::string r(reinterpret_cast<const char*>(d), n);
        g_free(d);
        return r;
    }

    // Runs `each(key, value)` for every key; `each` returns false for a key it does not know.
    template <class F>
    void Keys(const J& j, const std::string& path, F&& each) const {
        // Keys are visited in document order. A child's path is the bare key under the root
        // ("main") and parent.key below it ("main.detail"). An unknown key fails at the parent's
        // path.
        Object(j, path);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!each(it.key(), it.value(), path == kRoot ? it.key() : path + "." + it.key()))
                Fail(path, "chave desconhecida \"" + it.key() + "\"");
    }

    // Starts from a default Font, so keys WriteFont omitted keep their defaults.
    Font ReadFont(const J& j, const std::string& path) const {
        Font f;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "name")
                f.name = Text(v, p);
            else if (k == "size")
                f.size = Number(v, p);
            else if (k == "bold")
                f.bold = Bool(v, p);
            else if (k == "italic")
                f.italic = Bool(v, p);
            else if (k == "underline")
                f.underline = Bool(v, p);
            else if (k == "strikeout")
                f.strikeout = Bool(v, p);
            else if (k == "color")
                f.color = Color(v, p);
            else
                return false;
            return true;
        });
        return f;
    }

    // Sets up the component's error path before any other check. The name is appended when it is a
    // string, so a later error reads like "main.detail.components[0] (lblTitulo).left".
    Component ReadComponent(const J& j, const std::string& at) const {
        Component c;
        Object(j, at);
        std::string path = at;
        if (auto n = j.find("name"); n != j.end() && n->is_string())
            path += " (" + n->get<std::string>() + ")";
        // "type" is the one required key, checked before the walk. It may appear anywhere in the
        // object because each key only sets its own field.
        if (j.find("type") == j.end()) Fail(path, "falta a chave \"type\"");
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "type")
                c.type = Enum<ComponentType>(v, p);
            else if (k == "name")
                c.name = Text(v, p);
            else if (k == "left")
                c.left = Length(v, p);
            else if (k == "top")
                c.top = Length(v, p);
            else if (k == "width")
                c.width = Length(v, p);
            else if (k == "height")
                c.height = Length(v, p);
            else if (k == "visible")
                c.visible = Bool(v, p);
            else if (k == "text")
                c.text = Text(v, p);
            else if (k == "font")
                c.font = ReadFont(v, p);
            else if (k == "alignment")
                c.alignment = Enum<TextAlign>(v, p);
            else if (k == "wordWrap")
                c.wordWrap = Bool(v, p);
            else if (k == "transparent")
                c.transparent = Bool(v, p);
            else if (k == "backColor")
                c.backColor = Color(v, p);
            else if (k == "displayFormat")
                c.displayFormat = Text(v, p);
            else if (k == "blankWhenZero")
                c.blankWhenZero = Bool(v, p);
            else if (k == "pipeline")
                c.pipeline = Text(v, p);
            else if (k == "field")
                c.field = Text(v, p);
            else if (k == "calcType")
                c.calcType = Enum<CalcType>(v, p);
            else if (k == "resetScope")
                c.resetScope = Enum<ResetScope>(v, p);
            else if (k == "resetGroup")
                c.resetGroup = Text(v, p);
            else if (k == "variable")
                c.variable = Enum<SystemVariableType>(v, p);
            else if (k == "linePosition")
                c.linePosition = Enum<LinePosition>(v, p);
            else if (k == "penWidth")
                c.penWidth = Length(v, p);
            else if (k == "penColor")
                c.penColor = Color(v, p);
            else if (k == "penStyle")
                c.penStyle = Enum<PenStyle>(v, p);
            else if (k == "shapeType")
                c.shapeType = Enum<ShapeType>(v, p);
            else if (k == "filled")
                c.filled = Bool(v, p);
            else if (k == "fillColor")
                c.fillColor = Color(v, p);
            else if (k == "imageFile")
                c.imageFile = Text(v, p);
            else if (k == "imageData")
                c.imageData = Bytes64(v, p);
            else if (k == "stretchImage")
                c.stretchImage = Bool(v, p);
            else if (k == "keepAspect")
                c.keepAspect = Bool(v, p);
            else if (k == "centerImage")
                c.centerImage = Bool(v, p);
            else if (k == "barcodeType")
                c.barcodeType = Enum<BarcodeType>(v, p);
            else if (k == "showText")
                c.showText = Bool(v, p);
            else if (k == "shiftRelativeTo")
                c.shiftRelativeTo = Text(v, p);
            else if (k == "shiftWithParent")
                c.shiftWithParent = Bool(v, p);
            else if (k == "stretchWithParent")
                c.stretchWithParent = Bool(v, p);
            else if (k == "parentWidth")
                c.parentWidth = Bool(v, p);
            else if (k == "subReport")
                c.subReport = Owned<Section>(ReadSection(v, p));
            else
                return false;
            return true;
        });
        return c;
    }

    // Each component's path carries its index, e.g. "main.detail.components[3]". Absent keys keep
    // Band's defaults.
    Band ReadBand(const J& j, const std::string& path) const {
        Band b;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "height")
                b.height = Length(v, p);
            else if (k == "visible")
                b.visible = Bool(v, p);
            else if (k == "newPage")
                b.newPage = Bool(v, p);
            else if (k == "components") {
                if (!v.is_array()) Fail(p, "esperada uma lista");
                for (size_t i = 0; i < v.size(); ++i)
                    b.components.push_back(ReadComponent(v[i], p + "[" + std::to_string(i) + "]"));
            } else
                return false;
            return true;
        });
        return b;
    }

    // A group whose header or footer is absent gets a default-constructed Band for it.
    Group ReadGroup(const J& j, const std::string& path) const {
        Group g;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "name")
                g.name = Text(v, p);
            else if (k == "field")
                g.field = Text(v, p);
            else if (k == "newPage")
                g.newPage = Bool(v, p);
            else if (k == "reprintHeader")
                g.reprintHeader = Bool(v, p);
            else if (k == "resetPageNumber")
                g.resetPageNumber = Bool(v, p);
            else if (k == "header")
                g.header = ReadBand(v, p);
            else if (k == "footer")
                g.footer = ReadBand(v, p);
            else
                return false;
            return true;
        });
        return g;
    }

    // Counts nesting from the main section (depth 1) down through sub-reports. Each level is one
    // C++ stack frame of ReadSection, so deep input fails here instead of exhausting the stack.
    Section ReadSection(const J& j, const std::string& path) const {
        // Bounds the reader's own recursion, before the layout exists to be checked.
        if (++depth_ > kMaxSubReportDepth) Fail(path, SubReportDepthMessage());
        Section s;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "pipeline")
                s.pipeline = Text(v, p);
            else if (k == "title")
                s.title = ReadBand(v, p);
            else if (k == "pageHeader")
                s.pageHeader = ReadBand(v, p);
            else if (k == "groups") {
                if (!v.is_array()) Fail(p, "esperada uma lista");
                for (size_t i = 0; i < v.size(); ++i)
                    s.groups.push_back(ReadGroup(v[i], p + "[" + std::to_string(i) + "]"));
            } else if (k == "detail")
                s.detail = ReadBand(v, p);
            else if (k == "pageFooter")
                s.pageFooter = ReadBand(v, p);
            else if (k == "summary")
                s.summary = ReadBand(v, p);
            else
                return false;
            return true;
        });
        // Restored on normal return only. After a throw the count is not restored, but ReadLayout
        // builds a new Reader for each call, so that count is discarded.
        --depth_;
        return s;
    }

    // The JSON key "paper" fills paperName. Margins are a nested object walked with their own
    // Keys, so an error path reads e.g. "page.margins.left".
    PageSetup ReadPage(const J& j, const std::string& path) const {
        PageSetup pg;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "paper")
                pg.paperName = Text(v, p);
            else if (k == "width")
                pg.paperWidth = Length(v, p);
            else if (k == "height")
                pg.paperHeight = Length(v, p);
            else if (k == "orientation")
                pg.orientation = Enum<Orientation>(v, p);
            else if (k == "margins") {
                Keys(v, p, [&](const std::string& mk, const J& mv, const std::string& mp) {
                    if (mk == "top")
                        pg.marginTop = Length(mv, mp);
                    else if (mk == "bottom")
                        pg.marginBottom = Length(mv, mp);
                    else if (mk == "left")
                        pg.marginLeft = Length(mv, mp);
                    else if (mk == "right")
                        pg.marginRight = Length(mv, mp);
                    else
                        return false;
                    return true;
                });
            } else
                return false;
            return true;
        });
        return pg;
    }

    // Absent keys keep PrinterSetup's defaults.
    PrinterSetup ReadPrinter(const J& j, const std::string& path) const {
        PrinterSetup pr;
        Keys(j, path, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "device")
                pr.device = Enum<Device>(v, p);
            else if (k == "printerName")
                pr.printerName = Text(v, p);
            else if (k == "fileName")
                pr.fileName = Text(v, p);
            else if (k == "copies")
                pr.copies = Integer(v, p, 0);
            else if (k == "duplex")
                pr.duplex = Enum<Duplex>(v, p);
            else if (k == "showPrintDialog")
                pr.showPrintDialog = Bool(v, p);
            else if (k == "showCancelDialog")
                pr.showCancelDialog = Bool(v, p);
            else if (k == "documentName")
                pr.documentName = Text(v, p);
            else
                return false;
            return true;
        });
        return pr;
    }

    // The format tag and "main" are required; version, name, page and printer are optional. A
    // wrong tag fails at once. The version must be an integer from 1 to kLayoutFormatVersion.
    // Range checks on the finished layout are left to CheckLayout at the end.
    Layout ReadDocument(const J& j) const {
        Layout l;
        bool tagged = false;
        bool hasMain = false;
        Keys(j, kRoot, [&](const std::string& k, const J& v, const std::string& p) {
            if (k == "format") {
                if (Text(v, p) != kLayoutFormatTag) Fail(p, "formato desconhecido");
                tagged = true;
            } else if (k == "version") {
                if (!v.is_number_integer() || v.get<int64_t>() < 1 ||
                    v.get<int64_t>() > kLayoutFormatVersion)
                    Fail(p, "versão " + v.dump() + " não suportada (este programa lê até a " +
                                std::to_string(kLayoutFormatVersion) + ")");
            } else if (k == "name")
                l.name = Text(v, p);
            else if (k == "page")
                l.page = ReadPage(v, p);
            else if (k == "printer")
                l.printer = ReadPrinter(v, p);
            else if (k == "main") {
                l.main = ReadSection(v, p);
                hasMain = true;
            } else
                return false;
            return true;
        });
        if (!tagged) Fail(kRoot, "falta a marca de formato");
        if (!hasMain) Fail(kRoot, "falta a seção \"main\"");
        // Runs only after the whole tree has been read, so the per-key reading above checks types
        // and names, not value ranges.
        CheckLayout(l);
        return l;
    }

private:
    // Mutable so that the const reading methods can count section depth.
    mutable int depth_ = 0;
};

// Drops a UTF-8 byte order mark and leading spaces, tabs and line breaks. This lets
// IsOurLayoutFormat compare the first real bytes.
std::string_view SkipLeading(std::string_view s) {
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n'))
        s.remove_prefix(1);
    return s;
}

}  // namespace

// Page and printer setup are written in full. Only fileName and documentName are left out when
// empty. Sections follow through WriteSection.
std::string WriteLayout(const Layout& layout) {
    J doc;
    doc["name"] = layout.name;
    J page;
    page["paper"] = layout.page.paperName;
    page["width"] = Rounded(layout.page.paperWidth);
    page["height"] = Rounded(layout.page.paperHeight);
    page["orientation"] = NameOf(layout.page.orientation);
    page["margins"] = J{{"top", Rounded(layout.page.marginTop)},
                        {"bottom", Rounded(layout.page.marginBottom)},
                        {"left", Rounded(layout.page.marginLeft)},
                        {"right", Rounded(layout.page.marginRight)}};
    doc["page"] = std::move(page);
    const PrinterSetup& pr = layout.printer;
    J printer;
    printer["device"] = NameOf(pr.device);
    printer["printerName"] = pr.printerName;
    if (!pr.fileName.empty()) printer["fileName"] = pr.fileName;
    printer["copies"] = pr.copies;
    printer["duplex"] = NameOf(pr.duplex);
    printer["showPrintDialog"] = pr.showPrintDialog;
    printer["showCancelDialog"] = pr.showCancelDialog;
    if (!pr.documentName.empty()) printer["documentName"] = pr.documentName;
    doc["printer"] = std::move(printer);
    doc["main"] = WriteSection(layout.main);

    // The tag and version on the first line, then the layout's keys, one document.
    std::string body = doc.dump(2, ' ', false, J::error_handler_t::strict);
    std::string head = std::string("{\"format\": \"") + kLayoutFormatTag +
                       "\", \"version\": " + std::to_string(kLayoutFormatVersion) + ",";
    // The indented dump starts with "{" followed by a line break. Dropping that brace and
    // prefixing the head gives a first line like {"format": "TAG", "version": N, followed by the
    // "name" key. The trailing comma is valid because "name" is always set.
    return head + body.substr(1) + "\n";
}

// Compares bytes exactly as WriteLayout's head writes them. A JSON layout whose "format" key is
// not first, or has other spacing, is not recognised here, although ReadLayout itself would accept
// it.
bool IsOurLayoutFormat(std::string_view stored) {
    std::string_view s = SkipLeading(stored);
    std::string tag = std::string("{\"format\": \"") + kLayoutFormatTag + "\"";
    return s.substr(0, tag.size()) == tag;
}

// Parse errors become ELayoutError with the library's message. Errors from the reader already are
// ELayoutError.
Layout ReadLayout(std::string_view stored) {
    J j;
    try {
        j = J::parse(stored.begin(), stored.end());
    } catch (const nlohmann::json::exception& e) {
        throw ELayoutError(std::string("leiaute com JSON inválido: ") + e.what());
    }
    return Reader().ReadDocument(j);
}

// Checks this format first, then the Delphi stream. `skipped` may be null and is filled only for a
// Delphi layout; for this format it is left as it was.
Layout ReadStoredLayout(std::string_view stored, std::vector<std::string>* skipped) {
    if (IsOurLayoutFormat(stored)) return ReadLayout(stored);
    if (IsDelphiLayout(stored)) {
        DelphiLayout d = ReadDelphiLayout(stored);
        if (skipped) *skipped = std::move(d.skipped);
        return std::move(d.layout);
    }
    // Shows the first 16 bytes with each byte outside printable ASCII as '.'. For example, a BOM
    // followed by "abc" shows as "...abc".
    std::string start;
    for (char ch : stored.substr(0, 16))
        start += (static_cast<unsigned char>(ch) >= 32 && static_cast<unsigned char>(ch) < 127)
                     ? ch
                     : '.';
    throw ELayoutError("formato de leiaute não reconhecido (começa com \"" + start + "\")");
}

}  // namespace qv::report
