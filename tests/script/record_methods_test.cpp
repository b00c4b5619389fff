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

class RecordMethodErrors : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P(RecordMethodErrors, ReportMessageAndPosition) {
    ExpectCompileError(GetParam(), std::string(kPonto));
}

const CompileErrorCase kMethodErrors[] = {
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
