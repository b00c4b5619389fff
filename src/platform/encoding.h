#pragma once
// Internal text is UTF-8. These convert at the edges: ISO 8859-1 is the database character
// set, Windows-1252 the code page of the ERP's Windows machines that read our text files.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class Unmappable {
    Throw,    // raise EEncodingError naming the character
    Replace,  // write '?'
};

std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToLatin1(std::string_view utf8, Unmappable mode = Unmappable::Throw);

std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8, Unmappable mode = Unmappable::Replace);

bool IsValidUtf8(std::string_view text);
// Text read from a file that may be UTF-8 or a single-byte code page: valid UTF-8 stays,
// anything else is read as Windows-1252 (a superset of ISO 8859-1 in its printable range).
std::string AnyToUtf8(std::string_view bytes);

// Decodes one code point at pos (advancing it); invalid bytes read as U+FFFD, one byte each.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
// Number of code points (characters) in valid or invalid UTF-8.
size_t Utf8Length(std::string_view utf8);

// Case mapping of the letters Portuguese and Western European text uses (ASCII, Latin-1 and
// Latin Extended-A); any other code point maps to itself. Case-insensitive comparisons fold
// both sides through one of them.
char32_t UpperCodePoint(char32_t c);
char32_t LowerCodePoint(char32_t c);

}  // namespace qv
