#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/exception.h"

namespace qv {
namespace {

TEST(Encoding, Latin1RoundTripsAccents) {
    std::string utf8 = "Ação São Paulo ÿ";
    std::string latin1 = Utf8ToLatin1(utf8);
    EXPECT_EQ(latin1, "A\xE7\xE3o S\xE3o Paulo \xFF");
    EXPECT_EQ(Latin1ToUtf8(latin1), utf8);
}

TEST(Encoding, CharacterOutsideTheSetIsAnErrorOrQuestionMark) {
    EXPECT_THROW(Utf8ToLatin1("preço €"), EEncodingError);
    EXPECT_EQ(Utf8ToLatin1("preço €", Unmappable::Replace), "pre\xE7o ?");
    // Windows-1252 has the euro sign but not the check mark.
    EXPECT_EQ(Utf8ToCp1252("€ ✓"), "\x80 ?");
    EXPECT_THROW(Utf8ToCp1252("✓", Unmappable::Throw), EEncodingError);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x96"), "€–");
}

TEST(Encoding, LengthCountsCharactersAndSurvivesBadBytes) {
    EXPECT_EQ(Utf8Length("ação"), 4u);
    EXPECT_EQ(Utf8Length("\xE7\xE3"), 2u);  // stray Latin-1 bytes count one each
    EXPECT_FALSE(IsValidUtf8("\xE7\xE3o"));
    EXPECT_EQ(AnyToUtf8("a\xE7\xE3o"), "ação");
    EXPECT_EQ(AnyToUtf8("ação"), "ação");
}

}  // namespace
}  // namespace qv

TEST(Encoding, CaseMappingPairsEachCapitalWithItsSmallLetter) {
    struct Pair {
        char32_t upper, lower;
    };
    // ASCII, Latin-1 (Ç/ç, Ã/ã), Ÿ/ÿ across the blocks, and both parities of Latin Extended-A.
    for (Pair p : {Pair{U'A', U'a'}, Pair{U'Ç', U'ç'}, Pair{U'Ã', U'ã'}, Pair{U'Ÿ', U'ÿ'},
                   Pair{U'Ā', U'ā'}, Pair{U'Ĺ', U'ĺ'}, Pair{U'Ž', U'ž'}, Pair{U'Ŋ', U'ŋ'}}) {
        EXPECT_EQ(qv::UpperCodePoint(p.lower), p.upper) << static_cast<uint32_t>(p.lower);
        EXPECT_EQ(qv::UpperCodePoint(p.upper), p.upper) << static_cast<uint32_t>(p.upper);
        EXPECT_EQ(qv::LowerCodePoint(p.upper), p.lower) << static_cast<uint32_t>(p.upper);
        EXPECT_EQ(qv::LowerCodePoint(p.lower), p.lower) << static_cast<uint32_t>(p.lower);
    }
    // Signs that only look like letters keep their code point.
    for (char32_t c : {U'×', U'÷', U'ß', U'1', U'_'}) {
        EXPECT_EQ(qv::UpperCodePoint(c), c);
        EXPECT_EQ(qv::LowerCodePoint(c), c);
    }
}
