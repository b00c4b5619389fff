// Programs written to take the native stack past its end: long chains of operators, deep
// statements, types and routines, values nested a million levels deep. Each must end with a
// script error that names its position, or run to its end; none may crash the process, which
// in the service takes every running program down with it. They run on a thread started as
// the service starts a program's thread, and on one with a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <thread>

#include "script_test_util.h"

namespace qv::script::test {
namespace {

std::string Repeat(const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Numbered pieces: "T1 = array[0..0] of T0; T2 = ..."
std::string Numbered(int from, int to, const std::function<std::string(int)>& piece) {
    std::string r;
    for (int i = from; i < to; ++i) r += piece(i);
    return r;
}

struct Hostile {
    const char* name;
    std::string source;
    // What the run must end with: the start of the error message, or, when `runs`, the output.
    std::string expect;
    bool runs = false;
};

const char* const kNested = "Expressão ou comando aninhado demais";
const char* const kComplex = "Expressão complexa demais";
constexpr int N = 100000;

std::vector<Hostile> Programs() {
    std::vector<Hostile> p = {
        // chains the compiler reads in a loop
        {"SetOperatorChain",
         "type TS = set of 0..31; var s: TS; begin s := [1]; s := s" + Repeat(" + s", N) +
             "; WriteLn('fim'); end.",
         kComplex},
        {"ShiftChain", "var x: Integer; begin x := x" + Repeat(" shl 0", N) + "; end.", kComplex},
        {"IsChain",
         "var o: TObject; b: Boolean; begin b := o" + Repeat(" is TObject", N) + "; end.",
         kComplex},
        {"AsChain", "var o: TObject; begin o := o" + Repeat(" as TObject", N) + "; end.", kComplex},
        {"InChain", "var b: Boolean; begin b := 1" + Repeat(" in [1]", N) + "; end.", kComplex},
        {"ComparisonChain", "var b: Boolean; begin b := b" + Repeat(" = b", N) + "; end.",
         kComplex},
        {"ConcatenationChain", "var s, t: string; begin t := s" + Repeat(" + s", N) + "; end.",
         kComplex},
        {"VariantArithmeticChain", "var v: Variant; begin v := v" + Repeat(" * v", N) + "; end.",
         kComplex},
        {"LogicChain", "var b: Boolean; begin b := b" + Repeat(" xor b", N) + "; end.", kComplex},
        {"IndexChain", "var s: string; begin s := 'a'; s := s" + Repeat("[1]", N) + "; end.",
         kComplex},
        {"MultiIndex", "var v: Variant; begin v := v[1" + Repeat(", 1", N) + "]; end.", kComplex},
        {"MemberChain",
         "var l: TStringList; begin l := TStringList.Create; l" + Repeat(".AddPair('a', 'b')", N) +
             ".Clear; end.",
         kComplex},
        // recursion of the compiler
        {"NotChain", "var b: Boolean; begin b := " + Repeat("not ", N) + "True; end.", kNested},
        {"MinusChain", "var i: Integer; begin i := " + Repeat("-", N) + "i; end.", kNested},
        {"Parentheses",
         "var i: Integer; begin i := " + Repeat("(", N) + "1" + Repeat(")", N) + "; end.", kNested},
        {"NestedCalls",
         "function F(x: Integer): Integer; begin Result := x; end; var i: Integer; begin i := " +
             Repeat("F(", N) + "1" + Repeat(")", N) + "; end.",
         kNested},
        {"NestedSetConstructors",
         "var b: Boolean; begin b := 1 in " + Repeat("[", N) + "1" + Repeat("]", N) + "; end.",
         kNested},
        {"NestedBlocks", "begin " + Repeat("begin ", N) + Repeat("end;", N) + " end.", kNested},
        {"NestedIfs", "var b: Boolean; begin " + Repeat("if b then ", N) + "b := True; end.",
         kNested},
        {"ElseIfChain",
         "var i: Integer; begin if i = 0 then i := 1" +
             Numbered(1, N,
                      [](int k) { return " else if i = " + std::to_string(k) + " then i := 1"; }) +
             "; end.",
         kNested},
        {"NestedTry",
         "begin " + Repeat("try ", N) + "WriteLn(1)" + Repeat(" finally end", N) + "; end.",
         kNested},
        {"NestedWith",
         "type R = record a: Integer; end; var x: R; begin " + Repeat("with x do ", N) +
             "a := 1; end.",
         kNested},
        {"NestedRoutines", Repeat("procedure P; ", N) + Repeat("begin end; ", N) + "begin end.",
         kNested},
        {"NestedArrayTypes", "type T = " + Repeat("array of ", N) + "Integer; begin end.", kNested},
        {"NestedRecordTypes",
         "type T = " + Repeat("record a: ", N) + "Integer" + Repeat("; end", N) + "; begin end.",
         kNested},
        {"NestedRoutineTypes",
         "type T = " + Repeat("procedure(p: ", N) + "Integer" + Repeat(")", N) + "; begin end.",
         kNested},
        {"NestedTypedConstant",
         "const C: " + Repeat("array[0..0] of ", N) + "Integer = " + Repeat("(", N) + "1" +
             Repeat(")", N) + "; begin end.",
         kNested},
        // types nested through a chain of names, with no recursion in the compiler
        {"ArrayTypeChain",
         "type T0 = array[0..0] of Integer;\n" +
             Numbered(1, N,
                      [](int k) {
                          return "T" + std::to_string(k) + " = array[0..0] of T" +
                                 std::to_string(k - 1) + ";\n";
                      }) +
             "begin end.",
         "Tipo aninhado demais"},
        {"RecordTypeChain",
         "type T0 = record a: Integer; end;\n" +
             Numbered(1, N,
                      [](int k) {
                          return "T" + std::to_string(k) + " = record a: T" +
                                 std::to_string(k - 1) + "; end;\n";
                      }) +
             "begin end.",
         "Tipo aninhado demais"},
        {"DirectiveNot", "{$IF " + Repeat("not ", N) + "defined(X)}{$ENDIF} begin end.",
         "Condição de diretiva aninhada demais"},
        {"DirectiveParentheses",
         "{$IF " + Repeat("(", N) + "defined(X)" + Repeat(")", N) + "}{$ENDIF} begin end.",
         "Condição de diretiva aninhada demais"},
        // what nests without recursion runs
        {"NestedConditionalDirectives",
         Repeat("{$IFDEF UNICODE}", 10000) + Repeat("{$ENDIF}", 10000) +
             " begin WriteLn('fim'); end.",
         "fim\n", true},
        // values nested deeper than the small stack allows a recursive release
        {"NestedVariantArrays",
         "var v: Variant; i: Integer; begin for i := 1 to 100000 do v := VarArrayOf([v]); "
         "v := 0; WriteLn('fim'); end.",
         "fim\n", true},
        {"RecordsHoldingArrays",
         "type TNo = record Filhos: array of Variant; end; var n: TNo; v: Variant; i: Integer;\n"
         "begin for i := 1 to 100000 do begin n.Filhos := nil; SetLength(n.Filhos, 1); "
         "n.Filhos[0] := v; v := n.Filhos; end; WriteLn('fim'); end.",
         "fim\n", true},
        // what reads a deep value (printing, comparing, copying) does not walk it
        {"OperationsOnADeepValue",
         "type TR = record A: array of Variant; N: Integer; end;\n"
         "var v, w: Variant; a: array of Variant; r, s: TR; i: Integer;\n"
         "begin for i := 1 to 100000 do v := VarArrayOf([v]); w := v;\n"
         "  try WriteLn(v); except on E: Exception do WriteLn(E.Message); end;\n"
         "  try WriteLn(VarToStr(v)); except on E: Exception do WriteLn(E.Message); end;\n"
         "  WriteLn(v = w, ' ', VarArrayHighBound(v, 1));\n"
         "  SetLength(a, 1); a[0] := v; r.A := a; s := r; s.N := 1; v := 0; w := 0; a := nil;\n"
         "  r.A := nil; WriteLn(Length(s.A), ' ', VarIsArray(s.A[0])); end.",
         "Conversão de tipo inválida: array para texto\n"
         "Conversão de tipo inválida: array para texto\nTRUE 0\n1 TRUE\n",
         true},
    };
    return p;
}

RunResult RunOnThread(const std::string& source, size_t stackBytes) {
    RunResult r;
    if (stackBytes == 0) {  // as the service starts a program's thread
        std::thread t([&] { r = RunScript(source); });
        t.join();
        return r;
    }
    struct Job {
        const std::string& source;
        RunResult& r;
    } job{source, r};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t t;
    auto body = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        j->r = RunScript(j->source);
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&t, &attr, body, &job), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    return r;
}

// The three programs that took the service down, as they were found.
TEST(HostilePrograms, ThoseThatCrashedTheServiceEndOnItsThread) {
    std::string set = "type TS = set of 0..31; var s: TS; begin s := [1]; s := s" +
                      Repeat(" + s", 100000) + "; WriteLn('fim'); end.";
    std::string shift =
        "var x: Integer; begin x := 1; x := x" + Repeat(" shl 0", 300000) + "; end.";
    std::string wrap =
        "var v: Variant; a: array of Variant; i: Integer;\n"
        "begin for i := 1 to 1000000 do begin a := nil; SetLength(a, 1); a[0] := v; v := a; end;\n"
        "WriteLn('fim'); end.";
    RunResult r = RunOnThread(set, 0);
    EXPECT_EQ(r.error, kComplex);
    r = RunOnThread(shift, 0);
    EXPECT_EQ(r.error, kComplex);
    r = RunOnThread(wrap, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, "fim\n");
}

// A chain as long as the service's threads allow runs; the longest one evaluated again at every
// level of a runaway recursion ends with the recursion's error.
TEST(HostilePrograms, LongestChainsRunOnTheServiceThreads) {
    RunResult r =
        RunOnThread("var i: Integer; begin i := 0" + Repeat(" + 1", 300) + "; WriteLn(i); end.", 0);
    EXPECT_EQ(r.output, "300\n");
    r = RunOnThread("function F(n: Integer): Integer; begin Result := F(n + 1)" +
                        Repeat(" + n", 390) + "; end; begin F(0); end.",
                    0);
    EXPECT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.error.rfind("Estouro de pilha", 0), 0u) << r.error;
}

// "line:column", both from 1.
bool IsPosition(const std::string& pos) {
    size_t colon = pos.find(':');
    return colon != std::string::npos && std::stoi(pos.substr(0, colon)) > 0 &&
           std::stoi(pos.substr(colon + 1)) > 0;
}

class HostilePrograms : public ::testing::TestWithParam<size_t> {};

TEST_P(HostilePrograms, EndWithAScriptErrorOrRunNeverCrash) {
    for (const Hostile& h : Programs()) {
        SCOPED_TRACE(h.name);
        RunResult r = RunOnThread(h.source, GetParam());
        if (h.runs) {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.output, h.expect);
            continue;
        }
        EXPECT_FALSE(r.compiled);
        EXPECT_EQ(r.error.rfind(h.expect, 0), 0u) << r.error;
        EXPECT_TRUE(IsPosition(r.pos)) << r.pos;
    }
}

// 0: the service's threads (the default size); then a small stack, which the bounds follow.
INSTANTIATE_TEST_SUITE_P(Script, HostilePrograms, ::testing::Values(size_t{0}, size_t{256} << 10),
                         [](const auto& info) {
                             return info.param ? "SmallStack" : "ServiceThread";
                         });

TEST(HostilePrograms, ErrorNamesTheOperatorWhereTheChainGrewTooLong) {
    std::string chain = "  s := s" + Repeat(" + s", 1000) + ";";
    RunResult r = RunScript("type TS = set of 0..31;\nvar s: TS;\nbegin\n" + chain + "\nend.");
    EXPECT_EQ(r.error, kComplex);
    ASSERT_EQ(r.pos.rfind("4:", 0), 0u) << r.pos;
    size_t col = static_cast<size_t>(std::stoi(r.pos.substr(2)));
    EXPECT_GT(col, 1000u) << r.pos;  // far into the chain, at an operator or its operand
    EXPECT_NE(std::string("+s").find(chain.at(col - 1)), std::string::npos) << r.pos;
}

}  // namespace
}  // namespace qv::script::test
