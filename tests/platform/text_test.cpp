#include "platform/text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv {
namespace {

using namespace std::string_literals;

TEST(Text, TrimDropsControlCharactersAndSpacesOnly) {
    struct Case {
        std::string in, both, left, right;
    } cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\x01x\x1f", "x", "x\x1f", "\x01x"},
        {"\0a\0"s, "a", "a\0"s, "\0a"s},
        // No byte of a UTF-8 character is <= ' ': accented text keeps its ends.
        {"\tação\r\n", "ação", "ação\r\n", "\tação"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both) << c.in;
        EXPECT_EQ(TrimLeft(c.in), c.left) << c.in;
        EXPECT_EQ(TrimRight(c.in), c.right) << c.in;
    }
}

TEST(Text, ComparesAsciiLettersWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of CompareText(a, b); SameText when 0
    } cases[] = {
        {"CD_PRODUTO", "cd_produto", 0},
        {"", "", 0},
        {"abc", "ABD", -1},
        {"ab", "AB_", -1},
        {"b", "A", 1},
        {"_", "a", 1},  // letters compare as capitals, which sort before '_'
        {"ação", "AçãO", 0},
        {"ÉPOCA", "época", -1},  // letters outside ASCII keep their case
        {"z", "á", -1},
    };
    for (const auto& c : cases) {
        int got = CompareText(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(SameText(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
    // Strings with embedded NULs compare whole.
    EXPECT_FALSE(SameText("a\0x"s, "a\0y"s));
    EXPECT_EQ(UpperCase("campo_ação 1"), "CAMPO_AçãO 1");
    EXPECT_EQ(LowerCase("CAMPO_AÇÃO 1"), "campo_aÇÃo 1");
    EXPECT_TRUE(StartsText("Select * from T", "SELECT"));
    EXPECT_FALSE(StartsText("SEL", "SELECT"));
    EXPECT_TRUE(EndsText("arquivo.PDF", ".pdf"));
    EXPECT_FALSE(EndsText("pdf", ".pdf"));
}

TEST(Text, TextLessKeysAMapByNameWithoutCase) {
    std::map<std::string, int, TextLess> m{{"Valor", 1}, {"codigo", 2}};
    EXPECT_FALSE(m.emplace("VALOR", 3).second);
    EXPECT_EQ(m.find(std::string_view("CODIGO"))->second, 2);
    EXPECT_EQ(m.begin()->first, "codigo");
}

TEST(Text, ReplacesEveryOccurrenceWithoutOverlap) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* exact;
        const char* ignoring_case;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c", "a+b+c"},
        {"aaaa", "aa", "b", "bb", "bb"},
        {"aaa", "aa", "a", "aa", "aa"},  // the replacement is not searched again
        {"x", "", "y", "x", "x"},
        {"", "a", "b", "", ""},
        {"Rua :NOME, :nome", ":nome", "'A'", "Rua :NOME, 'A'", "Rua 'A', 'A'"},
        {"ÁGUA água", "água", "x", "ÁGUA x", "ÁGUA x"},
        {"ab", "abc", "x", "ab", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.exact) << c.text;
        EXPECT_EQ(ReplaceAllText(c.text, c.from, c.to), c.ignoring_case) << c.text;
    }
}

}  // namespace
}  // namespace qv
