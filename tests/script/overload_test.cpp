// Overloaded routines: the declarations and calls the compiler refuses, and where it says so.
// Which version a call picks is covered by the conformance programs (conformance/overloads/).
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

class OverloadErrors : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P(OverloadErrors, ReportMessageAndPosition) { ExpectCompileError(GetParam()); }

const CompileErrorCase kOverloadErrors[] = {
    // every declaration but the last carries `overload`
    {"procedure P(x: Integer); begin end;\nprocedure P(s: string); overload; begin end;\n"
     "begin end.",
     "Identificador redeclarado: 'P'", "2:11"},
    {"procedure P(x: Integer); begin end;\nprocedure P(s: string); begin end;\nbegin end.",
     "Identificador redeclarado: 'P'", "2:11"},
    {"var P: Integer;\nprocedure P(s: string); overload; begin end;\nbegin end.",
     "Identificador redeclarado: 'P'", "2:11"},
    // the same parameters, whatever their names or the result
    {"procedure G(x: Integer); overload; begin end;\nprocedure G(y: Integer); overload; begin "
     "end;\n"
     "begin end.",
     "A rotina sobrecarregada 'G' já foi declarada com os mesmos parâmetros", "2:11"},
    {"function G(x: Integer): Integer; overload; begin Result := 1; end;\n"
     "function G(x: Integer): string; overload; begin Result := ''; end;\nbegin end.",
     "A rotina sobrecarregada 'G' já foi declarada com os mesmos parâmetros", "2:10"},
    {"procedure G(x: Integer); overload; forward;\nprocedure G(s: string); overload; begin end;\n"
     "begin end.",
     "Declaração forward não resolvida: 'G'", "1:1"},
    // no version takes the arguments
    {"procedure C(x: Integer); overload; begin end;\nprocedure C(s: string); overload; begin end;\n"
     "begin\n  C(1.5);\nend.",
     "Nenhuma versão da rotina sobrecarregada 'C' aceita os argumentos (Double)", "4:3"},
    {"procedure C(x: Integer); overload; begin end;\nprocedure C(s: string); overload; begin end;\n"
     "begin\n  C(1, 'a');\nend.",
     "Nenhuma versão da rotina sobrecarregada 'C' aceita os argumentos (Integer, Char)", "4:3"},
    {"procedure D(var x: Integer); overload; begin end;\n"
     "procedure D(var s: string); overload; begin end;\nvar b: Byte;\n"
     "begin\n  D(b);\n  D(1);\nend.",
     "Nenhuma versão da rotina sobrecarregada 'D' aceita os argumentos (Byte)", "5:3"},
    {"function F(x: Integer): Integer; overload; begin Result := x; end;\n"
     "function F(s: string): Integer; overload; begin Result := 0; end;\nvar i: Integer;\n"
     "begin\n  i := 1 + F;\nend.",
     "Número de parâmetros incorreto em 'F'", "5:12"},
    // two versions fit equally well
    {"procedure A(x: Int64; y: Double); overload; begin end;\n"
     "procedure A(x: Double; y: Int64); overload; begin end;\nbegin\n  A(1, 1);\nend.",
     "Chamada ambígua para a rotina sobrecarregada 'A' (Integer, Integer)", "4:3"},
    {"procedure E(a: Integer); overload; begin end;\n"
     "procedure E(a: Integer; b: Integer = 0); overload; begin end;\nbegin\n  E(1);\nend.",
     "Chamada ambígua para a rotina sobrecarregada 'E' (Integer)", "4:3"},
    {"function H(x: Double): Integer; overload; begin Result := 1; end;\n"
     "function H(x: Currency): Integer; overload; begin Result := 2; end;\n"
     "begin\n  WriteLn(H(1));\nend.",
     "Chamada ambígua para a rotina sobrecarregada 'H' (Integer)", "4:11"},
    {"procedure O(x: TObject); overload; begin end;\n"
     "procedure O(x: TStrings); overload; begin end;\nbegin\n  O(nil);\nend.",
     "Chamada ambígua para a rotina sobrecarregada 'O' (nil)", "4:3"},
    // a routine taken as a value needs a version of the target's type
    {"type TP = procedure(x: Boolean);\nprocedure K(x: Integer); overload; begin end;\n"
     "procedure K(s: string); overload; begin end;\nvar p: TP;\nbegin\n  p := K;\nend.",
     "Nenhuma versão da rotina sobrecarregada 'K' tem o tipo 'TP'", "6:8"},
    {"type TP = procedure(x: Boolean);\nprocedure K(x: Integer); overload; begin end;\n"
     "procedure K(s: string); overload; begin end;\nvar p: TP;\nbegin\n  p := @K;\nend.",
     "Nenhuma versão da rotina sobrecarregada 'K' tem o tipo 'TP'", "6:8"},
};

INSTANTIATE_TEST_SUITE_P(Overloads, OverloadErrors, ::testing::ValuesIn(kOverloadErrors));

// Pascal lets the last declaration of an overloaded name leave out the directive; a nested
// routine of the same name hides the outer versions.
TEST(Overloads, LastDeclarationMayOmitTheDirective) {
    RunResult r = RunScript(
        "procedure P(x: Integer); overload; begin WriteLn('int ', x); end;\n"
        "procedure P(const s: string); begin WriteLn('str ', s); end;\n"
        "procedure Q;\n"
        "  procedure P(x: Double); begin WriteLn('local ', x:0:1); end;\n"
        "begin P(2); end;\n"
        "begin P(1); P('a'); Q; end.");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.output, "int 1\nstr a\nlocal 2.0\n");
}

}  // namespace
}  // namespace qv::script::test
