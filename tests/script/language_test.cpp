// Language features: each case is a program and the exact text it writes.
#include <gtest/gtest.h>
#include <pthread.h>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

// One table row: a program's source, the exact text its run must write, and a name that becomes
// the test's name, so it must be unique among the rows and hold only letters, digits and
// underscores.
struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

// Parameterized over Case; the cases come from kCases through the instantiation further down.
class Language : public ::testing::TestWithParam<Case> {};

// Runs each program once through RunScript and checks three things: that it compiled, that it
// ended without an error, and that its output matches to the byte, including line breaks ("\n"
// after each WriteLn, "\r\n" only where the source writes #13#10).
TEST_P(Language, WritesExpectedOutput) {
    const Case& c = GetParam();
    RunResult r = RunScript(c.source);
    // ASSERT rather than EXPECT: when compiling fails there is no output worth comparing, so the
    // test stops here and reports the message and its position.
    ASSERT_TRUE(r.compiled) << r.error << " at " << r.pos;
    // A program that compiles but stops on an uncaught script exception fails here, with its
    // message, before the output is compared.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, c.expected);
}

// Expected outputs are traced by hand through the language's rules, e.g.
// LocalsInRoutinesWrapStepAndCompare: Byte 5-10 wraps to 251, ShortInt 120+10 to -126, Word :=
// 70000 keeps 70000-65536 = 4464, j = 70000-3 = 69997; z = 9+16 = 25 halves 25, 12.5, 6.25, 3.125,
// 1.5625, 0.78125, so i = 5; x = 9-16+1 = -6 and 69997 > 5 makes y = -6. FloatToStr writes a comma
// as decimal separator, while WriteLn of a Double writes the wide exponent form with a leading
// space for positives.
const Case kCases[] = {
    {"ProgramHeadingUsesAndComments",
     "program P; uses SysUtils, Classes;\n{ block } (* old style *) // line\n"
     "begin WriteLn('ok'); end.",
     "ok\n"},
    {"StringLiteralsWithCharCodesAndHex",
     "begin WriteLn('a'#13#10'b', #65#$42, ' ', $FF, ' ', 'it''s'); end.", "a\r\nbAB 255 it's\n"},
    {"NumberAndStringLiteralForms",
     "type TR = 1..3; var a: array[1..2] of Integer; r: TR;\n"
     "begin a[1] := 7; r := 2; WriteLn('it''s'#13#10'x', '|', #$41#66, '|', '''', '|', #$e7);\n"
     "  WriteLn(1e3:0:0, ' ', 15E-1:0:1, ' ', $ff + $FF, ' ', a[1], ' ', r, ' ', 1.5e+2:0:0);\n"
     "  WriteLn(9223372036854775807, ' ', 9223372036854775808 > 1e18);\n"
     "  case r of 1..2: WriteLn('range'); end; end.",
     "it's\r\nx|AB|'|\u00e7\n1000 1.5 510 7 2 150\n9223372036854775807 TRUE\nrange\n"},
    // A with or var reference into a dynamic array whose body resizes or empties the array
    // keeps the element it started with alive (it never reads freed memory): changes made
    // through it before the resize reach the array; after it, they reach the old block (a
    // field of a record element too: the record is never shared while a reference points
    // into it).
    {"WithAndVarOnDynamicArrayElementsSurviveResize",
     "type TP = record Nome: string; Valor: Integer; end;\n"
     "var A: array of TP; S: array of string; i: Integer;\n"
     "procedure Esvazia(var X: string); begin SetLength(S, 0); X := X + 'abc'; end;\n"
     "procedure Cresce(var V: Integer); begin V := 7; SetLength(A, 500); V := V + 1; end;\n"
     "begin SetLength(A, 1); A[0].Nome := 'um' + IntToStr(1);\n"
     "  with A[0] do begin A[0].Valor := 5; Nome := Nome + '!'; WriteLn(Valor, Nome);\n"
     "    SetLength(A, 1000); Valor := 42; Nome := Nome + 'x'; WriteLn(Valor, Nome); end;\n"
     "  WriteLn(Length(A), ' ', A[0].Valor, ' ', A[0].Nome);\n"
     "  SetLength(S, 1); S[0] := 'x' + IntToStr(2); Esvazia(S[0]); WriteLn(Length(S));\n"
     "  Cresce(A[0].Valor); WriteLn(A[0].Valor);\n"
     "  for i := 1 to 3 do\n"
     "    try with A[0] do begin SetLength(A, 0); raise Exception.Create('e'); end;\n"
     "    except SetLength(A, i); A[0].Valor := i; end;\n"
     "  WriteLn(Length(A), A[0].Valor); end.",
     "5um1!\n42um1!x\n1000 5 um1!\n0\n7\n33\n"},
    {"CaseInsensitiveNames", "VAR Total: integer; BEGIN total := 2; WRITELN(TOTAL * 3) END.",
     "6\n"},
    {"IntegerArithmetic",
     "begin WriteLn(7 div 2, ' ', -7 div 2, ' ', -7 mod 3, ' ', 7 mod -3, ' ', 1 shl 10, ' ', 1024 "
     "shr 3, ' ', "
     "6 and 3, ' ', 6 or 3, ' ', 6 xor 3, ' ', not 0); end.",
     "3 -3 -1 1 1024 128 2 7 5 -1\n"},
    {"FloatAndDivision",
     "var x: Double; begin x := 7 / 2; WriteLn(x, ' ', 1 / 3, ' ', 2.5e3, ' ', -0.5); end.",
     " 3.5000000000000000E+000  3.3333333333333331E-001  2.5000000000000000E+003 "
     "-5.0000000000000000E-001\n"},
    {"IntegerStoresKeepTheirWidth",
     "var i: Integer; b: Byte; w: Word; c: Cardinal; begin i := 2147483647; i := i + 1; b := 255; "
     "b := b + 2; "
     "w := -1; c := -1; WriteLn(i, ' ', b, ' ', w, ' ', c); end.",
     "-2147483648 1 65535 4294967295\n"},
    {"LocalsInRoutinesWrapStepAndCompare",
     "function Steps(n: Integer): string;\n"
     "var b: Byte; s: ShortInt; w: Word; i, j: Integer; x, y, z: Double;\n"
     "begin b := 5; b := b - 10; s := 120; s := s + 10; i := 70000; w := i; j := i; j := j - n;\n"
     "  x := 3; y := 4; z := x * x + y * y; x := x * x - y * y + 1;\n"
     "  i := 0; while z > 1.5 do begin z := z / 2; i := i + 1; end;\n"
     "  if j > i then y := x else y := 0;\n"
     "  Result := IntToStr(b) + ' ' + IntToStr(s) + ' ' + IntToStr(w) + ' ' + IntToStr(j) + ' ' + "
     "FloatToStr(z) +\n"
     "    ' ' + IntToStr(i) + ' ' + FloatToStr(y);\n"
     "end;\n"
     "begin WriteLn(Steps(3)); end.",
     "251 -126 4464 69997 0,78125 5 -6\n"},
    {"CurrencyIsFixedPoint",
     "var a, b: Currency; begin a := 0.1; b := a * 3; WriteLn(b, ' ', a + 0.2, ' ', CurrToStr(10 / "
     "3)); end.",
     " 2.9999999999999999E-001  3.0000000000000004E-001 3,3333\n"},
    {"BooleanShortCircuit",
     "function Boom: Boolean; begin WriteLn('boom'); Result := True; end;\n"
     "begin if False and Boom then WriteLn('x'); if True or Boom then WriteLn('y'); "
     "WriteLn(True xor False, ' ', not True); end.",
     "y\nTRUE FALSE\n"},
    {"Comparisons",
     "begin WriteLn(1 < 2, 2 <= 2, 'abc' < 'abd', 'b' > 'a', 1.5 >= 2, 3 <> 3, True > False); end.",
     "TRUETRUETRUETRUEFALSEFALSETRUE\n"},
    {"StringConcatenationAndIndexing",
     "var s: string; c: Char; begin s := 'ação'; c := s[2]; s[1] := 'A'; "
     "WriteLn(s, ' ', Length(s), ' ', c, ' ', s + '!' + c); end.",
     "Ação 4 ç Ação!ç\n"},
    {"StringAppendInPlaceKeepsOtherCopies",
     "var a, b: string; i: Integer; begin a := 'x'; b := a; for i := 1 to 3 do a := a + 'y'; "
     "WriteLn(a, ' ', b); end.",
     "xyyy x\n"},
    {"VariantRulesConvertTextAndNumbers",
     "var i: Integer; s: string; d: Double; v: Variant; begin i := '42'; s := 17; d := '2,5'; v := "
     "'3'; "
     "WriteLn(i + 1, ' ', s + '!', ' ', d * 2, ' ', v + 4, ' ', v + 'x'); end.",
     "43 17!  5.0000000000000000E+000 7 3x\n"},
    {"IfElseChains",
     "var i: Integer; begin for i := 1 to 3 do if i = 1 then Write('a') else if i = 2 then "
     "Write('b') else Write('c'); "
     "WriteLn; end.",
     "abc\n"},
    {"CaseWithListsRangesAndElse",
     "var i: Integer; c: Char; begin for i := 0 to 6 do case i of 1, 3: Write('o'); 4..5: "
     "Write('r'); "
     "else Write('-'); end; c := 'x'; case c of 'a'..'m': Write('L'); 'n'..'z': Write('H'); end; "
     "case 'abc' of 'abc': WriteLn(' s'); end; end.",
     "-o-orr-H s\n"},
    {"ForLoopsUpDownAndEmpty",
     "var i: Integer; c: Char; begin for i := 3 downto 1 do Write(i); for i := 2 to 1 do "
     "Write('x'); "
     "for c := 'a' to 'c' do Write(c); WriteLn; end.",
     "321abc\n"},
    {"WhileRepeatBreakContinue",
     "var i, s: Integer; begin i := 0; s := 0; while True do begin Inc(i); if i mod 2 = 0 then "
     "Continue; "
     "if i > 7 then Break; s := s + i; end; repeat Dec(i, 3) until i < 0; WriteLn(s, ' ', i); end.",
     "16 -3\n"},
    {"ProceduresFunctionsAndParameters",
     "procedure AddTo(var x: Integer; n: Integer); begin x := x + n; n := 0; end;\n"
     "function Twice(const s: string): string; begin Twice := s + s; end;\n"
     "procedure SetOut(out r: string); begin r := 'out'; end;\n"
     "function Def(a: Integer; b: Integer = 10): Integer; begin Result := a + b; end;\n"
     "var v: Integer; t: string; begin v := 1; AddTo(v, 5); SetOut(t); "
     "WriteLn(v, ' ', Twice('ab'), ' ', t, ' ', Def(1), ' ', Def(1, 2)); end.",
     "6 abab out 11 3\n"},
    {"NestedRoutinesReachOuterLocals",
     "function Outer(n: Integer): Integer; var acc: Integer;\n"
     "  procedure Step(k: Integer); begin acc := acc + k; if k > 1 then Step(k - 1); end;\n"
     "begin acc := 0; Step(n); Result := acc; end;\n"
     "begin WriteLn(Outer(4)); end.",
     "10\n"},
    {"ForwardDeclarationsAndMutualRecursion",
     "function IsOdd(n: Integer): Boolean; forward;\n"
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := "
     "IsOdd(n - 1); end;\n"
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := "
     "IsEven(n - 1); end;\n"
     "begin WriteLn(IsEven(10), IsOdd(7)); end.",
     "TRUETRUE\n"},
    {"ExitAndExitWithValue",
     "function F(n: Integer): string; begin Result := 'start'; if n > 0 then Exit('pos'); if n < 0 "
     "then Exit; "
     "Result := 'zero'; end;\nbegin WriteLn(F(1), F(-1), F(0)); Exit; WriteLn('never'); end.",
     "posstartzero\n"},
    {"StaticArraysMultiDimAndCopySemantics",
     "var a, b: array[1..3] of Integer; m: array[0..1, 0..2] of string; i: Integer;\n"
     "begin for i := 1 to 3 do a[i] := i * 10; b := a; b[1] := 99; m[1, 2] := 'z'; m[0][0] := 'y'; "
     "WriteLn(a[1], ' ', b[1], ' ', Low(a), High(a), Length(a), ' ', m[1][2], m[0, 0]); end.",
     "10 99 133 zy\n"},
    {"DynamicArraysShareAndResize",
     "var a, b: array of Integer; g: array of array of string;\n"
     "begin SetLength(a, 2); a[1] := 5; b := a; b[0] := 7; SetLength(a, 4); a[3] := 1; "
     "SetLength(g, 2, 3); g[1][2] := 'q'; WriteLn(Length(a), High(a), ' ', a[0], a[1], a[3], ' ', "
     "b[0], ' ', "
     "Length(g[1]), g[1, 2]); end.",
     "43 751 7 3q\n"},
    {"EnumerationsAndOrd",
     "type TCor = (Vermelho, Verde, Azul); var c: TCor; begin c := Azul; WriteLn(Ord(c), ' ', c = "
     "Azul, ' ', "
     "Ord(Verde)); case c of Vermelho: WriteLn('r'); Azul: WriteLn('b'); end; end.",
     "2 TRUE 1\nb\n"},
    {"ConstantsTypedAndFolded",
     "const N = 3 * 4; S = 'ab' + 'c'; T: Integer = 5; var x: Integer = 2; begin WriteLn(N, S, T, "
     "x); end.",
     "12abc52\n"},
    {"SetConstructorsWithIn",
     "var c: Char; n, hits: Integer; s: string; begin hits := 0; s := 'a1-Z9'; for n := 1 to "
     "Length(s) do "
     "if s[n] in ['0'..'9', 'Z'] then Inc(hits); n := 5; WriteLn(hits, ' ', n in [1, 3..6], ' ', 7 "
     "in [1..3]); end.",
     "3 TRUE FALSE\n"},
    {"TryExceptOnClassesElseAndReraise",
     "procedure Fail(k: Integer); begin case k of 1: raise EConvertError.Create('conv'); 2: raise "
     "Exception.Create('gen'); "
     "3: raise ERangeError.Create('range'); end; end;\n"
     "var k: Integer; begin for k := 1 to 3 do try Fail(k); except on E: EConvertError do "
     "WriteLn('C:', E.Message); "
     "on E: ERangeError do WriteLn('R:', E.ClassName); else WriteLn('other'); end;\n"
     "try try Fail(2); except on E: Exception do begin WriteLn('inner ', E.Message); raise; end; "
     "end; "
     "except on E: Exception do WriteLn('outer ', E.Message); end; end.",
     "C:conv\nother\nR:ERangeError\ninner gen\nouter gen\n"},
    {"TryFinallyRunsOnExitBreakAndErrors",
     "procedure P; begin try Exit; finally WriteLn('f1'); end; end;\n"
     "var i: Integer; begin P; for i := 1 to 3 do try if i = 2 then Break; finally WriteLn('f', i "
     "+ 1); end;\n"
     "try try raise Exception.CreateFmt('n=%d', [5]); finally WriteLn('f4'); end; except on E: "
     "Exception do "
     "WriteLn(E.Message); end; end.",
     "f1\nf2\nf3\nf4\nn=5\n"},
    {"RuntimeErrorsAreCatchable",
     "var a: array of Integer; i, z: Integer; L: TStringList; begin z := 0;\n"
     "try i := 1 div z; except on E: EDivByZero do WriteLn('div'); end;\n"
     "try i := a[3]; except on E: ERangeError do WriteLn('range'); end;\n"
     "try L.Add('x'); except on E: EAccessViolation do WriteLn('nil'); end;\n"
     "try i := StrToInt('1x'); except on E: Exception do WriteLn(E.ClassName); end; end.",
     "div\nrange\nnil\nEConvertError\n"},
    {"WithStatementReachesMembers",
     "var L: TStringList; begin L := TStringList.Create; with L do begin Add('b'); Add('a'); Sort; "
     "WriteLn(Count, Strings[0], Text = 'a'#13#10'b'#13#10); end; L.Free; end.",
     "2aTRUE\n"},
    {"IsAsAndTypecasts",
     "var o: TObject; L: TStringList; begin L := TStringList.Create; o := L; WriteLn(o is "
     "TStringList, ' ', "
     "o is Exception, ' ', (o as TStrings).Count, ' ', TStringList(o).Count); L.Free; "
     "WriteLn(Integer('17') + 1, Integer('7'), ' ', string(12) + '!', ' ', Chr(65), Ord('a'), ' ', "
     "Char(66)); end.",
     "TRUE FALSE 0 0\n1855 12! A97 B\n"},
    {"AssignedNilAndFreeAndNil",
     "var L: TStringList; begin WriteLn(Assigned(L), L = nil); L := TStringList.Create; "
     "WriteLn(Assigned(L)); "
     "FreeAndNil(L); WriteLn(Assigned(L)); end.",
     "FALSETRUE\nTRUE\nFALSE\n"},
};

// Each instance is named after its Case.name rather than an index, so a failure points straight at
// the program, and reordering or adding rows never renames the others.
INSTANTIATE_TEST_SUITE_P(Script, Language, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compile errors: the message and the position of the offending token.
class CompileErrors : public ::testing::TestWithParam<CompileErrorCase> {};

// The whole check lives in the shared ExpectCompileError helper, which receives the case exactly
// as the table gives it.
TEST_P(CompileErrors, ReportMessageAndPosition) { ExpectCompileError(GetParam()); }

const CompileErrorCase kErrors[] = {
    {"var i: Integer;\nbegin\n  i := 1;\n  j := 2;\nend.", "Identificador não declarado: 'j'",
     "4:3"},
    {"begin\n  WriteLn(IntToStr(1, 2));\nend.", "Número de parâmetros incorreto em 'IntToStr'",
     "2:11"},
    {"procedure P(a: Integer); begin end;\nbegin\n    P;\nend.",
     "Número de parâmetros incorreto em 'P'", "3:5"},
    {"var i: Integer\nbegin end.", "Esperado ';' mas encontrado 'begin'", "2:1"},
    {"begin\n  if 1 = 1 then\n    WriteLn('x')\n  WriteLn('y');\nend.", "Esperado ';'", "4:3"},
    {"begin WriteLn('sem fim); end.", "Texto não terminado", "1:15"},
    {"{ aberto\nbegin end.", "Comentário não terminado", "1:1"},
    {"var i: Integer; s: string; L: TStringList;\nbegin\n  L := 5;\nend.", "Tipos incompatíveis",
     "3:8"},
    {"var x: TNaoExiste;\nbegin end.", "Tipo não declarado: 'TNaoExiste'", "1:8"},
    {"var a: Integer; a: string;\nbegin end.", "Identificador redeclarado: 'a'", "1:17"},
    {"begin\n  Break;\nend.", "fora de um laço", "2:3"},
    {"procedure P; forward;\nbegin end.", "forward não resolvida: 'P'", "1:1"},
    {"var L: TStringList;\nbegin\n  L.NaoTem;\nend.",
     "Identificador não declarado: 'NaoTem' em TStringList", "3:5"},
    {"begin\n  1 := 2;\nend.", "Comando esperado", "2:3"},
    {"begin\n  WriteLn('x')\nend", "Esperado '.'", "3:4"},
    // a constant no integer holds is a compile error, not an exception out of Compile
    {"var m: array[0..99999999999999999999999] of Integer;\nbegin end.",
     "fora do intervalo de inteiros", "1:40"},
    // bounds as wide as Int64's range, and arrays too large to allocate, are refused
    {"var m: array[0..1, Int64] of string;\nbegin end.", "Limites de array inválidos", "1:20"},
    {"var m: array[-9223372036854775807..9223372036854775807] of Byte;\nbegin end.",
     "Limites de array inválidos", "1:14"},
    {"var m: array[0..10000000, 0..9] of Integer;\nbegin end.",
     "Array grande demais: mais de 16777216 elementos", "1:8"},
    {"type T = record A: array[1..5000000] of Integer; B: Integer; end;\n"
     "var m: array[1..4] of T;\nbegin end.",
     "Array grande demais", "2:8"},
    // goto reaches labels of its own statement list or of lists around it, in its routine
    {"label L;\nbegin\n  goto L;\n  if True then\n  begin\n  L: WriteLn(1);\n  end;\nend.",
     "'goto' para dentro de um bloco: rótulo 'L'", "3:3"},
    {"begin\n  goto 5;\nend.", "Rótulo não declarado: '5'", "2:8"},
    {"label 1;\nbegin\n  goto 1;\nend.", "Rótulo '1' não marca nenhum comando", "3:3"},
    {"label 1;\nbegin\n1: ;\n1: ;\nend.", "Rótulo colocado duas vezes: '1'", "4:1"},
    {"label 1;\nprocedure P;\nbegin\n  goto 1;\nend;\nbegin\n1:\nend.", "Rótulo não declarado: '1'",
     "4:8"},
    {"begin\n  fim: WriteLn(1);\nend.", "Rótulo não declarado: 'fim'", "2:3"},
    {"begin\n{$IFDEF X}\n  WriteLn(1);\nend.", "{$IFDEF} sem {$ENDIF}", "2:1"},
    {"begin\n(*$ENDIF*)\nend.", "{$ENDIF} sem {$IFDEF}", "2:1"},
    {"var s: string;\nbegin\n  Str(1, 2);\nend.", "'Str' exige uma variável de texto", "3:10"},
};

// With no name generator, gtest names these instances by index, so inserting a row in the middle
// shifts the names of every row after it.
INSTANTIATE_TEST_SUITE_P(Script, CompileErrors, ::testing::ValuesIn(kErrors));

// An exception no script handler catches still counts as a compiled program; the run ends with the
// exception's message and the position of the statement that raised it.
TEST(ScriptRun, UnhandledErrorLeavesWithMessageAndPosition) {
    RunResult r = RunScript(
        "var i: Integer;\nbegin\n  i := 0;\n  raise Exception.Create('parou ' + "
        "IntToStr(i));\nend.");
    // Compiling succeeded; the failure belongs to the run, which tells it apart from the compile
    // error table.
    EXPECT_TRUE(r.compiled);
    // Only the message is kept, with no class name: 'parou ' + IntToStr(0) with i still 0.
    EXPECT_EQ(r.error, "parou 0");
    EXPECT_EQ(r.pos, "4:3");
}

// The first F(0) overflows inside try and is caught as a plain Exception, so the program goes on
// and prints TRUE; the second F(0) is not caught and must end the run with the overflow error.
// This shows a run can continue after a caught overflow and overflow a second time.
TEST(ScriptRun, RunawayRecursionIsAScriptErrorNotACrash) {
    RunResult r = RunScript(
        "function F(n: Integer): Integer; begin Result := F(n + 1) + 1; end;\n"
        "var caught: Boolean; begin try F(0); except on E: Exception do caught := True; end; "
        "WriteLn(caught); "
        "F(0); end.");
    // Only the WriteLn between the two calls writes anything; the final F(0) never returns.
    EXPECT_EQ(r.output, "TRUE\n");
    // find, not an exact match, so the message may carry more text after or around the words.
    EXPECT_NE(r.error.find("Estouro de pilha"), std::string::npos) << r.error;
}

TEST(ScriptRun, RunawayRecursionOnASmallThreadStackIsAScriptError) {
    // the call depth limit alone would overflow a 256 KB stack: the bound follows the thread's
    struct Ctx {
        RunResult r;
    } ctx;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 256 KB is the stack the bound has to respect; pthread_attr_setstacksize refuses sizes below
    // PTHREAD_STACK_MIN, which this stays above.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    // Capture-free, so the lambda converts to the plain void*(*)(void*) that pthread_create takes;
    // the result travels through the void* argument.
    auto body = [](void* p) -> void* {
        static_cast<Ctx*>(p)->r = RunScript(
            "function F(n: Integer): Integer; var s: string; begin s := IntToStr(n); Result := F(n "
            "+ 1) + Length(s); end;\n"
            "begin F(0); end.");
        return nullptr;
    };
    // ASSERT so that when the thread cannot be created the test stops before joining a thread that
    // never started.
    ASSERT_EQ(pthread_create(&t, &attr, body, &ctx), 0);
    // Joining before reading ctx.r ensures the thread has finished writing it, and keeps ctx alive
    // for the whole of the thread's run.
    pthread_join(t, nullptr);
    // The attributes are only read when the thread is created, so destroying them after the join
    // changes nothing for the thread.
    pthread_attr_destroy(&attr);
    // Reaching this line at all means the process survived; the run must also end with the stack
    // overflow error rather than any other.
    EXPECT_NE(ctx.r.error.find("Estouro de pilha"), std::string::npos) << ctx.r.error;
}

TEST(ScriptRun, DeeplyNestedSourceIsRejectedCleanly) {
    // 5000 parentheses around a single literal: only the depth of nesting can cause the error
    // here.
    std::string src = "var i: Integer; begin i := " + std::string(5000, '(') + "1" +
                      std::string(5000, ')') + "; end.";
    RunResult r = RunScript(src);
    EXPECT_FALSE(r.compiled);
    // The shared stem matches the nesting messages in either gendered form, e.g. "aninhado" or
    // "aninhada".
    EXPECT_NE(r.error.find("aninhad"), std::string::npos);

    // a long flat chain nests just as deep in the tree it compiles to (constants would fold)
    std::string chain = "var i: Integer; begin i := i";
    // 3000 additions on the variable i; with a literal on the left the constants would fold and
    // the tree would stay shallow.
    for (int k = 0; k < 3000; ++k) chain += " + 1";
    r = RunScript(chain + "; end.");
    EXPECT_FALSE(r.compiled);
    // A different message from the parentheses case: this one is the chain-length error, not the
    // nesting one.
    EXPECT_NE(r.error.find("complexa demais"), std::string::npos) << r.error;
}

// With a limit of 5000 steps, the two endless loops and a finite but long run (1000 calls to P,
// each 51 levels deep, so about 51000 calls) must all stop with the limit's error, while a short
// loop still finishes.
TEST(ScriptRun, StepLimitEndsEndlessLoopsButNotShortRuns) {
    const char* sources[] = {
        "begin while True do ; end.",
        "var i: Integer; begin repeat Inc(i) until False; end.",
        "procedure P(n: Integer); begin if n > 0 then P(n - 1); end; var i: Integer; begin for i "
        ":= 1 to 1000 do P(50); end.",
    };
    for (const char* src : sources) {
        // A fresh Script for each source, so neither the limit nor a compiled program carries over
        // from one run to the next.
        Script s;
        s.SetSource(src);
        s.SetStepLimit(5000);
        // Each program has to compile, so any exception that follows comes from the run and not
        // from compiling.
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg();
        // Execute signals the limit by throwing an std::exception, so the check compares its exact
        // text; returning normally means the limit never fired.
        try {
            s.Execute();
            ADD_FAILURE() << "ran to the end: " << src;
        } catch (const std::exception& e) { EXPECT_STREQ(e.what(), "Limite de execução excedido"); }
    }
    // The control run: 100 iterations stay under 5000 steps and must write 1+2+...+100 = 5050,
    // which also requires t to start at 0.
    Script s;
    std::string out;
    // Output is collected through the callback; out is captured by reference and outlives Execute.
    s.SetOutput([&](const std::string& t) { out += t; });
    s.SetStepLimit(5000);
    s.SetSource("var i, t: Integer; begin for i := 1 to 100 do t := t + i; WriteLn(t); end.");
    ASSERT_TRUE(s.Compile());
    s.Execute();
    EXPECT_EQ(out, "5050\n");
}

}  // namespace
}  // namespace qv::script::test
