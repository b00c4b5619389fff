#include "platform/format.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace qv {
namespace {

// Saturday 5 March 2022, 14:07:09.045
const TDateTime kSample = EncodeDateTime(2022, 3, 5, 14, 7, 9, 45);

TEST(FormatDateTime, PatternLetters) {
    struct Case {
        const char* pattern;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"d/m/yy", kSample, "5/3/22"},
        {"dd/mm/yyyy", kSample, "05/03/2022"},
        {"ddd dddd", kSample, "sáb sábado"},
        {"mmm mmmm", kSample, "mar março"},
        {"MMMM", EncodeDate(2022, 2, 1), "fevereiro"},
        {"h:n:s.z", kSample, "14:7:9.45"},
        {"hh:nn:ss.zzz", kSample, "14:07:09.045"},
        {"hh:mm", kSample, "14:07"},  // m right after an hour is minutes
        {"dd/mm hh:mm", kSample, "05/03 14:07"},
        {"hh:nn am/pm", kSample, "02:07 pm"},
        {"h:nn AM/PM", EncodeDateTime(2022, 3, 5, 0, 30, 0), "12:30 AM"},
        {"h a/p", EncodeDateTime(2022, 3, 5, 11, 0, 0), "11 a"},
        {"'dia' d \"de\" mmmm", kSample, "dia 5 de março"},
        {"yyyymmdd_hhnnss", kSample, "20220305_140709"},
        {"ddddd t", kSample, "05/03/2022 14:07"},
        {"tt", kSample, "14:07:09"},
        {"dddddd", kSample, "sábado, 5 de março de 2022"},
        {"c", kSample, "05/03/2022 14:07:09"},
        {"c", EncodeDate(2022, 3, 5), "05/03/2022"},
        {"dddd", EncodeDate(2023, 1, 1), "domingo"},
        {"dddd", EncodeDate(2023, 1, 3), "terça-feira"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(FormatDateTime, ShortcutsFollowTheSettings) {
    EXPECT_EQ(DateToStr(kSample), "05/03/2022");
    EXPECT_EQ(TimeToStr(kSample), "14:07:09");
    EXPECT_EQ(DateTimeToStr(kSample), "05/03/2022 14:07:09");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2022, 12, 31)), "31/12/2022");  // midnight: no time
    EXPECT_EQ(TimeToStr(0), "00:00:00");
}

TEST(StrToDateTime, AcceptsPtBrText) {
    SetClockForTesting([] { return EncodeDateTime(2026, 6, 15, 10, 0, 0); });
    struct Case {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"05/03/2022", EncodeDate(2022, 3, 5)}, {" 5/3/2022 ", EncodeDate(2022, 3, 5)},
        {"5/3", EncodeDate(2026, 3, 5)},     // no year: this year
        {"5/3/22", EncodeDate(2022, 3, 5)},  // two-digit year in the 50-year window
        {"5/3/80", EncodeDate(1980, 3, 5)},     {"29/02/2024", EncodeDate(2024, 2, 29)},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToDate(c.text), c.expected) << c.text;

    EXPECT_DOUBLE_EQ(StrToTime("14:07"), EncodeTime(14, 7, 0));
    EXPECT_DOUBLE_EQ(StrToTime("14:07:09"), EncodeTime(14, 7, 9));
    EXPECT_DOUBLE_EQ(StrToTime("2:07 PM"), EncodeTime(14, 7, 0));
    EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), EncodeTime(0, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2022 14:07:09"), kSample - EncodeTime(0, 0, 0, 45));
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2022"), EncodeDate(2022, 3, 5));
    SetClockForTesting(nullptr);
}

TEST(StrToDateTime, RejectsWithPtBrMessage) {
    for (const char* bad :
         {"", "31/02/2022", "2022-03-05", "05/03/2022x", "5", "05.03.2022", "1/1/2022/1"}) {
        TDateTime v;
        EXPECT_FALSE(TryStrToDate(bad, v)) << bad;
    }
    for (const char* bad : {"24:00", "10:60", "13:00 PM", "10", "10:00:00:00"}) {
        TDateTime v;
        EXPECT_FALSE(TryStrToTime(bad, v)) << bad;
    }
    try {
        StrToDate("31/02/2022");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31/02/2022' não é uma data válida");
    }
    EXPECT_THROW(StrToTime("x"), EConvertError);
    EXPECT_THROW(StrToDateTime("05/03/2022 25:00"), EConvertError);
}

TEST(FloatToStr, GeneralFormat) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1,5"},
        {-1234.25, "-1234,25"},
        {1.0 / 3, "0,333333333333333"},
        {0.1 + 0.2, "0,3"},
        {100000000000000, "100000000000000"},  // 15 integer digits: still fixed
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {999999999999999.9, "1E15"},  // rounds up into 16 digits
        {0.00001, "0,00001"},
        {0.000012345, "0,000012345"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1,5E-7"},
        {1.5e300, "1,5E300"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST(StrToFloat, DecimalCommaOnly) {
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -1234,25 "), -1234.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E3"), 1500);
    EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("7"), 7);
    for (const char* bad : {"", "1.5", "1.000,5", "1,5E", "abc", "1,5x", "-", "1e999"}) {
        double v;
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    }
    try {
        StrToFloat("1.5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.5' não é um valor de ponto flutuante válido");
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(StrToInt, DecimalAndHexWithinRange) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"12", true, 12},
        {"  -12", true, -12},
        {"12 ", false, 0},  // a trailing blank is refused, a leading one is not
        {"+7", true, 7},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"x1F", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$", false, 0},
        {"0x", false, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"1.0", false, 0},
        {"abc", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    struct Case32 {
        const char* text;
        bool ok;
        int32_t value;
    } cases32[] = {
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
        {"$FFFFFFFF", true, -1},         {"$100000000", false, 0},         {" 7", true, 7},
    };
    for (const auto& c : cases32) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt32(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    EXPECT_THROW(StrToInt("abc"), EConvertError);
    EXPECT_EQ(StrToIntDef("abc", 2), 2);
    EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(CurrToStr, FourDecimalsGeneralForm) {
    EXPECT_EQ(CurrToStr(1.5), "1,5");
    EXPECT_EQ(CurrToStr(-1234567.1234), "-1234567,1234");
    EXPECT_EQ(CurrToStr(2.00005), "2,0001");  // half away from zero at the fourth place
    EXPECT_EQ(CurrToStr(10), "10");
}

}  // namespace
}  // namespace qv
