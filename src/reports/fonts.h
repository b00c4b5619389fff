#pragma once
// Fonts for measuring and drawing report text, in points. A font is found through fontconfig
// by Pango ("Arial", "Times New Roman" and "Courier New" resolve to their metric-compatible
// Liberation fonts), and used through its cairo scaled font.
//
// Text is laid out the way the ERP's designer shows it: one glyph per character at its
// nominal advance, no kerning, no ligatures. A character's glyph and advance are looked up
// once per font and kept. Text with a character the font lacks is measured and drawn through
// Pango instead, which finds another font for it (fallback text).
//
// A FontCache and its faces belong to one thread (the report run's).
#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "reports/layout.h"

namespace qv::report {

// Decodes the next code point of UTF-8 text at `i` and moves past it; malformed bytes read as
// U+FFFD one byte at a time.
char32_t NextCodePoint(std::string_view s, size_t& i);

class FontFace {
public:
    FontFace(PangoContext* context, const Font& font);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const Font& font() const { return font_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineHeight() const { return ascent_ + descent_; }
    double underlinePosition() const { return underline_pos_; }  // below the baseline
    double underlineThickness() const { return underline_thickness_; }
    double strikethroughPosition() const { return strike_pos_; }  // above the baseline

    // True when every character of the text has a glyph in this font.
    bool Covers(std::string_view utf8) const;
    // Width of one line of text at the nominal advances (fallback text: through Pango).
    double Width(std::string_view utf8) const;
    double Advance(char32_t cp) const { return Lookup(cp).advance; }
    // Appends the glyphs of covered text, starting at (x, baseline y); returns the end x.
    double AppendGlyphs(std::string_view utf8, double x, double y,
                        std::vector<cairo_glyph_t>& out) const;

    cairo_scaled_font_t* scaledFont() const { return scaled_; }
    const PangoFontDescription* description() const { return desc_; }

private:
    struct GlyphInfo {
        uint32_t glyph = 0;
        float advance = 0;
        bool known = false;
    };
    const GlyphInfo& Lookup(char32_t cp) const;
    GlyphInfo Load(char32_t cp) const;

    Font font_;
    PangoContext* context_;  // not owned
    PangoFontDescription* desc_ = nullptr;
    PangoFont* pango_font_ = nullptr;
    cairo_scaled_font_t* scaled_ = nullptr;  // owned by pango_font_
    double ascent_ = 0, descent_ = 0;
    double underline_pos_ = 0, underline_thickness_ = 0, strike_pos_ = 0;
    // Latin scripts in a table, the rest in a map; filled as characters are met.
    mutable std::array<GlyphInfo, 0x250> latin_{};
    mutable std::unordered_map<char32_t, GlyphInfo> other_;
    mutable PangoLayout* fallback_layout_ = nullptr;
};

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face of a font (family, size, bold, italic; colour and lines do not matter).
    const FontFace& Get(const Font& font);
    PangoContext* context() const { return context_; }

private:
    PangoContext* context_ = nullptr;
    std::map<std::tuple<std::string, double, bool, bool>, std::unique_ptr<FontFace>> faces_;
};

// Breaks text into lines no wider than `width` points: at line feeds (CR LF, LF, CR), then
// at blanks; a word wider than the line is broken between characters. Trailing blanks of a
// broken line are dropped. `paragraphEnds`, when given, tells for each line whether it ends
// its paragraph (justified text leaves those lines as they are).
std::vector<std::string> WrapText(const FontFace& face, std::string_view text, double width,
                                  std::vector<bool>* paragraphEnds = nullptr);

}  // namespace qv::report
