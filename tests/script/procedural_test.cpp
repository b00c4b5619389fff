// Procedural types: what the compiler refuses, and the error a call through nil raises. What
// they compute is covered by the conformance programs (conformance/procedural/).
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

constexpr const char* kDecls =
    "type\n"
    "  TFuncao = function(X: Double): Double;\n"
    "  TProc = procedure(const S: string);\n"
    "function Quadrado(X: Double): Double; begin Result := X * X; end;\n"
    "function Soma(A, B: Integer): Integer; begin Result := A + B; end;\n"
    "procedure Mostra(S: string); begin WriteLn(S); end;\n"
    "var F: TFuncao; P: TProc; D: Double;\n";  // the body starts on line 8

class ProceduralErrors : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P(ProceduralErrors, ReportMessageAndPosition) {
    ExpectCompileError(GetParam(), std::string(kDecls));
}

const CompileErrorCase kProcErrors[] = {
    // calls through a variable check the heading of its type
    {"begin\n  D := F(1, 2);\nend.", "Número de parâmetros incorreto em 'TFuncao'", "9:8"},
    {"begin\n  D := F;\nend.", "Número de parâmetros incorreto em 'TFuncao'", "9:8"},
    {"begin\n  P;\nend.", "Número de parâmetros incorreto em 'TProc'", "9:3"},
    {"begin\n  F(2.0);\n  P(1, 2);\nend.", "Número de parâmetros incorreto em 'TProc'", "10:3"},
    // a routine assigned must have the type's heading
    {"begin\n  F := Soma;\nend.",
     "Tipos incompatíveis: 'function(A: Integer; B: Integer): Integer' e 'TFuncao'", "9:8"},
    {"begin\n  P := Mostra;\nend.", "Tipos incompatíveis: 'procedure(S: string)' e 'TProc'", "9:8"},
    {"begin\n  F := 1.5;\nend.", "Tipos incompatíveis: 'Double' e 'TFuncao'", "9:8"},
    {"begin\n  D := Quadrado;\nend.", "Número de parâmetros incorreto em 'Quadrado'", "9:8"},
    {"begin\n  Quadrado;\nend.", "Número de parâmetros incorreto em 'Quadrado'", "9:3"},
    {"begin\n  if F < F then;\nend.", "Tipos incompatíveis no operador '<'", "9:8"},
    {"begin\n  D := @D;\nend.", "Operador '@' só se aplica a rotinas", "9:8"},
    // a nested routine reaches its parent's frame: it cannot outlive it as a value
    {"procedure Externa;\n  function Local(X: Double): Double; begin Result := X; end;\n"
     "begin\n  F := Local;\nend;\nbegin\nend.",
     "A rotina local 'Local' não pode ser usada como valor de tipo procedural", "11:8"},
    {"procedure Externa;\n  function Local(X: Double): Double; begin Result := X; end;\n"
     "begin\n  F := @Local;\nend;\nbegin\nend.",
     "A rotina local 'Local' não pode ser usada como valor de tipo procedural", "11:8"},
    {"type TM = procedure of object;\nbegin\nend.", "'of object'", "8:24"},
};

INSTANTIATE_TEST_SUITE_P(Script, ProceduralErrors, ::testing::ValuesIn(kProcErrors));

TEST(ProceduralRun, CallThroughNilRaisesAccessViolationAtTheCall) {
    RunResult r = RunScript(std::string(kDecls) +
                            "begin\n  F := Quadrado;\n  D := F(2);\n  F := nil;\n"
                            "  D := D + F(2);\nend.");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.error, "Violação de acesso: chamada de rotina não atribuída (nil)");
    EXPECT_EQ(r.pos, "12:3");
}

}  // namespace
}  // namespace qv::script::test
