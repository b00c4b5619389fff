// Records with methods: what the compiler refuses. What they compute is covered by the
// conformance program records/record_methods.pas.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

constexpr const char* kPonto =
    "type\n"
    "  TPonto = record\n"
    "    X: Integer;\n"
    "    procedure Mover(D: Integer);\n"
    "  end;\n";  // what follows starts on line 6

struct MethodError {
    const char* rest;
    const char* message;
    const char* pos;
};

class RecordMethodErrors : public ::testing::TestWithParam<MethodError> {};

TEST_P(RecordMethodErrors, ReportMessageAndPosition) {
    const MethodError& c = GetParam();
    RunResult r = RunScript(std::string(kPonto) + c.rest);
    EXPECT_FALSE(r.compiled);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(r.pos, c.pos) << r.error;
}

const MethodError kMethodErrors[] = {
    {"procedure TPonto.Mover(D: Integer); begin X := X + D; end;\n"
     "procedure TPonto.Pular; begin end;\nbegin\nend.",
     "Método não declarado em TPonto: 'Pular'", "7:18"},
    {"procedure TPonto.Mover(D, E: Integer); begin end;\nbegin\nend.",
     "Cabeçalho diferente da declaração de 'Mover'", "6:11"},
    {"begin\nend.", "'Mover'", "4:15"},  // declared, never given a body
};

INSTANTIATE_TEST_SUITE_P(Script, RecordMethodErrors, ::testing::ValuesIn(kMethodErrors));

}  // namespace
}  // namespace qv::script::test
