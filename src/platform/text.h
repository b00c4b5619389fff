#pragma once
// Text helpers every layer shares: trimming, comparing and replacing without regard to case.
// Names (of fields, parameters, classes, settings) and SQL text are compared here; letters
// outside ASCII are left as they are, so "É" and "é" differ. Folding accented letters is a
// matter for user text and lives with the routines that need it (platform/encoding.h).
#include <string>
#include <string_view>

namespace qv {

// The platform's trim: every character up to and including ' ' (spaces, tabs, line breaks
// and other control characters) goes from the ends; UTF-8 multi-byte characters never do.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters only; other bytes are copied unchanged.
char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Equality and order without regard to ASCII case; CompareText returns <0, 0 or >0.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view text, std::string_view prefix);
bool EndsText(std::string_view text, std::string_view suffix);

// Orders a map or set by name without regard to case (look-ups may pass a string_view).
struct TextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

// Every occurrence of `from`, left to right and without overlap, replaced by `to`; an empty
// `from` leaves the text as it is. ReplaceAllText matches without regard to ASCII case.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);

}  // namespace qv
