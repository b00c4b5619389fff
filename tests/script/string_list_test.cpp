// TStringList as scripts use it, checked against what the platform's list does: objects that
// travel with their strings, moves, binary search, the Windows locale order, name=value
// access with any separator, delimited forms with any quote, and the files' encodings.
#include <gtest/gtest.h>

#include "script/script.h"
#include "script_test_util.h"
#include "support/temp_dir.h"

namespace qv::script::test {
namespace {

RunResult ComLista(const std::string& body, const std::string& vars = "") {
    return RunScript("var L: TStringList; i: Integer; " + vars +
                     "\nbegin L := TStringList.Create;\n" + body + "\nL.Free; end.");
}

// Writes the list's items as [a][b]...
const char* kDump = "for i := 0 to L.Count - 1 do Write('[', L[i], ']'); WriteLn;";

TEST(StringListObjects, TravelWithTheirStrings) {
    RunResult r = ComLista(
        "A := TStringList.Create; B := TStringList.Create;\n"
        "L.AddObject('c', A); L.Add('a'); L.AddObject('b', B); L.InsertObject(0, 'd', B);\n"
        "WriteLn(L.IndexOfObject(A), L.IndexOfObject(B), L.Objects[2] = nil);\n"
        "L.Sort; WriteLn(L.Objects[2] = A, L.Objects[1] = B, L.Objects[0] = nil);\n"
        "L.Exchange(0, 2); L.Move(2, 0); WriteLn(L.CommaText, ' ', L.Objects[0] = nil, "
        "L.Objects[1] = B, L.Objects[2] = A);\n"
        "L.Delete(0); WriteLn(L.IndexOfObject(A), ' ', L.IndexOfObject(L));\n"
        "L.Objects[0] := L; WriteLn(L.IndexOfObject(L));\n"
        "A.Free; B.Free;",
        "A, B: TStringList;");
    EXPECT_EQ(r.error, "");
    // [d,c,a,b] -> sorted [a,b,c,d] -> exchange [c,b,a,d] -> move 2 to 0 [a,c,b,d]
    EXPECT_EQ(r.output, "10TRUE\nTRUETRUETRUE\na,c,b,d TRUEFALSEFALSE\n0 -1\n0\n");
}

TEST(StringListMoves, MoveExchangeAndSortedRefusals) {
    RunResult r =
        ComLista(std::string("L.CommaText := 'a,b,c,d'; L.Move(0, 2); ") + kDump +
                 "L.Move(3, 0); L.Exchange(1, 3); " + kDump +
                 "L.Sorted := TRUE; "
                 "try L.Move(0, 1) except on E: EStringListError do WriteLn(E.Message) end;"
                 "try L.Insert(0, 'x') except on E: EStringListError do WriteLn('I') end;"
                 "try L[0] := 'x' except on E: EStringListError do WriteLn('P') end;" +
                 kDump + "try L.Exchange(0, 4) except on E: Exception do WriteLn(E.Message) end;");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output,
              "[b][c][a][d]\n[d][a][c][b]\nOperação não permitida em lista ordenada\nI\nP\n"
              "[a][b][c][d]\nÍndice da lista fora dos limites (4)\n");
}

TEST(StringListOrder, FollowsTheWindowsLocale) {
    // Punctuation before digits before letters; accents and case only break ties.
    RunResult r =
        ComLista(std::string("L.CommaText := 'Álvaro,alice,Bruno,ágata,ana,zé,Zeca,10,2,_x'; "
                             "L.Sort; ") +
                 kDump +
                 "WriteLn(L.IndexOf('ALICE'), L.IndexOf('Alvaro'), L.IndexOf('ZÉ'));"
                 "L.Clear; L.CaseSensitive := TRUE; L.CommaText := 'B,b,A,a,á'; L.Sort; " +
                 kDump + "WriteLn(L.IndexOf('a'), L.IndexOf('ALICE'));");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output,
              "[_x][10][2][ágata][alice][Álvaro][ana][Bruno][zé][Zeca]\n4-18\n"
              "[a][A][á][b][B]\n0-1\n");
}

TEST(StringListSearch, FindReportsWhereTheStringIsOrWouldGo) {
    RunResult r = ComLista(
        "L.Sorted := TRUE; L.CommaText := 'Carla,Ana,bruno';\n"
        "WriteLn(L.Find('BRUNO', i), i); WriteLn(L.Find('Beto', i), i); "
        "WriteLn(L.Find('Zé', i), i);\n"
        "L.Duplicates := dupAccept; L.Add('ana'); L.Add('ANA'); WriteLn(L.Find('Ana', i), i, "
        "L.Count);\n"
        "L.Clear; L.Duplicates := dupIgnore; L.Text := 'b'#13#10'a'#13#10'B'; "
        "WriteLn(L.CommaText);");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "TRUE1\nFALSE1\nFALSE3\nTRUE05\na,b\n");
}

TEST(StringListNameValue, AnySeparatorAndValueFromIndex) {
    RunResult r = ComLista(
        "L.NameValueSeparator := ':'; L.Add('host:mail:25'); L.Add('sem separador'); "
        "L.Add('Porta:587');\n"
        "WriteLn(L.Values['HOST'], '|', L.IndexOfName('porta'), '|', L.ValueFromIndex[1], '|', "
        "L.Names[1], '|', L.Names[0]);\n"
        "L.ValueFromIndex[0] := 'smtp'; L.Values['usuario'] := 'erp'; WriteLn(L.CommaText);\n"
        "L.ValueFromIndex[0] := ''; L.AddPair('a', 'b').AddPair('c', 'd'); WriteLn(L.CommaText);\n"
        "L.Sorted := TRUE; L.Values['a'] := 'z'; WriteLn(L.CommaText);");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output,
              "mail:25|2|||host\n"
              "host:smtp,\"sem separador\",Porta:587,usuario:erp\n"
              "\"sem separador\",Porta:587,usuario:erp,a:b,c:d\n"
              "a:z,c:d,Porta:587,\"sem separador\",usuario:erp\n");
}

TEST(StringListDelimited, QuoteCharAndStrictDelimiter) {
    RunResult r =
        ComLista(std::string("L.QuoteChar := ''''; L.Delimiter := ';'; L.StrictDelimiter := "
                             "TRUE;\nL.DelimitedText := 'a b;''c;d'';e;;'; ") +
                 kDump +
                 "WriteLn(L.DelimitedText); WriteLn(L.CommaText);\n"
                 "L.StrictDelimiter := FALSE; L.DelimitedText := ' a b;''c;d'''; " +
                 kDump + "WriteLn(L.DelimitedText);");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output,
              "[a b][c;d][e][][]\n"
              "a b;'c;d';e;;\n"
              "a b,c;d,e,,\n"
              "[a][b][c;d]\n"
              "a;b;'c;d'\n");
}

// The path as a script written on Windows names it.
std::string ComBarrasInvertidas(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

TEST(StringListFiles, Windows1252UnlessTheFileHasAByteOrderMark) {
    qv::test::TempDir dir;
    const std::string ansi = dir.file("ansi.txt"), utf8 = dir.file("utf8.txt"),
                      utf16 = dir.file("utf16.txt"), semBom = dir.file("sem_bom.txt");
    // '€' is in Windows-1252, 'ā' is not and is written as '?'
    RunResult r =
        ComLista("L.Add('ação €'); L.Add('ā'); L.SaveToFile('" + ComBarrasInvertidas(ansi) + "');");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(qv::test::ReadFile(ansi), "a\xE7\xE3o \x80\r\n?\r\n");

    // a list read from a UTF-8 file with a mark writes UTF-8 with the mark back
    qv::test::WriteFile(utf8,
                        "\xEF\xBB\xBF"
                        "caf\xC3\xA9\nā");
    qv::test::WriteFile(utf16, std::string("\xFF\xFE"
                                           "a\0\xE7\0\r\0\n\0"
                                           "b\0",
                                           12));
    qv::test::WriteFile(semBom, "caf\xC3\xA9");  // UTF-8 without a mark reads as Windows-1252
    r = ComLista("L.LoadFromFile('" + utf8 +
                 "'); WriteLn(L[1], L.Count); L.Add('fim'); L.SaveToFile('" + utf8 +
                 "'); L.LoadFromFile('" + ComBarrasInvertidas(utf16) +
                 "'); WriteLn(L.CommaText); L.LoadFromFile('" + semBom + "'); WriteLn(L[0]);");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "ā2\naç,b\ncafÃ©\n");
    EXPECT_EQ(qv::test::ReadFile(utf8),
              "\xEF\xBB\xBF"
              "caf\xC3\xA9\r\nā\r\nfim\r\n");
}

}  // namespace
}  // namespace qv::script::test
