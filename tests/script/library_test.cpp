// Standard library routines and classes, with the pt-BR formats.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "script_test_util.h"
#include "support/temp_dir.h"

namespace qv::script::test {
namespace {

struct ExprCase {
    const char* expr;
    const char* expected;
};

class Routines : public ::testing::TestWithParam<ExprCase> {};

// Each case is wrapped into a whole program of the form begin Write(expr); end. Write puts its
// arguments back to back with no separator. For example, IntToStr(-5), StrToInt(' 12') prints "-5"
// then "12", which gives "-512".
TEST_P(Routines, WriteExpectedText) {
    const ExprCase& c = GetParam();
    RunResult r = RunScript(std::string("begin Write(") + c.expr + "); end.");
    // A refused expression stops its case here, so the output check never runs against empty
    // output. The message shows the expression and the compiler error.
    ASSERT_TRUE(r.compiled) << c.expr << ": " << r.error;
    // An empty error means the run finished without raising.
    EXPECT_EQ(r.error, "") << c.expr;
    EXPECT_EQ(r.output, c.expected) << c.expr;
}

// The expected texts use pt-BR formats: a comma for the decimal point, a dot between thousands and
// dd/mm/yyyy dates. Write without a width prints a Double in the long exponent form with a leading
// space, as in " 3.0000000000000000E+000". FloatToStr gives the short form, as in "1E20". Write
// prints Booleans as TRUE/FALSE, while BoolToStr(True) gives "-1". Round sends halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text routines count characters, not
// bytes: Copy('coração', 5, 2) is "çã" and Length is 7.
const ExprCase kRoutines[] = {
    // conversions
    {"IntToStr(-5), StrToInt(' 12'), ' ', IntToStr(-5) + StrToInt(' 12')", "-512 7"},
    {"StrToIntDef('x', 7), StrToIntDef('$1F', 0)", "731"},
    {"FloatToStr(0.1 + 0.2), ' ', FloatToStr(1e20), ' ', FloatToStr(-1.5e-7)", "0,3 1E20 -1,5E-7"},
    {"StrToFloat('1,5') * 2, ' ', StrToFloatDef('1.5', -1)",
     " 3.0000000000000000E+000 -1.0000000000000000E+000"},
    {"CurrToStr(1.5), ' ', CurrToStr(2), ' ', CurrToStr(1.23456)", "1,5 2 1,2346"},
    {"FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('0.000', -0.5)",
     "1.234.567,89 -0,500"},
    {"Format('%5.1f|%-4s|%3d|%.3d|%x|%s', [3.14159, 'ab', 7, 7, 255, True])",
     "  3,1|ab  |  7|007|FF|True"},
    {"Format('%d%%; %n', [5, 1234.5])", "5%; 1.234,50"},
    {"BoolToStr(True), BoolToStr(False), BoolToStr(True, True)", "-10True"},
    // text
    {"Copy('abcdef', 2, 3), Copy('abc', 0, 2), Copy('abc', 3, 10), '|', Copy('abc', 5, 1), '|'",
     "bcdabc||"},
    {"Copy('coração', 5, 2), Pos('ç', 'coração'), Length('coração')", "çã57"},
    {"Pos('lo', 'hello world'), Pos('', 'abc'), Pos('z', 'abc')", "400"},
    {"'[' + Trim('  a b  ') + '][' + TrimLeft('  a ') + '][' + TrimRight(' a  ') + ']'",
     "[a b][a ][ a]"},
    {"UpperCase('ação'), LowerCase('ÁbC'), AnsiUpperCase('ação'), AnsiLowerCase('ÁÉÇ'), "
     "UpCase('x')",
     "AçãOÁbcAÇÃOáéçX"},
    {"AnsiUpperCase('łódź ÿ'), AnsiLowerCase('ŁÓDŹ Ÿ')", "ŁÓDŹ Ÿłódź ÿ"},
    {"CompareText('abc', 'ABC'), CompareText('b', 'a') > 0, CompareStr('a', 'b') < 0, "
     "SameText('Abc', 'aBC')",
     "0TRUETRUETRUE"},
    {"StringReplace('aAa', 'a', 'b', [rfReplaceAll]), StringReplace('aAa', 'a', 'b', "
     "[rfReplaceAll, rfIgnoreCase]), "
     "StringReplace('aAa', 'a', 'b', [])",
     "bAbbbbbAa"},
    {"StringOfChar('-', 3), QuotedStr('d''a'), Chr(65), Ord('A'), Ord('ç')", "---'d''a'A65231"},
    // math
    {"Round(2.5), Round(3.5), Round(-2.5), ' ', Trunc(-2.7), ' ', Int(-2.7), ' ', Frac(2.75)",
     "24-2 -2 -2.0000000000000000E+000  7.5000000000000000E-001"},
    {"Abs(-3), ' ', Abs(-2.5), ' ', Sqr(3), ' ', Sqr(1.5), ' ', Sqrt(16), ' ', Power(2, 10)",
     "3  2.5000000000000000E+000 9  2.2500000000000000E+000  4.0000000000000000E+000  "
     "1.0240000000000000E+003"},
    {"Min(3, 5), Max(3, 5), ' ', Min(2.5, 1), ' ', Max(2.5, 1), ' ', Odd(3), Odd(4)",
     "35  1.0000000000000000E+000  2.5000000000000000E+000 TRUEFALSE"},
    {"(Random(10) >= 0) and (Random(10) < 10), ' ', Random < 1", "TRUE TRUE"},
    // dates
    {"DateToStr(EncodeDate(2024, 2, 29)), ' ', IsLeapYear(1900), IsLeapYear(2000)",
     "29/02/2024 FALSETRUE"},
    {"DaysInMonth(EncodeDate(2023, 2, 1)), DayOfWeek(EncodeDate(2024, 1, 7)), ' ', "
     "DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1))",
     "281 29/02/2024"},
    {"FormatDateTime('dd/mm/yyyy hh:nn', EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0)), ' ', "
     "TimeToStr(EncodeTime(1, 2, 3, 0))",
     "05/03/2024 14:07 01:02:03"},
    {"DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(8, 0, 1, 0)), ' ', "
     "DateTimeToStr(EncodeDate(2024, 3, 5))",
     "05/03/2024 08:00:01 05/03/2024"},
    {"StrToDate('05/03/2024') = EncodeDate(2024, 3, 5), StrToDateTime('05/03/2024 10:30:00') > "
     "StrToDate('05/03/2024'), "
     "' ', TimeToStr(StrToTime('10:30'))",
     "TRUETRUE 10:30:00"},
    // variants
    {"VarToStr(Null) + '|', VarIsNull(Null), VarIsEmpty(Unassigned), VarIsNull(Unassigned)",
     "|TRUETRUEFALSE"},
};

// Each entry of kRoutines becomes its own test instance under the Script prefix.
INSTANTIATE_TEST_SUITE_P(Script, Routines, ::testing::ValuesIn(kRoutines));

TEST(Routines, VarParametersOfLibraryRoutines) {
    // Delete(s, 2, 3) turns 'abcdef' into 'aef', and Insert('XY', s, 2) then makes 'aXYef'.
    // DecodeDate and DecodeTime fill their Word variables through var parameters. The 7
    // milliseconds are written unpadded, as ".7".
    RunResult r = RunScript(
        "var s: string; y, m, d, h, n, sec, ms: Word; begin s := 'abcdef'; Delete(s, 2, 3); "
        "Insert('XY', s, 2); "
        "DecodeDate(EncodeDate(2023, 12, 31), y, m, d); DecodeTime(EncodeTime(23, 59, 58, 7), h, "
        "n, sec, ms); "
        "WriteLn(s, ' ', y, '-', m, '-', d, ' ', h, ':', n, ':', sec, '.', ms); end.");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "aXYef 2023-12-31 23:59:58.7\n");
}

TEST(Routines, NowDateAndTimeFollowTheClock) {
    // Date, Time and Now all read this fixed instant, so the three texts in the output agree.
    SetClockForTesting([] { return EncodeDate(2025, 6, 15) + EncodeTime(9, 30, 0, 0); });
    RunResult r = RunScript(
        "begin Write(DateToStr(Date), ' ', TimeToStr(Time), ' ', DateTimeToStr(Now)); end.");
    // The fixed clock is cleared before the checks, so a failing expectation still does not leave
    // it in place for later tests.
    SetClockForTesting(nullptr);
    EXPECT_EQ(r.output, "15/06/2025 09:30:00 15/06/2025 09:30:00");
}

TEST(Routines, ConversionErrorsCarryThePlatformClassAndMessage) {
    // The first two errors are caught and their class names written. A date outside the month, 30
    // February, also raises EConvertError. The Format call has no handler, so it ends the run:
    // output stops after two lines, and the run's error holds the message.
    RunResult r = RunScript(
        "begin try StrToFloat('1.5x') except on E: EConvertError do WriteLn(E.ClassName) end; "
        "try EncodeDate(2023, 2, 30) except on E: Exception do WriteLn(E.ClassName) end; "
        "WriteLn(Format('%d', ['x'])); end.");
    EXPECT_EQ(r.output, "EConvertError\nEConvertError\n");
    EXPECT_NE(r.error.find("inválido"), std::string::npos) << r.error;
}

// The fuzzer runs scripts under a step limit with whatever paths it invents: then the file
// routines report failure and leave the file system alone.
TEST(Routines, FileRoutinesChangeNothingUnderAStepLimit) {
    qv::test::TempDir dir;
    std::string keep = dir.file("fica.txt");
    qv::test::WriteFile(keep, "x");
    Script s;
    std::string output;
    // Output is gathered through the callback, because this test drives Script directly rather
    // than through RunScript.
    s.SetOutput([&](const std::string& t) { output += t; });
    s.SetSource("begin WriteLn(Ord(DeleteFile('" + keep + "')), Ord(RenameFile('" + keep + "', '" +
                dir.file("outro.txt") + "')), Ord(ForceDirectories('" + dir.file("a\\b") +
                "')), Ord(CreateDir('" + dir.file("c") + "')), Ord(FileExists('" + keep +
                "'))); end.");
    // The step limit is set before Compile and Execute. Under it, DeleteFile, RenameFile,
    // ForceDirectories and CreateDir each return False. FileExists still reports the kept file,
    // which gives "00001".
    s.SetStepLimit(1000);
    ASSERT_TRUE(s.Compile()) << s.ErrorMsg();
    s.Execute();
    EXPECT_EQ(output, "00001\n");
    // The file keeps its content. The directory holds one entry, so no rename target or new
    // directory was created.
    EXPECT_EQ(qv::test::ReadFile(keep), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(StringList, AddSortFindAndDuplicates) {
    // After the three Adds, Insert(0, 'uva') and Delete(1), the list is uva, Abacaxi, caju. Sort
    // orders it as Abacaxi, caju, uva. IndexOf ignores case, so 'CAJU' is at 1, and a missing item
    // gives -1. With Sorted and dupIgnore, the second 'caju' is dropped and 'banana' goes into its
    // sorted place. With dupError, adding 'uva' again raises EStringListError.
    RunResult r = RunScript(
        "var L: TStringList; begin L := TStringList.Create; L.Add('pera'); L.Add('Abacaxi'); "
        "L.Add('caju'); "
        "L.Insert(0, 'uva'); L.Delete(1); L.Sort; WriteLn(L.CommaText, ' ', L.IndexOf('CAJU'), "
        "L.IndexOf('x')); "
        "L.Sorted := True; L.Duplicates := dupIgnore; L.Add('caju'); L.Add('banana'); "
        "WriteLn(L.CommaText); "
        "L.Duplicates := dupError; try L.Add('uva'); except on E: Exception do "
        "WriteLn(E.ClassName); end; "
        "L.Clear; WriteLn(L.Count); L.Free; end.");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "Abacaxi,caju,uva 1-1\nAbacaxi,banana,caju,uva\nEStringListError\n0\n");
}

TEST(StringList, TextCommaAndDelimitedForms) {
    // In CommaText, quotes keep spaces and a doubled quote becomes one quote. Two commas in a row
    // make an empty item, and an unquoted space splits 'f g' into two items. Writing CommaText
    // back quotes only items that need it. With StrictDelimiter, only ';' splits, so 'x y' stays
    // one item. Text accepts CR LF and lone LF, and reading Text back ends every line with CR LF,
    // the last one included.
    RunResult r = RunScript(
        "var L: TStringList; i: Integer; begin L := TStringList.Create;\n"
        "L.CommaText := 'a,\"b c\",\"d\"\"e\",,f g'; for i := 0 to L.Count - 1 do Write('[', L[i], "
        "']'); WriteLn;\n"
        "WriteLn(L.CommaText);\n"
        "L.Delimiter := ';'; L.StrictDelimiter := True; L.DelimitedText := 'x y;z;;w'; "
        "for i := 0 to L.Count - 1 do Write('[', L.Strings[i], ']'); WriteLn;\n"
        "L.Text := 'um'#13#10'dois'#10'tres'; WriteLn(L.Count, L[2]); WriteLn(L.Text = "
        "'um'#13#10'dois'#13#10'tres'#13#10);\n"
        "L.Free; end.");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output,
              "[a][b c][d\"e][][f][g]\na,\"b c\",\"d\"\"e\",,f,g\n[x y][z][][w]\n3tres\nTRUE\n");
}

TEST(StringList, NamesAndValues) {
    // Values matches keys without regard to case. Assigning through 'PORTA' replaces 'porta=25',
    // and Names[0] then shows the key as spelt in that assignment. Assigning '' to 'host' removes
    // the Host line, so Count is 2. A missing key reads as ''.
    RunResult r = RunScript(
        "var L: TStringList; begin L := TStringList.Create; L.Add('Host=mail'); L.Add('porta=25'); "
        "L.Values['PORTA'] := '587'; L.Values['novo'] := 'x'; L.Values['host'] := ''; "
        "WriteLn(L.Count, ' ', L.Names[0], '=', L.Values['porta'], ' ', L.Values['nada'], '|', "
        "L.IndexOfName('NOVO')); "
        "L.Free; end.");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "2 PORTA=587 |1\n");
}

TEST(StringList, FilesAreWindows1252WithCrLfAndLoadEitherEncoding) {
    qv::test::TempDir dir;
    std::string path = dir.file("saida.txt");
    RunResult r = RunScript(
        "var L: TStringList; begin L := TStringList.Create; L.Add('ação'); L.Add('fim'); "
        "L.SaveToFile('" +
        path + "'); L.LoadFromFile('" + path +
        "'); WriteLn(L[0], L.Count); "
        "L.Free; end.");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "ação2\n");
    // SaveToFile wrote single-byte Windows-1252 codes and CR LF after each line, and LoadFromFile
    // read them back as 'ação'.
    EXPECT_EQ(qv::test::ReadFile(path), "a\xE7\xE3o\r\nfim\r\n");
    // The file is rewritten as UTF-8 with a byte order mark, an LF break and no final break.
    // Loading it decodes the UTF-8 and still yields two lines.
    qv::test::WriteFile(path, "\xEF\xBB\xBFlinha \xC3\xA9\nsegunda");
    r = RunScript("var L: TStringList; begin L := TStringList.Create; L.LoadFromFile('" + path +
                  "'); WriteLn(L[0], '|', L[1]); L.LoadFromFile('" + dir.file("nao_existe.txt") +
                  "'); end.");
    EXPECT_EQ(r.output, "linha é|segunda\n");
    // A missing file ends the run with an error that names the path.
    EXPECT_NE(r.error.find("nao_existe.txt"), std::string::npos);
}

TEST(StringList, IndexErrorsAreStringListErrors) {
    // L[0] on an empty list raises EStringListError, which the script catches, with the index in
    // its message. L.Add after L.Free is not caught and ends the run with an error.
    RunResult r = RunScript(
        "var L: TStringList; begin L := TStringList.Create; try WriteLn(L[0]); except on E: "
        "EStringListError do WriteLn(E.Message); end; L.Free; L.Add('x'); end.");
    EXPECT_EQ(r.output, "Índice da lista fora dos limites (0)\n");
    EXPECT_NE(r.error.find("liberado"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace qv::script::test
