#pragma once
// A laid-out report: its pages as lists of drawing operations in points (origin at the top
// left of the page, y downwards), ready for a renderer. Texts whose value depends on the
// number of pages ("Página 3 de 12") are kept as deferred texts and completed when the page
// is drawn, once every page is known: the layout runs once, the drawing second.
//
// Operations are small and their texts live in one buffer per page, so a report of a
// hundred thousand records stays within a few tens of megabytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/layout.h"

namespace qv::report {

enum class OpType : uint8_t {
    Text,          // one line of text: x at its start, y at its baseline
    DeferredText,  // page-count text in a box: x, y top left, w, h
    Line,          // from (x, y) to (x + w, y + h)
    Rect,          // box x, y, w, h
    RoundRect,
    Ellipse,
    Image,  // box x, y, w, h; index into Document::images
};

enum OpFlags : uint8_t {
    kUnderline = 1,
    kStrikeout = 2,
    kFallback = 4,  // text with a character the font lacks: drawn through Pango
    kFill = 8,
    kStroke = 16,
};

struct Op {
    OpType type = OpType::Text;
    uint8_t flags = 0;
    uint8_t align = 0;      // TextAlign of a deferred text
    uint8_t penStyle = 0;   // PenStyle
    uint16_t font = 0;      // index into Document::fonts
    uint16_t variable = 0;  // SystemVariableType of a deferred text
    float x = 0, y = 0, w = 0, h = 0;
    float penWidth = 0;
    uint32_t color = 0;              // text or pen colour
    uint32_t fillColor = 0;          // shapes
    uint32_t begin = 0, length = 0;  // text in Page::text; image index in begin
};

struct Page {
    double width = 0, height = 0;  // points
    int number = 1;                // the page number printed ("Página 3"), after resets
    int setIndex = 0;              // which run of numbered pages it belongs to
    std::vector<Op> ops;
    std::string text;

    std::string_view TextOf(const Op& op) const { return {text.data() + op.begin, op.length}; }
};

// A decoded picture, 8-bit RGBA rows; `encoded` keeps the JPEG bytes it came from, if any, so
// the PDF can embed them as they are.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string jpeg;
};

struct Document {
    std::string title;
    std::vector<Page> pages;
    std::vector<Font> fonts;  // by Op::font
    std::vector<std::shared_ptr<const Picture>> images;
    std::vector<int> setPageCounts;  // pages in each numbered run, by Page::setIndex

    uint16_t FontIndex(const Font& f);
    // The text of a deferred operation on a page.
    std::string DeferredText(const Page& page, const Op& op) const;
};

}  // namespace qv::report
