#include "reports/fonts.h"

#include <pango/pangocairo.h>

#include "reports/layout_json.h"

namespace qv::report {

char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int n = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (n < 0 || i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += n + 1;
    return cp;
}

FontFace::FontFace(PangoContext* context, const Font& font) : font_(font), context_(context) {
    desc_ = pango_font_description_new();
    pango_font_description_set_family(desc_, font.name.c_str());
    pango_font_description_set_size(desc_, static_cast<gint>(font.size * PANGO_SCALE + 0.5));
    pango_font_description_set_weight(desc_, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc_, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_ = pango_context_load_font(context, desc_);
    if (pango_font_ == nullptr || !PANGO_IS_CAIRO_FONT(pango_font_)) {
        if (pango_font_) g_object_unref(pango_font_);
        pango_font_description_free(desc_);
        throw ELayoutError("fonte \"" + font.name + "\" não encontrada no sistema");
    }
    scaled_ = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pango_font_));
    if (scaled_ == nullptr || cairo_scaled_font_status(scaled_) != CAIRO_STATUS_SUCCESS) {
        g_object_unref(pango_font_);
        pango_font_description_free(desc_);
        throw ELayoutError("fonte \"" + font.name + "\" não pôde ser carregada");
    }
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(scaled_, &fe);
    ascent_ = fe.ascent;
    descent_ = fe.descent;
    PangoFontMetrics* m = pango_font_get_metrics(pango_font_, nullptr);
    underline_pos_ = -pango_font_metrics_get_underline_position(m) / double(PANGO_SCALE);
    underline_thickness_ = pango_font_metrics_get_underline_thickness(m) / double(PANGO_SCALE);
    strike_pos_ = pango_font_metrics_get_strikethrough_position(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    if (underline_thickness_ <= 0) underline_thickness_ = font.size / 14.0;
}

FontFace::~FontFace() {
    if (fallback_layout_) g_object_unref(fallback_layout_);
    g_object_unref(pango_font_);
    pango_font_description_free(desc_);
}

FontFace::GlyphInfo FontFace::Load(char32_t cp) const {
    GlyphInfo gi;
    gi.known = true;
    char utf8[8];
    int n = g_unichar_to_utf8(static_cast<gunichar>(cp), utf8);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled_, 0, 0, utf8, n, &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
        gi.glyph = static_cast<uint32_t>(glyphs[0].index);
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(scaled_, glyphs, 1, &te);
        gi.advance = static_cast<float>(te.x_advance);
    }
    cairo_glyph_free(glyphs);
    return gi;
}

const FontFace::GlyphInfo& FontFace::Lookup(char32_t cp) const {
    if (cp < latin_.size()) {
        GlyphInfo& g = latin_[cp];
        if (!g.known) g = Load(cp);
        return g;
    }
    auto it = other_.find(cp);
    if (it == other_.end()) it = other_.emplace(cp, Load(cp)).first;
    return it->second;
}

bool FontFace::Covers(std::string_view utf8) const {
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x20 && Lookup(cp).glyph == 0) return false;
    }
    return true;
}

double FontFace::Width(std::string_view utf8) const {
    double w = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        const GlyphInfo& g = Lookup(cp);
        if (g.glyph == 0 && cp >= 0x20) {
            // A character this font lacks: the whole text goes through Pango's fallback.
            if (!fallback_layout_) {
                fallback_layout_ = pango_layout_new(context_);
                pango_layout_set_font_description(fallback_layout_, desc_);
            }
            pango_layout_set_text(fallback_layout_, utf8.data(), static_cast<int>(utf8.size()));
            PangoRectangle logical;
            pango_layout_get_extents(fallback_layout_, nullptr, &logical);
            return logical.width / double(PANGO_SCALE);
        }
        w += g.advance;
    }
    return w;
}

double FontFace::AppendGlyphs(std::string_view utf8, double x, double y,
                              std::vector<cairo_glyph_t>& out) const {
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        const GlyphInfo& g = Lookup(cp);
        if (cp >= 0x20) out.push_back(cairo_glyph_t{g.glyph, x, y});
        x += g.advance;
    }
    return x;
}

FontCache::FontCache() {
    // The thread's font map; our own context at 72 units an inch, so sizes are in points, and
    // without hinted metrics, so widths do not depend on a device.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    context_ = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context_, 72.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
}

FontCache::~FontCache() {
    faces_.clear();
    g_object_unref(context_);
}

const FontFace& FontCache::Get(const Font& font) {
    auto key = std::make_tuple(font.name, font.size, font.bold, font.italic);
    auto it = faces_.find(key);
    if (it == faces_.end())
        it = faces_.emplace(key, std::make_unique<FontFace>(context_, font)).first;
    return *it->second;
}

std::vector<std::string> WrapText(const FontFace& face, std::string_view text, double width,
                                  std::vector<bool>* paragraphEnds) {
    std::vector<std::string> lines;
    auto endParagraph = [&] {
        if (!paragraphEnds) return;
        paragraphEnds->resize(lines.size(), false);
        if (!lines.empty()) paragraphEnds->back() = true;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        // One paragraph: words are added while they fit.
        std::string line;
        double lineWidth = 0;
        size_t i = 0;
        if (para.empty()) lines.emplace_back();
        while (i < para.size()) {
            size_t wordEnd = para.find(' ', i);
            if (wordEnd == std::string_view::npos) wordEnd = para.size();
            std::string_view word = para.substr(i, wordEnd - i);
            double ww = face.Width(word);
            double sep = line.empty() ? 0 : face.Advance(' ');
            if (!line.empty() && lineWidth + sep + ww > width + 1e-6) {
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0;
                sep = 0;
            }
            if (line.empty() && ww > width + 1e-6) {
                // A word wider than the line: as many characters as fit, at least one.
                size_t k = 0;
                while (k < word.size()) {
                    std::string piece;
                    double pw = 0;
                    while (k < word.size()) {
                        size_t next = k;
                        char32_t cp = NextCodePoint(word, next);
                        double a = face.Advance(cp);
                        if (!piece.empty() && pw + a > width + 1e-6) break;
                        piece.append(word.substr(k, next - k));
                        pw += a;
                        k = next;
                    }
                    if (k < word.size())
                        lines.push_back(std::move(piece));
                    else {
                        line = std::move(piece);
                        lineWidth = pw;
                    }
                }
            } else {
                if (!line.empty()) line += ' ';
                line.append(word);
                lineWidth += sep + ww;
            }
            i = wordEnd;
            while (i < para.size() && para[i] == ' ') ++i;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        endParagraph();
        if (end == std::string_view::npos) break;
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (start == text.size()) break;
    }
    return lines;
}

}  // namespace qv::report
