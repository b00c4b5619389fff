/*
 * Validates a finished Layout and throws ELayoutError at the first limit it breaks, with a place
 * path built from the JSON keys. CheckLayout runs in a fixed order: the page geometry, then the
 * printer's copies, then the main section, then the check that the per-page fixed parts leave room
 * for the body. The section walk recurses through bands, groups, components and nested sub-report
 * sections, counting depth from 1. Every length is first rounded through S, so the verdict matches
 * what the stored form holds after a round trip.
 */
#include "reports/layout_check.h"

#include <cmath>
#include <vector>

#include "platform/format.h"
#include "reports/layout_json.h"

namespace qv::report {

namespace {

// Every check except the multi-part fixed-height one reports through here, so all messages share
// one prefix with the place and the reason.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ELayoutError("leiaute inválido em " + path + ": " + what);
}

// Written so that NaN fails as well.
bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A value as stored.
double S(double v) { return RoundToMicrometre(v); }

// Rounds before comparing, so a value that rounds into ±kMaxLength passes. NaN and infinities stay
// non-finite after rounding and fail in Within.
void CheckLength(double v, const std::string& path) {
    if (!Within(S(v), -kMaxLength, kMaxLength)) Fail(path, "medida fora do intervalo aceito");
}

void CheckSection(const Section& s, const std::string& path, int depth);

// The path gains the component's name in parentheses, as in "main.detail.components[2] (DBVALOR)",
// and each property key is appended to that. A font size must round above 0: 0.0004 rounds to 0
// and fails. Any component that carries a section has it checked one level deeper, whatever its
// type.
void CheckComponent(const Component& c, const std::string& at, int depth) {
    std::string path = at + " (" + c.name + ")";
    CheckLength(c.left, path + ".left");
    CheckLength(c.top, path + ".top");
    CheckLength(c.width, path + ".width");
    CheckLength(c.height, path + ".height");
    if (S(c.width) < 0 || S(c.height) < 0) Fail(path, "largura e altura não podem ser negativas");
    if (!Within(S(c.font.size), 0, kMaxFontSize) || S(c.font.size) == 0)
        Fail(path + ".font.size", "tamanho de fonte fora do intervalo");
    CheckLength(c.penWidth, path + ".penWidth");
    if (c.type == ComponentType::SubReport && !c.subReport)
        Fail(path, "sub-relatório sem \"subReport\"");
    if (c.subReport) CheckSection(*c.subReport, path + ".subReport", depth + 1);
}

// Components get the band's depth unchanged; only sub-report sections add a level.
void CheckBand(const Band& b, const std::string& path, int depth) {
    CheckLength(b.height, path + ".height");
    if (S(b.height) < 0) Fail(path + ".height", "altura negativa");
    for (size_t i = 0; i < b.components.size(); ++i)
        CheckComponent(b.components[i], path + ".components[" + std::to_string(i) + "]", depth);
}

// Depth is tested on entry. With main at 1, a chain of 16 sections passes and the 17th fails. A
// group with an empty break field fails before its bands are checked.
void CheckSection(const Section& s, const std::string& path, int depth) {
    if (depth > kMaxSubReportDepth) Fail(path, SubReportDepthMessage());
    if (s.title) CheckBand(*s.title, path + ".title", depth);
    if (s.pageHeader) CheckBand(*s.pageHeader, path + ".pageHeader", depth);
    for (size_t i = 0; i < s.groups.size(); ++i) {
        std::string g = path + ".groups[" + std::to_string(i) + "]";
        if (s.groups[i].field.empty()) Fail(g, "grupo sem \"field\"");
        CheckBand(s.groups[i].header, g + ".header", depth);
        CheckBand(s.groups[i].footer, g + ".footer", depth);
    }
    CheckBand(s.detail, path + ".detail", depth);
    if (s.pageFooter) CheckBand(*s.pageFooter, path + ".pageFooter", depth);
    if (s.summary) CheckBand(*s.summary, path + ".summary", depth);
}

// Paper under kMinPaperSize in either direction fails first. The margin test works on a copy whose
// paper sizes are rounded, so PageHeight and PageWidth see stored values. Each pair of opposite
// margins must leave more than zero.
void CheckPage(const PageSetup& pg) {
    CheckLength(pg.paperWidth, "page.width");
    CheckLength(pg.paperHeight, "page.height");
    CheckLength(pg.marginTop, "page.margins.top");
    CheckLength(pg.marginBottom, "page.margins.bottom");
    CheckLength(pg.marginLeft, "page.margins.left");
    CheckLength(pg.marginRight, "page.margins.right");
    if (S(pg.paperWidth) < kMinPaperSize || S(pg.paperHeight) < kMinPaperSize)
        Fail("page", "papel menor que " + MmText(kMinPaperSize) + " mm");
    PageSetup stored = pg;
    stored.paperWidth = S(pg.paperWidth);
    stored.paperHeight = S(pg.paperHeight);
    if (S(pg.marginTop) + S(pg.marginBottom) >= stored.PageHeight() ||
        S(pg.marginLeft) + S(pg.marginRight) >= stored.PageWidth())
        Fail("page", "as margens não deixam área para imprimir");
}

// "a", "a e b", "a, b e c".
std::string Listed(const std::vector<std::string>& items) {
    // Puts ", " before every item except the last, which gets " e " instead. An empty list gives
    // an empty string.
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " e " : ", ";
        out += items[i];
    }
    return out;
}

// The parts of the main section that every page prints must leave room for the bands: a page
// that cannot hold any of a band would be followed by another just like it, without end.
void CheckFixedPartsFit(const Layout& l) {
    // Only a visible page header or footer of positive height counts. Group headers count when
    // visible and reprinted on each page. Example: page height 297, margins 10 + 10, header 20 and
    // footer 15 leave 242 mm, which passes.
    const PageSetup& pg = l.page;
    const Section& s = l.main;
    std::vector<std::string> parts;
    double fixed = 0;
    if (s.pageHeader && s.pageHeader->visible && S(s.pageHeader->height) > 0) {
        parts.push_back("o cabeçalho de página de " + MmText(s.pageHeader->height) + " mm");
        fixed += S(s.pageHeader->height);
    }
    if (s.pageFooter && s.pageFooter->visible && S(s.pageFooter->height) > 0) {
        parts.push_back("o rodapé de página de " + MmText(s.pageFooter->height) + " mm");
        fixed += S(s.pageFooter->height);
    }
    double repeated = 0;
    for (const Group& g : s.groups)
        if (g.reprintHeader && g.header.visible) repeated += S(g.header.height);
    if (repeated > 0) {
        parts.push_back("os cabeçalhos de grupo repetidos em cada página, de " + MmText(repeated) +
                        " mm");
        fixed += repeated;
    }
    double margins = S(pg.marginTop) + S(pg.marginBottom);
    double height = S(pg.PageHeight());
    double room = height - margins - fixed;
    if (room >= kMinBodyHeight) return;
    std::string rest = " não deixam espaço para imprimir numa página de " + MmText(height) +
                       " mm de altura (é preciso sobrar ao menos " + MmText(kMinBodyHeight) +
                       " mm)";
    // With no counted parts, the margins alone are blamed.
    if (parts.empty())
        Fail("page", "as margens superior e inferior, de " + MmText(margins) + " mm," + rest);
    // Thrown directly rather than through Fail, because the message names several places instead
    // of one path.
    throw ELayoutError("leiaute inválido: " + Listed(parts) + ", mais as margens de " +
                       MmText(margins) + " mm," + rest);
}

}  // namespace

std::string SubReportDepthMessage() { return "sub-relatórios aninhados demais"; }

// Rounds to hundredths before formatting: 3.14159 becomes 314.159, rounds to 314, and prints as
// 3.14.
std::string MmText(double mm) { return FloatToStr(std::round(mm * 100) / 100); }

// The fit check comes last because it relies on page and band heights that the earlier checks have
// already bounded.
void CheckLayout(const Layout& layout) {
    CheckPage(layout.page);
    // Any count outside kMinCopies..kMaxCopies fails, including a 0 stored for an unconvertible
    // value.
    if (layout.printer.copies < kMinCopies || layout.printer.copies > kMaxCopies)
        Fail("printer.copies", "esperado um inteiro de " + std::to_string(kMinCopies) + " a " +
                                   std::to_string(kMaxCopies));
    CheckSection(layout.main, "main", 1);
    CheckFixedPartsFit(layout);
}

}  // namespace qv::report
