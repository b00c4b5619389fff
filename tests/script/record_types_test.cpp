// Record types: what the compiler refuses in variant parts and record declarations, and the
// one place where variant records behave apart from compiled Pascal. What they compute is
// covered by the conformance programs under records/.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

class RecordTypeErrors : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P(RecordTypeErrors, ReportMessageAndPosition) { ExpectCompileError(GetParam()); }

constexpr const char* kFinalization =
    "precisa de finalização e não é permitido na parte variante de um registro";

const CompileErrorCase kTypeErrors[] = {
    {"type T = record case Integer of 1: (S: string); end;\nbegin end.", kFinalization, "1:40"},
    {"type T = record N: Integer; case K: Byte of\n 1: (A: Integer);\n 2: (L: array of Integer);"
     "\nend;\nbegin end.",
     kFinalization, "3:9"},
    {"type TI = record S: string; end;\n T = record case Boolean of True: (I: TI); end;\n"
     "begin end.",
     kFinalization, "2:39"},
    {"type T = record case Integer of 1: (V: Variant); end;\nbegin end.", kFinalization, "1:40"},
    {"type T = record case Double of 1: (A: Integer); end;\nbegin end.",
     "O seletor de um registro variante deve ser de tipo ordinal", "1:22"},
    {"type T = record A: Integer; case A: Integer of 1: (B: Integer); end;\nbegin end.",
     "Identificador redeclarado: 'A'", "1:34"},
    {"type T = record case K: Integer of 1: (A: Integer); 2: (A: Double); end;\nbegin end.",
     "Identificador redeclarado: 'A'", "1:57"},
    {"type T = record Prox: T; end;\nbegin end.", "não pode conter a si mesmo", "1:23"},
};

INSTANTIATE_TEST_SUITE_P(Script, RecordTypeErrors, ::testing::ValuesIn(kTypeErrors));

// The variants do not overlay one another: each field keeps the last value written to it.
// A program that reads one variant after writing another gets that field's own value, where
// compiled Pascal would reinterpret the other variant's bytes.
TEST(VariantRecords, EachVariantKeepsItsOwnFields) {
    RunResult r = RunScript(
        "type T = record case Tag: Integer of 1: (A: Integer); 2: (B, C: Double); end;\n"
        "var v, w: T;\n"
        "begin v.A := 7; v.B := 2.5; v.Tag := 2; w := v; w.A := 8;\n"
        "  WriteLn(v.A, ' ', v.B:0:1, ' ', v.C:0:1, ' ', v.Tag, ' ', w.A, ' ', SizeOf(v) > 0);\n"
        "end.");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.output, "7 2.5 0.0 2 8 TRUE\n") << r.error;
}

}  // namespace
}  // namespace qv::script::test
